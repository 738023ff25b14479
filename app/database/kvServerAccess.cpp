/*
 * Lets a station through at once when its stored fingerprint matches the certificate the database
 * presents; otherwise it loops, asking for the two lines, testing them and asking again with the
 * reason. The test gives its verdict as text, empty for passed, and that text becomes the next
 * round's warning. The store is written after the loop, so a cancelled attempt leaves what was
 * kept before.
 */
#include "kvServerAccess.h"

#include "kvError.h"
#include "kvMUServerChannel.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"

#include <QSslCertificate>

namespace {

// Checks the two lines against the server; the reason when they do not pass.
QString Refusal(const QString& aHost, quint16 aPort, const QByteArray& aSecret, const QString& aFingerprint)
{
    // Checked before the comparison below, so that an empty normalized value can never match an
    // empty presented one.
    if (kvNormalizedFingerprint(aFingerprint).isEmpty())
        return QStringLiteral("The fingerprint is not 32 pairs of hexadecimal digits.  Type the second line that "
                              "quillary-server --print-secret printed on the server.");
    // The certificate first: a machine in the server's place gets nothing.
    const QString presented = kvCertificateFingerprint(kvPresentedDatabaseCertificate(aHost, aPort));
    if (presented != kvNormalizedFingerprint(aFingerprint))
        return QStringLiteral("The server at %1 presents a certificate with another fingerprint (%2).  Check the "
                              "second line that quillary-server --print-secret printed on the server; if it is "
                              "the one you typed, another machine may be answering in the server's place: ask "
                              "the server's administrator before going on.")
            .arg(aHost, presented);
    TkvMUServerChannel channel;
    channel.PinnedFingerprint = aFingerprint;
    try {
        // The service listens one port above the database: 5433 for a database on 5432. An
        // EkvError from here becomes a reason to ask again, whereas one from fetching the
        // certificate above is not caught and ends the whole attempt.
        channel.Open(aHost, quint16(aPort + 1), aSecret);
    } catch (const EkvError& e) {
        return QStringLiteral("%1\r\rCheck the first line that quillary-server --print-secret printed on the "
                              "server: the access secret.")
            .arg(e.Message());
    }
    // The channel served the test alone; nothing of it is handed to the caller.
    channel.Close();
    return QString();
}

} // namespace

void kvEnsureServerAccess(const QString& aHost, quint16 aPort, const TkvAskServerAccess& aAsk)
{
    QByteArray secret = kvServerAccessSecret();
    QString fingerprint;
    try {
        fingerprint = kvServerFingerprint();
    } catch (const EkvError&) {
        // A damaged pin is asked for again.
    }
    QString warning;
    // With either line missing, the warning stays empty, so the first question carries none and
    // cancelling it reports a missing secret. With both present, a match returns without trying
    // the secret on the service.
    if (!secret.isEmpty() && !fingerprint.isEmpty()) {
        const QString presented = kvCertificateFingerprint(kvPresentedDatabaseCertificate(aHost, aPort));
        if (presented == kvNormalizedFingerprint(fingerprint))
            return;
        warning = QStringLiteral("The server at %1 presents another certificate than the one this station "
                                 "trusts (SHA-256 %2).  If its administrator gave the server a new certificate, "
                                 "enter the two lines that quillary-server --print-secret prints now; otherwise "
                                 "another machine may be answering in the server's place: cancel and ask the "
                                 "administrator.")
                      .arg(aHost, presented);
    }
    for (;;) {
        // An empty callback counts as a cancel. The callback edits both lines in place, so a
        // refused answer is what the next round shows.
        if (!aAsk || !aAsk(warning, secret, fingerprint))
            throw EkvError(warning.isEmpty()
                               ? QStringLiteral("This station holds no access secret for the multi-user server at "
                                                "%1.  Ask the server's administrator for the two lines that "
                                                "quillary-server --print-secret prints.")
                                     .arg(aHost)
                               : warning);
        // White space around a pasted secret, such as a line end, is dropped before it is tested
        // and stored.
        secret = secret.trimmed();
        warning = Refusal(aHost, aPort, secret, fingerprint);
        if (warning.isEmpty())
            break;
    }
    kvSetServerAccessSecret(secret);
    // Stored in normalized form, not as typed.
    kvSetServerFingerprint(kvNormalizedFingerprint(fingerprint));
}
