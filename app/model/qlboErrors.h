#pragma once

// The exceptions of the business-object layer. Each carries the message the
// user sees.

#include <QString>

#include <stdexcept>

class EQLboError : public std::runtime_error
{
public:
    explicit EQLboError(const QString& aMessage) : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}
    const QString& Message() const { return fMessage; }

private:
    QString fMessage;
};

// An operation the object's state does not allow (storing an invalid object).
class EQLboInvalidOperation : public EQLboError
{
public:
    using EQLboError::EQLboError;
};

// A cancelled operation: callers let it pass without a message.
class EkvSilentAbort : public EQLboError
{
public:
    EkvSilentAbort() : EQLboError(QStringLiteral("Operation aborted")) {}
};
