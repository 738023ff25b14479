#pragma once

// What the stations and the multi-user server say to each other: the event
// that travels between stations, the frames that carry every message, the
// proof of the shop's server access secret, and the service interface with
// its operations.
//
// A frame is a 4-byte big-endian length followed by that many bytes of one
// UTF-8 JSON object. After connecting, the server sends
//     {"type":"hello","protocol":1,"nonce":<base64>}
// and the station answers
//     {"type":"auth","protocol":1,"nonce":<base64>,
//      "proof":<base64 HMAC-SHA256(secret, server nonce)>}
// The server closes the connection on a wrong or missing proof (and on an
// auth that names a session id: the server names sessions); otherwise it
// answers {"type":"welcome","sessionId":<text>,"proof":<base64
// HMAC-SHA256(secret, "server" + station nonce)>}, so that the station knows
// it reached its own shop's server; the session id is the sender of every
// event the station sends on this connection.
// Then:
//     {"type":"call","id":n,"op":<operation>,"params":{...}}
//       -> {"type":"result","id":n,"results":{...}} or
//          {"type":"error","id":n,"message":<text>}
//     {"type":"event","event":{...}} both ways: a station's SendEvent (not
//       answered) and the server's OnServerEvent to every other station.
//     {"type":"ping"} both ways, not answered, when a side has been quiet.

#include "kvError.h"
#include "kvInterface.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace MUServer {

constexpr int ProtocolVersion = 1;
// The largest frame either side accepts, in bytes.
constexpr qint64 MaxPackageSize = 20971520;
// A station that has not proved its secret yet sends one small frame.
constexpr qint64 MaxHandshakeSize = 65536;
constexpr int RequestTimeoutMS = 180000;
// PostgreSQL listens on the database port; the service on the next one.
constexpr quint16 DefaultDatabasePort = 16000;
constexpr quint16 DefaultServicePort = 16001;
constexpr quint16 DefaultDiscoveryPort = 16000;
inline constexpr char ServiceName[] = "MUServerService";
// What a station broadcasts to find the servers.
inline constexpr char DiscoveryRequest[] = "QUILLARY-DISCOVER/1";

} // namespace MUServer

// A message that breaks the protocol (a bad frame, an unknown version, an
// unexpected message); the connection that sent it is closed.
class EkvProtocolError : public EkvError
{
public:
    using EkvError::EkvError;
};

// A value of the wrong kind in a field of a wire type.
class EkvWireFormatError : public EkvProtocolError
{
public:
    using EkvProtocolError::EkvProtocolError;
};

// The object an event is about.
struct TkvServerInstantObjectInfo
{
    qint32 InstantUpdateCount = -1;
    QByteArray InstantClassName;
    QByteArray InstantID;
};

// One event relayed between stations.
class TkvServerEvent
{
public:
    TkvServerEvent() = default;
    TkvServerEvent(const TkvServerEvent& aOther) { Assign(aOther); }
    TkvServerEvent& operator=(const TkvServerEvent& aOther)
    {
        Assign(aOther);
        return *this;
    }

    QByteArray SenderID;
    qint32 Code = 0;
    qint32 IntegerData = -1;
    QByteArray StringData;

    // Created on first access.
    TkvServerInstantObjectInfo& InstantObjectInfo();
    const TkvServerInstantObjectInfo* InstantObjectInfoOrNull() const { return fInstantObjectInfo.get(); }
    // Copies every field and the object info (or drops it when aSource has none).
    void Assign(const TkvServerEvent& aSource);

    // The fields by name; the object info is null when there is none.
    QJsonObject ToJson() const;
    // Missing fields keep their defaults; a field of the wrong kind raises
    // EkvWireFormatError "Exception "<class>" with message "<message>"
    // happens during reading field "<field>".".
    static TkvServerEvent FromJson(const QJsonObject& aObject);

private:
    std::unique_ptr<TkvServerInstantObjectInfo> fInstantObjectInfo;
};

// --- frames

// The frame of one message; raises EkvProtocolError when it would be larger
// than MaxPackageSize.
QByteArray kvEncodeFrame(const QJsonObject& aMessage);

// Cuts frames out of the bytes of a stream as they arrive.
class TkvFrameReader
{
public:
    explicit TkvFrameReader(qint64 aMaxFrameSize = MUServer::MaxPackageSize) : fMaxFrameSize(aMaxFrameSize) {}
    void SetMaxFrameSize(qint64 aSize) { fMaxFrameSize = aSize; }
    void Append(const QByteArray& aBytes) { fBuffer.append(aBytes); }
    // The next complete message into aMessage; false when more bytes are
    // needed. A frame over the limit (known from its length alone), a body
    // that is not one JSON object raise EkvProtocolError.
    bool Next(QJsonObject& aMessage);
    // The body of the next complete frame, not read yet (kvDecodeFrameBody
    // reads it, on any thread); false when more bytes are needed. A frame
    // over the limit raises EkvProtocolError.
    bool NextFrame(QByteArray& aBody);
    // The size of the body of the message Next gave last.
    qint64 LastFrameSize() const { return fLastFrameSize; }

private:
    QByteArray fBuffer;
    qint64 fLastFrameSize = 0;
    qsizetype fPos = 0;
    qint64 fMaxFrameSize;
};

// The message of a frame's body; raises EkvProtocolError when the body is
// not one JSON object.
QJsonObject kvDecodeFrameBody(const QByteArray& aBody);

// --- the access secret

// A fresh random nonce (32 bytes).
QByteArray kvNewNonce();
// HMAC-SHA256 of aMessage under the secret.
QByteArray kvAccessProof(const QByteArray& aSecret, const QByteArray& aMessage);
// The server's answer to the station's nonce.
QByteArray kvServerProof(const QByteArray& aSecret, const QByteArray& aStationNonce);
// Compares two proofs in time that does not depend on where they differ.
bool kvSameProof(const QByteArray& a, const QByteArray& b);

// --- the secret of a session

// A fresh secret for a session (32 random bytes). The station that makes a
// session keeps it to itself: the table Sessions, which every station of
// the shop reads, never holds it.
QByteArray kvNewSessionSecret();
// The id of the session that aSecret belongs to: the first 16 bytes of
// SHA-256 over a fixed label and the secret, as 32 upper-case hexadecimal
// digits (the form of every object's Id).
QString kvSessionIdOf(const QByteArray& aSecret);
// Whether aSecret is the secret of the session aSessionID; false for an
// empty secret.
bool kvSessionSecretProves(const QByteArray& aSecret, const QString& aSessionID);

// A name that is one file or folder name and nothing else: not empty, not
// "." or "..", no "/" or "\", no control character.
bool kvIsBareName(const QString& aName);

// A whole number that a JSON value holds exactly (at most 2^53 either way)
// and that lies in [aMin, aMax]; false for text, fractions, NaN and the
// rest, which are never converted.
bool kvReadWholeNumber(const QJsonValue& aValue, qint64 aMin, qint64 aMax, qint64& aNumber);

// --- the service

// The remote service of the multi-user server. Every operation is a request
// that waits for its answer (SendEvent excepted); failures raise EkvError
// with the server's or the channel's message.
class IMUServerService : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{8AD6F0EA-5A67-4E43-9995-BB6FD7C9378B}")
    virtual QByteArray AddUserSession(const QByteArray& aUserID) = 0;
    // Stamps or ends a session the caller proves its own: this connection
    // bound it (or AddUserSession made it here), or aSessionSecret is its
    // secret.
    virtual void Heartbeat(const QByteArray& aSessionID, const QByteArray& aSessionSecret = {}) = 0;
    virtual void RemoveUserSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret = {}) = 0;
    // Ties the station's live session (its row of Sessions) to this
    // connection: the server's archive operations answer for that session
    // only. aSessionSecret proves the session is the caller's own
    // (kvSessionIdOf); without it the server refuses, also after a restart.
    // AddUserSession's results carry the secret of the session the server
    // made as "aSessionSecret".
    virtual void BindUserSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret) = 0;
    virtual qint32 GetSessionCount() = 0;
    virtual bool AcquireExclusiveDBLock(const QByteArray& aSessionID) = 0;
    virtual void ReleaseExclusiveDBLock(const QByteArray& aSessionID) = 0;
    // Sent without waiting: the relay answers nothing.
    virtual void SendEvent(const TkvServerEvent& aEvent) = 0;
    virtual bool CopyTablesToChildFolder(const QByteArray& aFolderName, QByteArray& aFullyQualifiedNewFolderPath) = 0;
    virtual bool ReconnectToNewFolder(const QByteArray& aFullyQualifiedPathName) = 0;
    virtual bool ZipUpNx1Tables(QByteArray& aZipFilePathAndName) = 0;
    virtual bool RelocateV2DataFilesAndUpdateRegistry(const QByteArray& aV2BackupFolderName, QByteArray& aError) = 0;
    virtual bool RollbackFromFailedUpgrade(const QByteArray& aBackupFileName, bool aAlsoUpdateV2RegistryPath,
                                           QByteArray& aError) = 0;
    virtual void DisconnectAllFileHandles() = 0;

    // The server's own archives of the shop's database, for the station of
    // a logged-in administrator only: aSessionID is the station's live row
    // of Sessions, of a user of the highest permission level. Archive names
    // are the server's: one bare name inside its archive folder.
    // Writes a backup archive there; its name. With aCheckOut the archive is
    // a check-out file: its system settings say "checked out", the shop's
    // database's never do.
    virtual QByteArray BackupDatabase(const QByteArray& aSessionID, bool aExcludeFileAttachments,
                                      bool aCheckOut = false) = 0;
    // Up to aLength bytes of an archive from aOffset; empty at its end.
    virtual QByteArray ReadArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName, qint64 aOffset,
                                   qint32 aLength) = 0;
    // A new, empty archive that the station fills (AppendArchive); its name.
    virtual QByteArray CreateArchive(const QByteArray& aSessionID) = 0;
    virtual void AppendArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName,
                               const QByteArray& aBytes) = 0;
    // Replaces the shop's database by the archive's tables (while no other
    // session is live); the archive is checked whole first.
    virtual void RestoreDatabase(const QByteArray& aSessionID, const QByteArray& aArchiveName) = 0;
    virtual void DeleteArchive(const QByteArray& aSessionID, const QByteArray& aArchiveName) = 0;
};

// What the proxy sends its requests and events through: the station's
// channel to the server.
class TkvMUServerTransport
{
public:
    virtual ~TkvMUServerTransport() = default;
    // One request: the operation's results by name, or EkvError.
    virtual QJsonObject Call(const QString& aOperation, const QJsonObject& aParams) = 0;
    // An event for the server to relay, sent without waiting.
    virtual void SendEvent(const TkvServerEvent& aEvent) = 0;
};

// The proxy over an open channel (which must outlive it).
namespace CoMUServerService {
TkvIntfPtr<IMUServerService> Create(TkvMUServerTransport* aChannel);
}
