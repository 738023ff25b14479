#pragma once

// A throwaway quillary-server for tests, benchmarks and the gallery: its
// data in a new folder below /tmp (the cluster's user must be able to reach
// it when the tests run as root), listening on loopback only, on ports the
// server chose free when it bound them. The destructor leaves no server or
// cluster behind, whatever happened, and stops no process but its own.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TTestServer
{
public:
    TTestServer();
    ~TTestServer();

    // Options given to the program beside the test's own.
    QStringList ExtraArguments;
    // What starts the server in place of this build's quillary-server: a
    // program and its first arguments (an installed copy, a wrapper); the
    // test's options follow them.
    QStringList Command;

    // Starts the program and waits until it is ready, at most aTimeoutMS;
    // false with the reason. A second start (after Terminate) takes the
    // ports of the first.
    bool Start(QString& aError, int aTimeoutMS = 300000);
    // Sends the signal and waits for the program to end; its exit code, or
    // -1 when it did not end in time.
    int Terminate(int aSignal);
    bool Running() const { return fProcess.state() != QProcess::NotRunning; }
    // The program's process id (to stop and continue it), 0 when not running.
    qint64 ProcessId() const { return fProcess.processId(); }
    // Everything the program has written so far.
    QString Output()
    {
        ReadOutput();
        return fOutput;
    }

    // What a failing test shows of the server: its output and the last
    // lines of its PostgreSQL log.
    QString Report();

    QString DataFolder() const;
    QString Name() const { return fName; }
    // "name@127.0.0.1:port", as discovery reports the server.
    QString ServerPath() const;
    quint16 DatabasePort() const { return fDatabasePort; }
    quint16 ServicePort() const { return fServicePort; }
    quint16 DiscoveryPort() const { return fDiscoveryPort; }
    QByteArray Secret() const { return fSecret; }
    // The SHA-256 fingerprint of the server's certificate, as
    // --print-secret gives it.
    QString Fingerprint() const { return fFingerprint; }

    // A station in a process of its own (quillary-test-station with aRole),
    // given the server's path, secret and fingerprint, with settings of its
    // own.
    // aPath: another way to the server than ServerPath().
    std::unique_ptr<QProcess> StartStation(const QString& aRole, const QString& aPath = QString()) const;
    // The station's next line that starts with aPrefix (or says ERROR);
    // empty on time-out or when the station ended.
    static QString WaitForLine(QProcess& aStation, const QString& aPrefix, int aTimeoutMS = 60000);

    // Whether PostgreSQL and initdb are there; the tests skip without them
    // unless CI=true.
    static bool PostgresInstalled();

private:
    void ReadOutput();

    QTemporaryDir fFolder;
    QProcess fProcess;
    QString fOutput;
    QString fName;
    quint16 fDatabasePort = 0;
    quint16 fServicePort = 0;
    quint16 fDiscoveryPort = 0;
    QByteArray fSecret;
    QString fFingerprint;
};
