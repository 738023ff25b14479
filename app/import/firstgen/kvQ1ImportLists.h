#pragma once

// The lists the first-generation import fills that a plug-in library
// normally registers: when one is missing (its library is not loaded), the
// import registers it itself with these captions, so that its members can
// still be stored and found by name.

#include <QString>

class TkvCachedList;

// The list of that name, registered first when it is missing and the import
// knows it; null for an unknown name that is not registered.
TkvCachedList* kvQ1EnsureList(const QString& aListName);
