#include "kvAssert.h"
#include "kvEvents.h"
#include "kvRegistry.h"
#include "kvuiDMCodeSite.h"
#include "kvuiWebGateway.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Answers the question and records what would have been opened.
class WebGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegGate->RegCU()->EraseSection(QStringLiteral("Web"));
        TWebGateway::SetConfirmFunction([this](const QString& q) {
            Questions << q;
            return Answer;
        });
        TWebGateway::SetOpenFunction([this](const QUrl& u) {
            Opened << u.toString();
            return true;
        });
    }
    void TearDown() override
    {
        TWebGateway::SetConfirmFunction({});
        TWebGateway::SetOpenFunction({});
        RegGate->RegCU()->EraseSection(QStringLiteral("Web"));
    }

    bool Answer = true;
    QStringList Questions;
    QStringList Opened;
};

} // namespace

TEST_F(WebGatewayTest, AsksUntilTheQuestionIsTurnedOffAndRemembersThat)
{
    const TkvIntfPtr<IWebGateway> gate(new TWebGateway);
    EXPECT_TRUE(gate->GetWarnBeforeSurfing());

    Answer = false;
    EXPECT_FALSE(gate->SurfTo(QStringLiteral("https://example.com/notes")));
    Answer = true;
    EXPECT_TRUE(gate->SurfTo(QStringLiteral("http://example.com/a?b=1")));
    EXPECT_EQ(Questions, QStringList(2, TWebGateway::WarningText));
    EXPECT_EQ(Opened, QStringList{QStringLiteral("http://example.com/a?b=1")});

    gate->SetWarnBeforeSurfing(false);
    const TkvIntfPtr<IWebGateway> nextStart(new TWebGateway); // reads the value written at once
    EXPECT_FALSE(nextStart->GetWarnBeforeSurfing());
    EXPECT_TRUE(nextStart->SurfTo(QStringLiteral("https://example.com/")));
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(Opened.size(), 2);
}

TEST_F(WebGatewayTest, WithoutAQuestionInstalledALinkThatNeedsOneStaysClosed)
{
    TWebGateway::SetConfirmFunction({});
    const TkvIntfPtr<IWebGateway> gate(new TWebGateway);
    EXPECT_FALSE(gate->SurfTo(QStringLiteral("https://example.com/")));
    EXPECT_TRUE(Opened.isEmpty());
    gate->SetWarnBeforeSurfing(false);
    EXPECT_TRUE(gate->SurfTo(QStringLiteral("https://example.com/")));
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(WebGatewayTest, RefusesAnythingButWebAddressesWithoutAsking)
{
    const TkvIntfPtr<IWebGateway> gate(new TWebGateway);
    for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "ftp://example.com/x",
                                "mailto:a@example.com", "", "http://", "notes.txt"})
        EXPECT_FALSE(gate->SurfTo(QString::fromLatin1(address))) << address;
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
}

namespace {
QStringList* gCaptured = nullptr;
void Capture(QtMsgType, const QMessageLogContext& aContext, const QString& aMessage)
{
    if (gCaptured)
        *gCaptured << QString::fromLatin1(aContext.category) + QStringLiteral(": ") + aMessage;
}
} // namespace

TEST(DMCodeSite, ChannelsAreOffUntilTheSwitchAndParameterListsMustPair)
{
    QStringList log;
    gCaptured = &log;
    const QtMessageHandler previous = qInstallMessageHandler(Capture);

    ASSERT_NE(DMCodeSite, nullptr);
    EXPECT_FALSE(DMCodeSite->Enabled());
    const TkvEvent event(quint16(1002), QStringLiteral("x"));
    kvEventDispatcher->LogEventToCodeSite(event);
    CSErrors.SendError(QStringLiteral("not shown"));
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join(QLatin1Char('\n')));

    DMCodeSite->Toggle();
    kvEventDispatcher->LogEventToCodeSite(event);
    kvLogParameters({QStringLiteral("a")}, {QVariant(1)});
    EXPECT_THROW(kvLogReturnValues({QStringLiteral("a"), QStringLiteral("b")}, {1, 2, 3}), EkvAssertionFailed);
    DMCodeSite->Toggle();
    CSMisc.Send(QStringLiteral("off again"));

    qInstallMessageHandler(previous);
    gCaptured = nullptr;
    EXPECT_EQ(log, (QStringList{QStringLiteral("Misellaneous: Dispatching Event ID #1002"),
                                QStringLiteral("Variables: Incoming method parameters:"),
                                QStringLiteral("Variables: a = 1")}));
}
