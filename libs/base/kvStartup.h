#pragma once

// One start-up for the program, the server, the tools, the benchmarks and
// every test program.
//
// Each library has one start-up and one shut-down (QuillbaseInitialize /
// QuillbaseFinalize, QuillaryDatabaseInitialize / ...), and its header names
// the pair as a TkvLibrary (QuillbaseLibrary, QuillaryDatabaseLibrary, ...).
// A library's start first starts the libraries it stands on, in the order
// its TkvLibraryStart lists them (the layers of scripts/check-layers), then
// makes its own singletons; a second start only counts. The last matching
// shut-down ends its own singletons, then the libraries beneath in reverse.
// So the dependency order is written once, beside each library, and a lower
// library never names a higher one.
//
// A caller starts only the layers it uses, through one TkvStartup kept for
// as long as it needs them:
//     TkvStartup startup{QuillaryShellLibrary, QuillaryEditLibrary};
// and whatever those stand on comes up first and goes down last.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

// A library's start-up and shut-down. Finalize may be null: the library
// holds nothing to end.
struct TkvLibrary
{
    void (*Initialize)() = nullptr;
    void (*Finalize)() = nullptr;
};

// The counted start of one library over the libraries it stands on; each
// library keeps one (constinit, so that nothing runs before main) and its
// Initialize and Finalize call this one's.
class TkvLibraryStart
{
public:
    static constexpr std::size_t MaxBeneath = 6;

    constexpr TkvLibraryStart(std::initializer_list<TkvLibrary> aBeneath, void (*aStart)(), void (*aStop)())
        : fStart(aStart)
        , fStop(aStop)
    {
        for (const TkvLibrary& library : aBeneath)
            fBeneath[fBeneathCount++] = library; // past MaxBeneath does not compile
    }

    // The first start starts the libraries beneath in order, then runs the
    // library's own start; one that fails undoes what it had started and
    // leaves the library stopped. Later starts only count.
    void Initialize();
    // A shut-down without a start does nothing; the one that matches the
    // first start runs the library's own stop, then ends the libraries
    // beneath in reverse order.
    void Finalize();
    bool IsInitialized() const { return fCount > 0; }

private:
    void FinalizeBeneath(std::size_t aCount);

    std::array<TkvLibrary, MaxBeneath> fBeneath{};
    std::size_t fBeneathCount = 0;
    void (*fStart)() = nullptr;
    void (*fStop)() = nullptr;
    int fCount = 0;
};

// Starts the given libraries in the given order for its lifetime and ends
// them in reverse when it goes.
class TkvStartup
{
public:
    TkvStartup(std::initializer_list<TkvLibrary> aLibraries);
    ~TkvStartup();
    TkvStartup(const TkvStartup&) = delete;
    TkvStartup& operator=(const TkvStartup&) = delete;

private:
    std::vector<TkvLibrary> fStarted;
};
