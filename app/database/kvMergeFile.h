#pragma once

// Merge files: the changes made in a checked-out copy, carried back to the
// shop. A merge file (".qlg") is a zip holding one entry, named like the
// merge file with the extension ".xml": UTF-8 XML in the data envelope, one
// MergeItem per changed object (operation, class name, Id and, for Add and
// Modify, the object's own XML in a CDATA section).
//
// A merge file comes from outside, so reading it checks everything before
// any item is handed on: the archive's entry count, names and uncompressed
// size, the XML against the built-in schema, and every item's class and Id.
// Merge files of the earlier layout (a plain ".xml" with root
// QuillaryMergeFile) are converted into the current one first.

#include "kvError.h"

#include <QList>
#include <QString>

class TPersistentModel;

// The net change of one object since the trail was last cleared.
enum TkvCheckoutOperation : int {
    atAdd = 0,
    atModify = 1,
    atDelete = 2,
    atUnknownOp = 3,
};

// "Add", "Modify", "Delete" or "UnknownOp"; empty for any other value.
QString kvHumanizedCheckoutOperation(int aOperation);
// The operation a merge item's text names exactly; atUnknownOp otherwise.
TkvCheckoutOperation kvCheckoutOperationFromText(const QString& aText);

// A merge file refused before anything was applied.
class EkvMergeFileError : public EkvError
{
public:
    using EkvError::EkvError;
};

// One merge item.
struct TkvCheckinRecord
{
    TkvCheckoutOperation Operation = atUnknownOp;
    QString ClassName;
    QString ID;
    // The object's XML; empty for Delete.
    QString ObjectStr;
    // For Modify and Delete: the update count the object had when the data
    // was checked out, so that the shop can tell whether it changed the
    // object since; -1 when the merge file does not say (files of earlier
    // versions). A Delete carries it as the one attribute of an empty
    // Object element.
    qint32 BaseUpdateCount = -1;

    // The digits of the object's first <Number>, empty when none.
    QString ObjectNumberStr() const;
    // The text of the object's first <UniqueListName>, empty when none.
    QString ObjectNameStr() const;
};

// What a merge file may unpack to; beyond it the file is refused.
struct TkvMergeFileLimits
{
    qint64 MaxUncompressedSize = qint64(512) * 1024 * 1024;
    qint32 MaxEntries = 16;
};

class TkvMergeFile
{
public:
    // The merge XML of the items, in their order, as UTF-8 text with its
    // declaration.
    static QString BuildXML(const QList<TkvCheckinRecord>& aItems);

    // Writes aXML as the one entry of the zip aQLGFilePath (replaced when it
    // exists; written beside it first and renamed, so that a failed write
    // leaves no half file).
    static void WriteArchive(const QString& aQLGFilePath, const QString& aXML);

    // The XML of the entry named after the merge file; raises
    // EkvMergeFileError "XML Merge File Not Valid: " + the reason for an
    // archive that cannot be read, holds too many entries, entries with
    // paths, more than the size limit, or no entry of that name.
    static QString ExtractXML(const QString& aQLGFilePath, const TkvMergeFileLimits& aLimits = {});

    // The items of a merge XML, validated: the schema, a well-formed object
    // of the item's class and Id for Add and Modify, classes the model
    // (aModel, else the live model) knows. Raises EkvMergeFileError
    // "XML Merge File Not Valid: " + the reason.
    static QList<TkvCheckinRecord> ParseXML(const QString& aXML, const TPersistentModel* aModel = nullptr);

    // ExtractXML and ParseXML on the entry's bytes as they are.
    static QByteArray ExtractUtf8(const QString& aQLGFilePath, const TkvMergeFileLimits& aLimits = {});
    static QList<TkvCheckinRecord> ParseUtf8(const QByteArray& aXML, const TPersistentModel* aModel = nullptr);

    // ExtractXML then ParseXML.
    static QList<TkvCheckinRecord> Read(const QString& aQLGFilePath, const TPersistentModel* aModel = nullptr,
                                        const TkvMergeFileLimits& aLimits = {});

    // Converts a merge file of the earlier layout into aOutputQLGFileName.
    // Per object only its net change is kept (Add then Delete: nothing; Add
    // then Modify: an Add of the later object); notes, file attachments,
    // proof images and line items travel inside their owners and are
    // dropped as items. Raises EkvMergeFileError "XML file is not a valid
    // Quillary Merge File." for a file that does not match its schema;
    // nothing is written then.
    static void ConvertOldMergeFile(const QString& aInputXMLFileName, const QString& aOutputQLGFileName,
                                    const TPersistentModel* aModel = nullptr);

    // The order in which items are applied: contacts, then list members,
    // then documents, then any other class; within a group Add, then
    // Modify, then Delete. The group of aClassName, 0 to 3.
    static qint32 ClassGroup(const QString& aClassName, const TPersistentModel* aModel = nullptr);
};
