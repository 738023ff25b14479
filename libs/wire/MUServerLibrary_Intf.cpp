/*
 * Turns events, requests and session secrets into what a station and the server exchange, and
 * back. Outgoing messages become length-prefixed frames; incoming bytes gather in a
 * TkvFrameReader, which hands out a body once it has arrived whole, and kvDecodeFrameBody makes a
 * JSON object of it. Event fields go through readers that check their kind. A session's id is
 * derived from its secret, so holding the secret is enough to prove the id. The proxy holds
 * nothing but its channel: a request packs its arguments by name, waits in the channel and picks
 * its results by name.
 */
#include "MUServerLibrary_Intf.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>
#include <limits>

// --------------------------------------------------------- TkvServerEvent

namespace {

// ToJson and FromJson share these keys, and the other side must spell them alike: FromJson takes a
// missing key for a default value, not for an error, so a changed key would lose its field
// silently.
const QString kSenderID = QStringLiteral("SenderID");
const QString kCode = QStringLiteral("Code");
const QString kIntegerData = QStringLiteral("IntegerData");
const QString kStringData = QStringLiteral("StringData");
const QString kInstantObjectInfo = QStringLiteral("InstantObjectInfo");
const QString kInstantUpdateCount = QStringLiteral("InstantUpdateCount");
const QString kInstantClassName = QStringLiteral("InstantClassName");
const QString kInstantID = QStringLiteral("InstantID");

// Reads one field; a value of the wrong kind raises with the field's name.
template <class TReader>
auto ReadField(const QJsonObject& aObject, const QString& aField, TReader aReader) -> decltype(aReader(QJsonValue()))
{
    // A reader sees only the value, so its error is caught here and raised anew with the field's
    // name. The arg() with three texts fills the places in one pass, so a "%3" inside the message
    // stays as it is.
    try {
        return aReader(aObject.value(aField));
    } catch (const EkvError& e) {
        throw EkvWireFormatError(QStringLiteral("Exception \"%1\" with message \"%2\" happens during reading field "
                                                "\"%3\".")
                                     .arg(QStringLiteral("EkvWireFormatError"), e.Message(), aField));
    }
}

qint32 ReadInt32(const QJsonValue& v, qint32 aDefault)
{
    if (v.isUndefined() || v.isNull())
        return aDefault;
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    // Text is refused even when its digits form a number. A fraction fails the round trip through
    // qint64: 1.5 becomes 1, which differs, so it raises instead of being cut.
    if (!v.isDouble() || d != double(qint64(d)) || d < std::numeric_limits<qint32>::min()
        || d > std::numeric_limits<qint32>::max())
        throw EkvWireFormatError(v.isString() ? QStringLiteral("'%1' is not a valid integer value").arg(v.toString())
                                              : QStringLiteral("the value is not a 32-bit integer"));
    return qint32(d);
}

QByteArray ReadText(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return QByteArray();
    // Nothing is converted: a number or a boolean where a text belongs raises.
    if (!v.isString())
        throw EkvWireFormatError(QStringLiteral("the value is not a text"));
    return v.toString().toUtf8();
}

} // namespace

// Even a mere look through this method creates the object, and ToJson then writes an object with
// default values instead of null. Use InstantObjectInfoOrNull to ask whether there is one.
TkvServerInstantObjectInfo& TkvServerEvent::InstantObjectInfo()
{
    if (!fInstantObjectInfo)
        fInstantObjectInfo = std::make_unique<TkvServerInstantObjectInfo>();
    return *fInstantObjectInfo;
}

void TkvServerEvent::Assign(const TkvServerEvent& aSource)
{
    // Past this point the old object info is replaced or dropped, so references taken from
    // InstantObjectInfo() before the call no longer hold. The copy gets an object of its own, so
    // changing one event leaves the other alone.
    if (&aSource == this)
        return;
    SenderID = aSource.SenderID;
    Code = aSource.Code;
    IntegerData = aSource.IntegerData;
    StringData = aSource.StringData;
    if (aSource.fInstantObjectInfo)
        fInstantObjectInfo = std::make_unique<TkvServerInstantObjectInfo>(*aSource.fInstantObjectInfo);
    else
        fInstantObjectInfo.reset();
}

// The byte fields must hold UTF-8 text: fromUtf8 puts replacement characters for invalid bytes, so
// arbitrary binary data would not come back the same from FromJson.
QJsonObject TkvServerEvent::ToJson() const
{
    QJsonObject o;
    o.insert(kSenderID, QString::fromUtf8(SenderID));
    o.insert(kCode, Code);
    o.insert(kIntegerData, IntegerData);
    o.insert(kStringData, QString::fromUtf8(StringData));
    if (fInstantObjectInfo) {
        QJsonObject info;
        info.insert(kInstantUpdateCount, fInstantObjectInfo->InstantUpdateCount);
        info.insert(kInstantClassName, QString::fromUtf8(fInstantObjectInfo->InstantClassName));
        info.insert(kInstantID, QString::fromUtf8(fInstantObjectInfo->InstantID));
        o.insert(kInstantObjectInfo, info);
    } else {
        o.insert(kInstantObjectInfo, QJsonValue::Null);
    }
    return o;
}

TkvServerEvent TkvServerEvent::FromJson(const QJsonObject& aObject)
{
    TkvServerEvent e;
    // The defaults given here, 0 and -1, repeat the initial values in the class. Keep them equal,
    // or an event read without these fields would differ from a fresh one.
    e.Code = ReadField(aObject, kCode, [](const QJsonValue& v) { return ReadInt32(v, 0); });
    e.IntegerData = ReadField(aObject, kIntegerData, [](const QJsonValue& v) { return ReadInt32(v, -1); });
    e.SenderID = ReadField(aObject, kSenderID, ReadText);
    e.StringData = ReadField(aObject, kStringData, ReadText);
    const QJsonObject info = ReadField(aObject, kInstantObjectInfo, [](const QJsonValue& v) {
        if (!v.isUndefined() && !v.isNull() && !v.isObject())
            throw EkvWireFormatError(QStringLiteral("the value is not an object"));
        return v.toObject();
    });
    // Only a real object creates the info. A missing or null value leaves the event without one,
    // while {} gives one with count -1 and empty texts.
    if (aObject.value(kInstantObjectInfo).isObject()) {
        TkvServerInstantObjectInfo& i = e.InstantObjectInfo();
        i.InstantUpdateCount = ReadField(info, kInstantUpdateCount, [](const QJsonValue& v) { return ReadInt32(v, -1); });
        i.InstantClassName = ReadField(info, kInstantClassName, ReadText);
        i.InstantID = ReadField(info, kInstantID, ReadText);
    }
    return e;
}

// ----------------------------------------------------------------- frames

QByteArray kvEncodeFrame(const QJsonObject& aMessage)
{
    const QByteArray body = QJsonDocument(aMessage).toJson(QJsonDocument::Compact);
    // The limit is on the body alone, without the 4 length bytes, as in NextFrame. Checking first
    // also makes sure that the size fits the 32-bit length below.
    if (body.size() > MUServer::MaxPackageSize)
        throw EkvProtocolError(QStringLiteral("The message of %1 bytes is larger than the largest package (%2 bytes).")
                                   .arg(body.size())
                                   .arg(MUServer::MaxPackageSize));
    QByteArray frame(4, Qt::Uninitialized);
    // For {"type":"ping"} the body has 15 bytes, so the length bytes are 00 00 00 0F and the frame
    // has 19 bytes.
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

bool TkvFrameReader::NextFrame(QByteArray& aBody)
{
    // fPos is where the first unread frame starts; the bytes before it were handed out already and
    // wait to be dropped.
    const qsizetype available = fBuffer.size() - fPos;
    if (available < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(fBuffer.constData() + fPos);
    // Checked before waiting for the body, so that an oversized frame is refused on its length and
    // never gathered in the buffer. fPos does not move, so a further call raises again unless the
    // limit is raised.
    if (qint64(length) > fMaxFrameSize)
        throw EkvProtocolError(QStringLiteral("A frame of %1 bytes is larger than the largest package (%2 bytes).")
                                   .arg(length)
                                   .arg(fMaxFrameSize));
    // Nothing has been consumed yet, so the next call, after more bytes were appended, reads the
    // same length again. A length of 0 passes and gives an empty body.
    if (available - 4 < qsizetype(length))
        return false;
    aBody = fBuffer.mid(fPos + 4, qsizetype(length));
    fPos += 4 + qsizetype(length);
    fLastFrameSize = qint64(length);
    // Drop what has been read once it is worth the copy.
    if (fPos == fBuffer.size()) {
        fBuffer.clear();
        fPos = 0;
    } else if (fPos > 65536 && fPos * 2 > fBuffer.size()) {
        // Moves the unread rest to the front only when more than half of the buffer has been read,
        // so fewer bytes are moved than dropped. With fPos at 70000, a buffer of 100000 bytes
        // shrinks to 30000, while one of 200000 is left as it is.
        fBuffer.remove(0, fPos);
        fPos = 0;
    }
    return true;
}

bool TkvFrameReader::Next(QJsonObject& aMessage)
{
    QByteArray body;
    if (!NextFrame(body))
        return false;
    // The frame is consumed by now. If its body raises, aMessage keeps its old value and the next
    // call goes on with the frame after it.
    aMessage = kvDecodeFrameBody(body);
    return true;
}

QJsonObject kvDecodeFrameBody(const QByteArray& aBody)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aBody, &error);
    // Both tests are needed: [1] parses without an error but is not an object. An empty body is
    // refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EkvProtocolError(QStringLiteral("A frame does not hold one JSON object."));
    return doc.object();
}

// ------------------------------------------------------------ the secret

QByteArray kvNewNonce()
{
    QByteArray nonce(32, Qt::Uninitialized);
    // fillRange counts in 32-bit words, so 32 bytes are 8 words; a size that is not a multiple of
    // 4 would leave its last bytes unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), nonce.size() / 4);
    return nonce;
}

QByteArray kvAccessProof(const QByteArray& aSecret, const QByteArray& aMessage)
{
    // Qt takes the message first and the key second, the reverse of this function's own order.
    // Swapped, the proofs would no longer match those of the other side.
    return QMessageAuthenticationCode::hash(aMessage, aSecret, QCryptographicHash::Sha256);
}

QByteArray kvServerProof(const QByteArray& aSecret, const QByteArray& aStationNonce)
{
    // The prefix makes this proof differ from kvAccessProof over the bare nonce, so a station's
    // kind of answer cannot pass for the server's.
    return kvAccessProof(aSecret, QByteArrayLiteral("server") + aStationNonce);
}

QByteArray kvNewSessionSecret()
{
    return kvNewNonce();
}

QString kvSessionIdOf(const QByteArray& aSecret)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The label is part of each id: with another label the same secret gives another id, and
    // sessions already made could no longer be proved. The upper case counts too, since
    // kvSessionSecretProves compares the digits as they are.
    hash.addData(QByteArrayView("quillary-session-id:"));
    hash.addData(aSecret);
    return QString::fromLatin1(hash.result().left(16).toHex().toUpper());
}

bool kvSessionSecretProves(const QByteArray& aSecret, const QString& aSessionID)
{
    // The id is computed anew from the secret and compared with the claimed one, so no table of
    // secrets is needed.
    return !aSecret.isEmpty() && kvSameProof(kvSessionIdOf(aSecret).toLatin1(), aSessionID.toLatin1());
}

bool kvSameProof(const QByteArray& a, const QByteArray& b)
{
    // Only a difference in length ends the comparison early. Two empty arrays count as equal, so a
    // caller for whom empty means absent must test that first.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differing bits gather in diff and the loop runs to the end whatever it finds; leaving at the
    // first difference would make the time tell where it is.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool kvReadWholeNumber(const QJsonValue& aValue, qint64 aMin, qint64 aMax, qint64& aNumber)
{
    if (!aValue.isDouble())
        return false;
    const double d = aValue.toDouble();
    // Up to this size a double holds each whole number exactly; beyond it neighbours fall
    // together, so a number could arrive as another one.
    constexpr double limit = 9007199254740992.0; // 2^53
    // Compared before any conversion: the comparisons are false for NaN.
    if (!(d >= -limit && d <= limit) || d != std::trunc(d))
        return false;
    const qint64 n = qint64(d);
    // aNumber is written only on success, so after false the caller's variable still has its
    // earlier value.
    if (n < aMin || n > aMax)
        return false;
    aNumber = n;
    return true;
}

bool kvIsBareName(const QString& aName)
{
    if (aName.isEmpty() || aName == QLatin1String(".") || aName == QLatin1String(".."))
        return false;
    // Only these characters and the names refused above are ruled out: "a/b" and a name with a
    // line break fail, while "a..b" passes.
    for (const QChar c : aName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// ------------------------------------------------------------- the proxy

namespace {

QJsonValue Text(const QByteArray& aValue)
{
    return QString::fromUtf8(aValue);
}

// A session and, when given, the secret that proves it the caller's.
QJsonObject SessionProof(const QByteArray& aSessionID, const QByteArray& aSessionSecret)
{
    QJsonObject params{{"aSessionID", Text(aSessionID)}};
    // The secret is random bytes, not text, so it travels as base64. When it is empty the
    // parameter is left out altogether rather than sent empty.
    if (!aSessionSecret.isEmpty())
        params.insert("aSessionSecret", QString::fromLatin1(aSessionSecret.toBase64()));
    return params;
}

class TMUServerService_Proxy : public TkvInterfacedObject<IMUServerService>
{
public:
    explicit TMUServerService_Proxy(TkvMUServerTransport* aChannel) : fChannel(aChannel) {}

    QByteArray AddUserSession(const QByteArray& aUserID) override
    {
        // An answer without the id gives an empty array, not an error.
        return Call("AddUserSession", {{"aUserID", Text(aUserID)}}).value("aSessionID").toString().toUtf8();
    }
    void Heartbeat(const QByteArray& aSessionID, const QByteArray& aSessionSecret) override
    {
        Call("Heartbeat", SessionProof(aSessionID, aSessionSecret));
    }
    void RemoveUserSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret) override
    {
        Call("RemoveUserSession", SessionProof(aSessionID, aSessionSecret));
    }
    void BindUserSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret) override
    {
        Call("BindUserSession", SessionProof(aSessionID, aSessionSecret));
    }
    // A result that is missing or of another kind reads as 0 here, and as false or empty text in
    // the other operations.
    qint32 GetSessionCount() override { return Call("GetSessionCount", {}).value("Result").toInt(); }
    bool AcquireExclusiveDBLock(const QByteArray& aSessionID) override
    {
        return Call("AcquireExclusiveDBLock", {{"aSessionID", Text(aSessionID)}}).value("Result").toBool();
    }
    void ReleaseExclusiveDBLock(const QByteArray& aSessionID) override
    {
        Call("ReleaseExclusiveDBLock", {{"aSessionID", Text(aSessionID)}});
    }
    // Goes past Call, since an event has no answer to wait for: returning does not mean that the
    // server has received it.
    void SendEvent(const TkvServerEvent& aEvent) override { fChannel->SendEvent(aEvent); }
    bool CopyTablesToChildFolder(const QByteArray& aFolderName, QByteArray& aFullyQualifiedNewFolderPath) override
    {
        const QJsonObject r = Call("CopyTablesToChildFolder", {{"aFolderName", Text(aFolderName)}});
        // Set whatever Result says, so a false answer also overwrites the caller's variable, with
        // an empty text when the server sent none. The other operations with out parameters do the
        // same.
        aFullyQualifiedNewFolderPath = r.value("aFullyQualifiedNewFolderPath").toString().toUtf8();
        return r.value("Result").toBool();
    }
    bool ReconnectToNewFolder(const QByteArray& aFullyQualifiedPathName) override
    {
        return Call("ReconnectToNewFolder", {{"aFullyQualifiedPathName", Text(aFullyQualifiedPathName)}})
            .value("Result")
            .toBool();
    }
    bool ZipUpNx1Tables(QByteArray& aZipFilePathAndName) override
    {
        const QJsonObject r = Call("ZipUpNx1Tables", {});
        aZipFilePathAndName = r.value("aZipFilePathAndName").toString().toUtf8();
        return r.value("Result").toBool();
    }
    bool RelocateV2DataFilesAndUpdateRegistry(const QByteArray& aV2BackupFolderName, QByteArray& aError) override
    {
        const QJsonObject r =
            Call("RelocateV2DataFilesAndUpdateRegistry", {{"aV2BackupFolderName", Text(aV2BackupFolderName)}});
        aError = r.value("aError").toString().toUtf8();
        return r.value("Result").toBool();
    }
    bool RollbackFromFailedUpgrade(const QByteArray& aBackupFileName, bool aAlsoUpdateV2RegistryPath,
                                   QByteArray& aError) override
    {
        const QJsonObject r = Call("RollbackFromFailedUpgrade", {{"aBackupFileName", Text(aBackupFileName)},
                                                                 {"aAlsoUpdateV2RegistryPath", aAlsoUpdateV2RegistryPath}});
        aError = r.value("aError").toString().toUtf8();
        return r.value("Result").toBool();
    }
    void DisconnectAllFileHandles() override { Call("DisconnectAllFileHandles", {}); }
    QByteArray BackupDatabase(const QByteArray& aSessionID, bool aExcludeFileAttachments, bool aCheckOut) override
    {
        // The name that comes back is what ReadArchive takes to fetch the archive piece by piece
        // and DeleteArchive to remove it.
        return Call("BackupDatabase", {{"aSessionID", Text(aSessionID)},
                                       {"aExcludeFileAttachments", aExcludeFileAttachments},
                                       {"aCheckOut", aCheckOut}})
            .value("aArchiveName")
            .toString()
            .toUtf8();
    }
    QByteArray ReadArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName, qint64 aOffset,
                           qint32 aLength) override
    {
        // The offset travels as a JSON number and is exact up to 2^53. To read a whole archive,
        // start at 0 and add the size of each piece received until an empty one comes.
        const QJsonObject r = Call("ReadArchive", {{"aSessionID", Text(aSessionID)},
                                                   {"aArchiveName", Text(aArchiveName)},
                                                   {"aOffset", double(aOffset)},
                                                   {"aLength", aLength}});
        return QByteArray::fromBase64(r.value("aBytes").toString().toLatin1());
    }
    QByteArray CreateArchive(const QByteArray& aSessionID) override
    {
        // Sending an archive to the server starts here: the name returned goes to AppendArchive
        // for each block in turn, then to RestoreDatabase.
        return Call("CreateArchive", {{"aSessionID", Text(aSessionID)}}).value("aArchiveName").toString().toUtf8();
    }
    void AppendArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName, const QByteArray& aBytes) override
    {
        // Base64 makes 4 characters of 3 bytes, so blocks must stay well below MaxPackageSize:
        // 15728640 bytes already become 20971520 characters, the whole limit, before the rest of
        // the message is added.
        Call("AppendArchive", {{"aSessionID", Text(aSessionID)},
                               {"aArchiveName", Text(aArchiveName)},
                               {"aBytes", QString::fromLatin1(aBytes.toBase64())}});
    }
    void RestoreDatabase(const QByteArray& aSessionID, const QByteArray& aArchiveName) override
    {
        Call("RestoreDatabase", {{"aSessionID", Text(aSessionID)}, {"aArchiveName", Text(aArchiveName)}});
    }
    void DeleteArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName) override
    {
        Call("DeleteArchive", {{"aSessionID", Text(aSessionID)}, {"aArchiveName", Text(aArchiveName)}});
    }

private:
    // Requests all pass here, and nothing is caught, so an error raised by the channel reaches the
    // caller. For operations without a result that is the only sign of failure.
    QJsonObject Call(const char* aOperation, const QJsonObject& aParams)
    {
        return fChannel->Call(QString::fromLatin1(aOperation), aParams);
    }

    // Borrowed, not owned: the proxy does not delete it, and the operations use it without a test,
    // so Create must be given a real channel.
    TkvMUServerTransport* fChannel;
};

} // namespace

TkvIntfPtr<IMUServerService> CoMUServerService::Create(TkvMUServerTransport* aChannel)
{
    return TkvIntfPtr<IMUServerService>(new TMUServerService_Proxy(aChannel));
}
