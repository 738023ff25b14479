#pragma once

// A failure on the link to the accounting program. The message is the text
// the user sees; Code() carries the accounting program's status code when
// the failure is its answer to a request (0 when the link itself failed or
// a request was refused before it was sent).

#include "kvError.h"

class EqbError : public EkvError
{
public:
    explicit EqbError(const QString& aMessage, int aStatusCode = 0);
    ~EqbError() override;
};
