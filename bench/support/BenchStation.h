#pragma once

// A station of the shop in a benchmark program: the database module that
// the windows and the sessions use (DM_DB and kvgDatabase), with its shop
// folder below the run's folder, and the shop's throwaway server when the
// benchmark measures one too.

#include <QString>

#include <memory>

class TBenchRun;
class TDM_DB;
class TTestServer;

class TBenchStation
{
public:
    explicit TBenchStation(const TBenchRun& aRun);
    ~TBenchStation();
    TBenchStation(const TBenchStation&) = delete;
    TBenchStation& operator=(const TBenchStation&) = delete;

    TDM_DB* DB() const { return fDB; }
    // The data folder of the station's own database.
    const QString& Shop() const { return fShop; }
    // Starts the shop's throwaway server (the program beside this one in
    // the build, unless QUILLARY_BIN_DIR names another folder) and gives the
    // station its secret and its fingerprint. Returns the server path, or
    // nothing with aError saying why there is no server.
    QString StartServer(QString& aError);
    // Disconnects the module and lets it and the server go: before the
    // libraries finalise.
    void Close();

private:
    TDM_DB* fDB = nullptr;
    QString fShop;
    std::unique_ptr<TTestServer> fServer;
};
