#pragma once

// Assertion failures: programming errors, raised as a typed error that
// names the source file, so callers and tests can catch them. what() adds
// the file and line to the message.

#include "kvError.h"

class EkvAssertionFailed : public EkvError
{
public:
    EkvAssertionFailed(const QString& aMessage, const QString& aSourceFile, int aLine = 0);
    ~EkvAssertionFailed() override;
    const QString& SourceFile() const { return FSourceFile; }
    int Line() const { return FLine; }

private:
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
