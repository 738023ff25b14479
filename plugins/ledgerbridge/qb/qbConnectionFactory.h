#pragma once

// Where the link gets its connection to the accounting program. The
// accounting program itself runs only on its own platform, so the link
// here talks to a simulated company kept in a file of the data folder,
// where a shop can try it; tests put a connection of their own in its
// place (an in-memory simulated company). A connection to a real company
// file would be made here too.

#include <QString>

#include <functional>
#include <memory>

class IqbConnection;

// The file of the simulated company within the data folder.
inline constexpr const char* qbSimulatedCompanyFileName = "ledgerbridge-simulated-company.xml";

class TqbConnectionFactory
{
public:
    using TMaker = std::function<std::shared_ptr<IqbConnection>()>;

    // The connection the link's windows use: the one set by SetMaker, else
    // the simulated company in the data folder (one instance per folder,
    // shared by every window). Raises EqbError when no data folder is set.
    std::shared_ptr<IqbConnection> Connection();

    // The folder the simulated company's file lives in (the program's data
    // folder), set by the plug-in when it starts.
    void SetDataFolder(const QString& aFolder);
    QString SimulatedCompanyPath() const;

    // Puts another source of connections in place (tests: an in-memory
    // company); an empty maker restores the simulated company's file.
    void SetMaker(TMaker aMaker);

private:
    QString fDataFolder;
    TMaker fMaker;
    std::shared_ptr<IqbConnection> fFileConnection;
};

// The link's one factory.
TqbConnectionFactory& qbConnectionFactory();
