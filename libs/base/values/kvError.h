#pragma once

// The one error base of the program. Every error the program raises derives
// from EkvError and carries the message meant for the user; where a rule
// gives an error a number, Code() carries it (0 otherwise). Catch sites
// that show errors catch EkvError.

#include <QByteArray>
#include <QString>

#include <exception>

class EkvError : public std::exception
{
public:
    explicit EkvError(const QString& aMessage, int aCode = 0);
    EkvError(const EkvError&) = default;
    EkvError& operator=(const EkvError&) = default;
    ~EkvError() override;

    const QString& Message() const noexcept { return FMessage; }
    int Code() const noexcept { return FCode; }
    const char* what() const noexcept override { return FWhat.constData(); }

protected:
    // For errors whose technical text (what()) says more than the message,
    // such as the source file of an assertion failure.
    EkvError(const QString& aMessage, int aCode, const QString& aWhat);

private:
    QString FMessage;
    int FCode = 0;
    QByteArray FWhat;
};

// The user-facing text of any error: Message() of the program's own errors,
// what() of another (one raised by a library or by foreign plug-in code).
QString kvErrorMessage(const std::exception& aError);

// A cancelled operation: it unwinds like an error, and callers that show
// errors let it pass without a word.
class EkvSilentAbort : public EkvError
{
public:
    EkvSilentAbort();
    ~EkvSilentAbort() override;
};
