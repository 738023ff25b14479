#pragma once

// The program's one error base: every error type derives from EkvError and
// carries the message the user sees.

#include <QString>

#include <stdexcept>

class EkvError : public std::runtime_error
{
public:
    explicit EkvError(const QString& aMessage, int aCode = 0)
        : std::runtime_error(aMessage.toStdString())
        , fMessage(aMessage)
        , fCode(aCode)
    {
    }

    const QString& Message() const { return fMessage; }
    int Code() const { return fCode; }

private:
    QString fMessage;
    int fCode;
};
