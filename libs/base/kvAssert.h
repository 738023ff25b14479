#pragma once

// Assertion failures: programming errors, raised as a typed exception that
// names the source file, so callers and tests can catch them.

#include <QString>

#include <stdexcept>

class EkvAssertionFailed : public std::logic_error
{
public:
    EkvAssertionFailed(const QString& aMessage, const QString& aSourceFile, int aLine = 0)
        : std::logic_error((aMessage + QStringLiteral(" (") + aSourceFile
                            + (aLine > 0 ? QStringLiteral(", line ") + QString::number(aLine) : QString())
                            + QStringLiteral(")")).toStdString())
        , FMessage(aMessage)
        , FSourceFile(aSourceFile)
        , FLine(aLine)
    {
    }
    const QString& Message() const { return FMessage; }
    const QString& SourceFile() const { return FSourceFile; }
    int Line() const { return FLine; }

private:
    QString FMessage;
    QString FSourceFile;
    int FLine;
};

// Throws EkvAssertionFailed with the caller's source file and line when
// aCondition is false.
#define kvAssert(aCondition, aMessage)                                                             \
    do {                                                                                           \
        if (!(aCondition))                                                                         \
            throw EkvAssertionFailed(QString(aMessage), QStringLiteral(__FILE__), __LINE__);       \
    } while (0)
