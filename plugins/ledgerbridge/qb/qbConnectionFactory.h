#pragma once

// Where the link gets its connection to the accounting program. The
// accounting program itself runs only on its own platform, so the link
// here reaches a simulated company: one in memory for the program's run,
// or one kept in a company file a shop names, where the customers and
// transactions it received are there again after a restart. Tests may put
// a connection of their own in its place. A connection to a real company
// file would be made here too.

#include <QString>

#include <functional>
#include <memory>

class IqbConnection;
class TqbSimulatedCompany;
class TqbSimulatedCompanyFile;

// The company name that stands for the simulated company in memory.
inline constexpr const char* qbSimulatedInMemory = "Simulated";

class TqbConnectionFactory
{
public:
    using TMaker = std::function<std::shared_ptr<IqbConnection>()>;

    // The connection to aCompany as this machine's setting names it: the
    // maker's when one is set; for "Simulated" (in any case) the simulated
    // company in memory, one for the program's run, with the sample
    // records; otherwise the simulated company kept in the file aCompany
    // names ("~/" is the home folder), made with the sample records when
    // there is none yet, one connection per file. Raises EqbError when
    // aCompany is empty.
    std::shared_ptr<IqbConnection> Connection(const QString& aCompany);

    // Puts another source of connections in place (tests: an in-memory
    // company); an empty maker restores the machine's company.
    void SetMaker(TMaker aMaker);
    // Lets go of the companies reached so far: the next connection starts
    // afresh (the in-memory company with the sample records again).
    void Reset();

    // The file aCompany names, as the factory reads it.
    static QString CompanyFilePath(const QString& aCompany);

private:
    TMaker fMaker;
    std::shared_ptr<TqbSimulatedCompany> fInMemory;
    std::shared_ptr<TqbSimulatedCompanyFile> fFile;
};

// The link's one factory.
TqbConnectionFactory& qbConnectionFactory();
