#include "kvError.h"

#include "kvAssert.h"

EkvError::EkvError(const QString& aMessage, int aCode)
    : FMessage(aMessage), FCode(aCode), FWhat(aMessage.toUtf8())
{
}

EkvError::EkvError(const QString& aMessage, int aCode, const QString& aWhat)
    : FMessage(aMessage), FCode(aCode), FWhat(aWhat.toUtf8())
{
}

EkvError::~EkvError() = default;

EkvSilentAbort::EkvSilentAbort() : EkvError(QStringLiteral("Operation aborted")) {}

EkvSilentAbort::~EkvSilentAbort() = default;

QString kvErrorMessage(const std::exception& aError)
{
    if (const auto* e = dynamic_cast<const EkvError*>(&aError))
        return e->Message();
    return QString::fromUtf8(aError.what());
}

static QString AssertionText(const QString& aMessage, const QString& aSourceFile, int aLine)
{
    QString s = aMessage + QStringLiteral(" (") + aSourceFile;
    if (aLine > 0)
        s += QStringLiteral(", line ") + QString::number(aLine);
    return s + QLatin1Char(')');
}

EkvAssertionFailed::EkvAssertionFailed(const QString& aMessage, const QString& aSourceFile, int aLine)
    : EkvError(aMessage, 0, AssertionText(aMessage, aSourceFile, aLine)), FSourceFile(aSourceFile), FLine(aLine)
{
}

EkvAssertionFailed::~EkvAssertionFailed() = default;
