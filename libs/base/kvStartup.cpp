/*
 * Brings libraries up in order and takes them down in reverse, undoing a partial start before
 * passing the exception on.
 */
#include "kvStartup.h"

namespace {

void EndLibrary(const TkvLibrary& aLibrary)
{
    if (aLibrary.Finalize)
        aLibrary.Finalize();
}

} // namespace

void TkvLibraryStart::Initialize()
{
    if (fCount > 0) {
        ++fCount;
        return;
    }
    // Counts only the starts that returned, so a library whose own start threw is not finalized.
    std::size_t started = 0;
    try {
        for (; started < fBeneathCount; ++started)
            fBeneath[started].Initialize();
        if (fStart)
            fStart();
    } catch (...) {
        FinalizeBeneath(started);
        throw;
    }
    fCount = 1;
}

void TkvLibraryStart::Finalize()
{
    if (fCount == 0 || --fCount > 0)
        return;
    if (fStop)
        fStop();
    FinalizeBeneath(fBeneathCount);
}

void TkvLibraryStart::FinalizeBeneath(std::size_t aCount)
{
    while (aCount > 0)
        EndLibrary(fBeneath[--aCount]);
}

TkvStartup::TkvStartup(std::initializer_list<TkvLibrary> aLibraries)
{
    // Reserving first means push_back needs no new memory; otherwise it could throw after a
    // library had started but before it was recorded for shut-down.
    fStarted.reserve(aLibraries.size());
    try {
        for (const TkvLibrary& library : aLibraries) {
            library.Initialize();
            fStarted.push_back(library);
        }
    } catch (...) {
        while (!fStarted.empty()) {
            EndLibrary(fStarted.back());
            fStarted.pop_back();
        }
        throw;
    }
}

TkvStartup::~TkvStartup()
{
    while (!fStarted.empty()) {
        EndLibrary(fStarted.back());
        fStarted.pop_back();
    }
}
