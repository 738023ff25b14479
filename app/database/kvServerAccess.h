#pragma once

// What a station needs before it reaches a multi-user server: the shop's
// access secret and the SHA-256 fingerprint of the server's certificate,
// the two lines `quillary-server --print-secret` prints on the server.

#include <QByteArray>
#include <QString>

#include <functional>

// Asks the user for the two lines; aWarning says why when it is not the
// first time (a changed certificate, a line that did not pass). aSecret and
// aFingerprint come filled with what was given last. False: cancelled.
using TkvAskServerAccess =
    std::function<bool(const QString& aWarning, QByteArray& aSecret, QString& aFingerprint)>;

// Makes sure the station may reach the server at aHost (its database on
// aPort, its service on the next port). With both lines kept and the
// certificate the database presents the pinned one, nothing is asked.
// Otherwise aAsk is asked (with a warning when the certificate changed)
// until two lines pass: the fingerprint must be that of the certificate the
// database presents, checked before anything is sent, and the service must
// accept the secret and prove that it holds it too. Only then are both kept
// in the station's secret store. Raises EkvError when the server cannot be
// reached or the user cancels.
void kvEnsureServerAccess(const QString& aHost, quint16 aPort, const TkvAskServerAccess& aAsk);
