#pragma once

// The first generation's database: the folder of its Paradox tables. The
// folder is a per-machine setting (in place of the database engine's alias
// the first generation used); the first generation's own measurement flag
// "UseMM" and its "InvoiceTitle" are kept beside it, as the importer's
// window asks for them.

#include "fgTable.h"

#include <QString>

#include <memory>

class TFirstGenDatabase
{
public:
    // The folder named by the per-machine setting.
    TFirstGenDatabase();
    explicit TFirstGenDatabase(const QString& aFolder);

    const QString& Folder() const { return FFolder; }

    // Raises EFirstGenError with a message for the user when the folder is
    // not set or not there, or while the first generation has the data open
    // (its lock files are in the folder).
    void CheckAvailable() const;
    // The table aName ("TqTPMachine"), found whatever the letter case of its
    // file name; CheckAvailable first, then raises EFirstGenError when the
    // table cannot be opened.
    std::unique_ptr<TFirstGenTable> OpenTable(const QString& aName) const;
    // Handed to every table opened afterwards (TFirstGenTable::SetMemoCutHandler).
    void SetMemoCutHandler(TFirstGenMemoCutHandler aHandler) { FMemoCutHandler = std::move(aHandler); }
    // Whether the folder holds the table.
    bool HasTable(const QString& aName) const;

    // The per-machine setting of the folder.
    static QString DataFolderSetting();
    static void SetDataFolderSetting(const QString& aFolder);
    // The first generation's "UseMM" flag (False when absent).
    static bool UseMM();
    static void SetUseMM(bool aUseMM);
    // The title the first generation gave its invoices ("Invoice" when
    // absent).
    static QString InvoiceTitle();
    static void SetInvoiceTitle(const QString& aTitle);

    // The lock files by which the first generation's database engine shows
    // that the tables are open.
    static const QStringList& LockFileNames();

private:
    QString TableFile(const QString& aName) const;

    QString FFolder;
    TFirstGenMemoCutHandler FMemoCutHandler;
};
