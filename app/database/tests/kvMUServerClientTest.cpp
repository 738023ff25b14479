// The station's side of the relay without a server: the wire event, the
// frames, the outgoing filter and the incoming queue.
#include "MUServerLibrary_Intf.h"
#include "kvDMMuServerService.h"
#include "kvEvents.h"

#include <QJsonDocument>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Exercises the station's half of the relay in memory, from the JSON form of an event and the
// length-prefixed frames to the service's filter and queue. Incoming events are handed to the
// service directly, wait there until they are due by a clock the tests set, and leave on the local
// bus when the timer method is called, where TBusRecorder catches them. The outgoing direction is
// checked through the filter alone. Event builds the sample with object info that several tests
// share.
TkvServerEvent Event(const QByteArray& aSender, qint32 aCode, qint32 aInteger = -1)
{
    TkvServerEvent e;
    e.SenderID = aSender;
    e.Code = aCode;
    e.IntegerData = aInteger;
    e.StringData = "text";
    e.InstantObjectInfo().InstantClassName = "TQLboTerms";
    e.InstantObjectInfo().InstantID = "ID1";
    e.InstantObjectInfo().InstantUpdateCount = 3;
    return e;
}

// What arrives on the local bus, with the data the relay carries.
struct TBusRecorder
{
    struct TEntry
    {
        QByteArray SenderID;
        qint32 IntegerData;
        QString StringData;
        QString ClassName;
        QString Id;
        qint32 UpdateCount;
        quint16 Code;
    };
    // Declared before the observer, so it exists before the first event can arrive and outlives
    // the observer on destruction.
    std::vector<TEntry> fEvents;
    // The callback holds the recorder's own address, so the recorder must stay where it was built.
    // It copies the values out during the call, and the tests can read them after the event itself
    // is gone.
    TkvEventObserver fObserver{[this](const TkvEvent& e) {
        fEvents.push_back({e.SenderID(), e.IntegerData(), e.StringData(), e.InstantObjectInfo().InstantClassName,
                           e.InstantObjectInfo().InstantID, e.InstantObjectInfo().InstantUpdateCount, e.Code()});
    }};
    const std::vector<TEntry>& Events() const { return fEvents; }
};

// Puts the four-byte big-endian length before a body that need not be valid JSON, which
// kvEncodeFrame, taking an object, could not produce. An eight-byte body gets the header 00 00 00
// 08.
QByteArray Frame(const QByteArray& aBody)
{
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(aBody.size()), f.data());
    return f + aBody;
}

} // namespace

TEST(MUServerWire, EventFieldsInNameOrderAndBack)
{
    const TkvServerEvent e = Event("S1", 1002, 7);
    // Compact output has no blanks or line breaks, so the whole text can be compared byte for
    // byte.
    const QByteArray text = QJsonDocument(e.ToJson()).toJson(QJsonDocument::Compact);
    // Fields in the order of their names, the object info's too.
    EXPECT_EQ(text, QByteArray("{\"Code\":1002,\"InstantObjectInfo\":{\"InstantClassName\":\"TQLboTerms\",\"InstantID\":"
                               "\"ID1\",\"InstantUpdateCount\":3},\"IntegerData\":7,\"SenderID\":\"S1\","
                               "\"StringData\":\"text\"}"));
    const TkvServerEvent back = TkvServerEvent::FromJson(e.ToJson());
    EXPECT_EQ(back.SenderID, "S1");
    EXPECT_EQ(back.Code, 1002);
    EXPECT_EQ(back.IntegerData, 7);
    ASSERT_NE(back.InstantObjectInfoOrNull(), nullptr);
    EXPECT_EQ(back.InstantObjectInfoOrNull()->InstantUpdateCount, 3);

    // Assigning copies the info, or drops it when the source has none.
    TkvServerEvent bare;
    bare.Code = 1010;
    // The copy starts out with object info, so the assignment that follows has something to drop.
    TkvServerEvent copy = e;
    copy = bare;
    EXPECT_EQ(copy.InstantObjectInfoOrNull(), nullptr);
    EXPECT_EQ(copy.Code, 1010);
    // Missing info stays missing on the way to JSON and back, instead of returning as an empty
    // object.
    EXPECT_EQ(TkvServerEvent::FromJson(bare.ToJson()).InstantObjectInfoOrNull(), nullptr);
}

// Each case breaks one field, and the error has to name that field. For a fault inside the object
// info it is the inner field, InstantID, that is named. Text in a number field, a fraction and an
// array are all refused rather than converted.
TEST(MUServerWire, FieldThatCannotBeReadNamesItself)
{
    struct TCase
    {
        const char* Json;
        const char* Message;
    } cases[] = {
        {R"({"Code":"abc"})", "Exception \"EkvWireFormatError\" with message \"'abc' is not a valid integer value\" "
                              "happens during reading field \"Code\"."},
        {R"({"Code":1002,"IntegerData":1.5})", "Exception \"EkvWireFormatError\" with message \"the value is not a "
                                               "32-bit integer\" happens during reading field \"IntegerData\"."},
        {R"({"SenderID":12})", "Exception \"EkvWireFormatError\" with message \"the value is not a text\" happens "
                               "during reading field \"SenderID\"."},
        {R"({"InstantObjectInfo":{"InstantID":[]}})", "Exception \"EkvWireFormatError\" with message \"the value is "
                                                      "not a text\" happens during reading field \"InstantID\"."},
    };
    for (const TCase& c : cases) {
        try {
            TkvServerEvent::FromJson(QJsonDocument::fromJson(c.Json).object());
            ADD_FAILURE() << c.Json;
        } catch (const EkvWireFormatError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

TEST(MUServerWire, FramesAcrossReadsAndBadFrames)
{
    // Two frames in one buffer with nothing between them: the length prefix alone tells the reader
    // where the first ends.
    const QByteArray two = kvEncodeFrame({{"a", 1}}) + kvEncodeFrame({{"b", 2}});
    TkvFrameReader reader;
    QJsonObject m;
    // Byte by byte: each message comes out once complete.
    QList<QJsonObject> got;
    for (char c : two) {
        reader.Append(QByteArray(1, c));
        // Next returns false while a message is incomplete. The loop takes out everything that is
        // complete, since one read may finish more than one message.
        while (reader.Next(m))
            got << m;
    }
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].value("b").toInt(), 2);

    // Too large is known from the length alone; garbage and a JSON array are
    // refused.
    TkvFrameReader big;
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(MUServer::MaxPackageSize + 1), header.data());
    big.Append(header);
    // Only the four length bytes have been given, so the refusal comes before a body has to be
    // received or buffered.
    EXPECT_THROW(big.Next(m), EkvProtocolError);
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1,2]")}) {
        // A fresh reader for each body, so the second is not judged by what the first one left
        // behind.
        TkvFrameReader r;
        r.Append(Frame(body));
        EXPECT_THROW(r.Next(m), EkvProtocolError) << body.constData();
    }
    // Exactly the largest package passes the length check.
    TkvFrameReader edge;
    qToBigEndian<quint32>(quint32(MUServer::MaxPackageSize), header.data());
    edge.Append(header);
    // False here means that the reader is waiting for the body. The limit is inclusive: the
    // largest size is accepted and one more byte throws.
    EXPECT_FALSE(edge.Next(m));
}

TEST(MUServerWire, ProofsAndBareNames)
{
    const QByteArray nonce = kvNewNonce();
    EXPECT_EQ(nonce.size(), 32);
    // A repeated nonce would make an old proof valid again.
    EXPECT_NE(nonce, kvNewNonce());
    EXPECT_TRUE(kvSameProof(kvAccessProof("secret", nonce), kvAccessProof("secret", nonce)));
    // Only the case of one letter differs, and the proofs must not match.
    EXPECT_FALSE(kvSameProof(kvAccessProof("secret", nonce), kvAccessProof("Secret", nonce)));
    // The two sides derive different proofs from the same secret and nonce, so one side's proof
    // cannot be sent back as the other's.
    EXPECT_NE(kvServerProof("secret", nonce), kvAccessProof("secret", nonce));

    // Dots are allowed inside a name, even two in a row. It is the names "." and "..", path
    // separators of either kind, control characters and the empty name that are refused.
    for (const char* good : {"Backup 2024", "v2.old", "a..b"})
        EXPECT_TRUE(kvIsBareName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", "../x", "/etc", "a/b", "a\\b", "x\ny"})
        EXPECT_FALSE(kvIsBareName(QString::fromUtf8(bad))) << bad;
}

// An event goes out when its code is one of those relayed, it has no sender yet and its class is
// not the user session. The sender check keeps events that came from the server from going round
// in circles.
TEST(MUServerClient, OutgoingFilter)
{
    struct TCase
    {
        quint16 Code;
        const char* ClassName;
        QByteArray Sender;
        bool Relayed;
    } cases[] = {
        {kvecObjectStored, "TkvboSetting", {}, true},
        {kvecObjectDisposed, "TQLboTerms", {}, true},
        {kvecTransactionCommitted, "", {}, true},
        {kvecQueryTimeoutChanged, "", {}, true},
        {kvecObjectStored, "TQLboUserSession", {}, false},
        {kvecObjectStored, "TQLboTerms", "OTHER", false}, // came from the server
        {kvecPluginObjectChanged, "TQLboTerms", {}, false},
        {kvecLoggedIn, "", {}, false},
    };
    for (const TCase& c : cases) {
        const TkvEvent e(c.Sender, c.Code, QString(), -1, 1, QString::fromLatin1(c.ClassName), QStringLiteral("X"));
        EXPECT_EQ(TDMMuServerService::IsRelayed(e), c.Relayed) << c.Code << " " << c.ClassName;
    }
}

TEST(MUServerClient, IncomingQueueReleasesDueEventsInTheOrderSent)
{
    TDMMuServerService service;
    qint64 now = 1000;
    // The service reads the time through this function, so the test moves time by changing a
    // variable and never waits.
    service.SetClock([&] { return now; });
    TBusRecorder recorder;

    service.OnServerEvent(Event(service.SessionID(), 1002)); // our own: dropped
    service.OnServerEvent(Event("B", 1002, 1));
    now += 300;
    service.OnServerEvent(Event("B", 1007, 2));
    service.OnServerEvent(Event("C", 1010, 3));
    // Three of the four events are queued, as the one carrying our own session id was dropped on
    // arrival.
    EXPECT_EQ(service.QueuedEventCount(), 3);

    now = 1000 + 749;
    service.MUServerEventTimerTimer();
    EXPECT_TRUE(recorder.Events().empty()) << "nothing before 750 ms";

    // The delay counts from each event's own arrival. At 1750 only the one that came at 1000 is
    // due; the two that came at 1300 follow at 2050.
    now = 1000 + 750;
    service.MUServerEventTimerTimer();
    ASSERT_EQ(recorder.Events().size(), 1u);
    now = 1000 + 300 + 750;
    service.MUServerEventTimerTimer();
    ASSERT_EQ(recorder.Events().size(), 3u);
    // Due in the same tick: in the order they were sent.
    EXPECT_EQ(recorder.Events()[1].IntegerData, 2);
    EXPECT_EQ(recorder.Events()[2].IntegerData, 3);
    EXPECT_EQ(service.QueuedEventCount(), 0);
    // Delivered with their sender and object, so never relayed again.
    EXPECT_EQ(recorder.Events()[0].SenderID, QByteArray("B"));
    EXPECT_EQ(recorder.Events()[0].ClassName, QStringLiteral("TQLboTerms"));
    EXPECT_EQ(recorder.Events()[0].Id, QStringLiteral("ID1"));
    EXPECT_EQ(recorder.Events()[0].UpdateCount, 3);
    EXPECT_EQ(recorder.Events()[0].StringData, QStringLiteral("text"));
}

TEST(MUServerClient, ARunOfEventsIsHandledInTheOrderSent)
{
    TDMMuServerService service;
    qint64 now = 0;
    service.SetClock([&] { return now; });
    TBusRecorder recorder;
    // A store and at once the delete of the same object, then many more.
    service.OnServerEvent(Event("B", kvecObjectStored, 0));
    service.OnServerEvent(Event("B", kvecObjectDisposed, 1));
    // IntegerData numbers the events from 0 to 98 in the order sent, and the last loop compares it
    // with the position on the bus.
    for (int i = 2; i < 99; ++i)
        service.OnServerEvent(Event("B", kvecObjectStored, i));
    // All 99 events arrived at time 0, so they become due together in one tick, where time alone
    // cannot order them.
    now += TDMMuServerService::EventDelayMS;
    service.MUServerEventTimerTimer();
    ASSERT_EQ(recorder.Events().size(), 99u);
    EXPECT_EQ(recorder.Events()[0].Code, kvecObjectStored);
    EXPECT_EQ(recorder.Events()[1].Code, kvecObjectDisposed) << "the delete comes last: the object is gone";
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(recorder.Events()[size_t(i)].IntegerData, i);
}

TEST(MUServerClient, ConnectWithoutServerOrSecretFails)
{
    TDMMuServerService service;
    EXPECT_FALSE(service.Connected());
    // The test expects no server at this address. The failure has to reach the caller as an
    // EkvError and leave the service neither connected nor with a running timer.
    EXPECT_THROW(service.Connect(QStringLiteral("127.0.0.1:1")), EkvError);
    EXPECT_FALSE(service.Connected());
    EXPECT_FALSE(service.TimerActive());
    // Two runs have two session ids.
    EXPECT_NE(service.SessionID(), TDMMuServerService().SessionID());
    EXPECT_EQ(service.SessionID().size(), 32);
}
