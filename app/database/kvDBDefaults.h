#pragma once

// What a new database starts with: a few fixed records (the built-in labour
// rates, a transfer tape and a background paint) and then the list members
// of the file "defaults.xml" beside the program. The same reader imports a
// pricing plug-in's own default data; an export writes the open database's
// list members into such a file.
//
// The file is a sequence of objects in the persistence library's XML form,
// one after another, without an enclosing element. An import never changes
// an object that exists already: importing the same data twice adds
// nothing.

#include "kvTypes.h"

#include <QString>

class TBroker;

class TDefaults
{
public:
    // Stores the fixed records on the open database (or aBroker).
    void Execute(TBroker* aBroker = nullptr);
};

// The fixed records, then ImportDefaultsFile.
void LoadDefaultData(const TkvProgressCallback& aProgress);
// Imports "defaults.xml" of the program's folder (or aFolder); a missing
// or unreadable file imports nothing, silently.
void ImportDefaultsFile(const TkvProgressCallback& aProgress, const QString& aFolder = QString());
void ImportDefaultsFromString(const QString& aText, const TkvProgressCallback& aProgress);
// The objects of aText in order; one that cannot be read ends the import
// there (what was stored before stays). Returns the number added.
int ImportDefaultsFromStream(const QString& aText, const TkvProgressCallback& aProgress);
// Writes every stored list member of the open database (users and the
// shop information excepted) to aFileName; the bare name "defaults.xml"
// means the file beside the program.
void ExportDefaultsFile(const QString& aFileName);

// The file "defaults.xml" beside the program.
QString kvDefaultsFilePath();
