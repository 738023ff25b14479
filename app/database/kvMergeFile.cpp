/*
 * Writes, reads and converts merge files: zip archives whose one wanted entry is an XML list of
 * objects to add, modify or delete. Writing goes from BuildXML to WriteArchive; reading goes from
 * ExtractUtf8, which limits what is unpacked, to ParseUtf8, which checks the text against the
 * schema and each item against the persistent model. The first mismatch raises EkvMergeFileError,
 * so a caller gets the whole list or none of it. ConvertOldMergeFile takes the older bare XML
 * form, reduces it to one item per object, sorts the items and ends in the same two writing steps.
 */
#include "kvMergeFile.h"

#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "kvXMLUtils.h"
#include "qldbBackupArchive.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>

#include <zip.h>


namespace {

const QString kNotValid = QStringLiteral("XML Merge File Not Valid: ");
const QString kBaseUpdateCount = QStringLiteral("BaseUpdateCount");

// Never returns, so the code after a failed check may rely on what was checked. As it throws, the
// scope guards of the caller still close archive and entry.
[[noreturn]] void Refuse(const QString& aReason)
{
    throw EkvMergeFileError(kNotValid + aReason);
}

// Can still give null when there is no live model; the callers test for that.
const TPersistentModel* ModelOr(const TPersistentModel* aModel)
{
    return aModel ? aModel : TPersistentModel::Live();
}

// The entry name a merge file carries: its own file name with ".xml".
QString EntryNameFor(const QString& aQLGFilePath)
{
    // Only the last suffix is cut: "shop.2.qlg" carries "shop.2.xml". Writing and reading both
    // derive the name from the archive's file name, so an archive renamed after writing is
    // searched for an entry it does not hold.
    return QFileInfo(aQLGFilePath).completeBaseName() + QStringLiteral(".xml");
}

// An entry name that would place a file anywhere but in the target folder
// itself.
bool IsPathName(const QString& aName)
{
    // The colon covers drive letters such as "C:". An empty name is refused too, which also
    // catches an entry whose name libzip cannot give.
    return aName.isEmpty() || aName.contains(QLatin1Char('/')) || aName.contains(QLatin1Char('\\'))
        || aName.contains(QLatin1Char(':')) || aName == QStringLiteral(".") || aName == QStringLiteral("..");
}

} // namespace

// These words are written into the file and read back by kvCheckoutOperationFromText, so the two
// functions must change together. A value outside the enumeration gives an empty string.
QString kvHumanizedCheckoutOperation(int aOperation)
{
    switch (aOperation) {
    case atAdd:
        return QStringLiteral("Add");
    case atModify:
        return QStringLiteral("Modify");
    case atDelete:
        return QStringLiteral("Delete");
    case atUnknownOp:
        return QStringLiteral("UnknownOp");
    default:
        return QString();
    }
}

// The comparison is exact: "add" in lower case already counts as atUnknownOp.
TkvCheckoutOperation kvCheckoutOperationFromText(const QString& aText)
{
    if (aText == QStringLiteral("Add"))
        return atAdd;
    if (aText == QStringLiteral("Modify"))
        return atModify;
    if (aText == QStringLiteral("Delete"))
        return atDelete;
    return atUnknownOp;
}

// Searches the object's text instead of parsing it: the first Number element with digits at its
// start wins, at whatever depth it stands. No match gives an empty string.
QString TkvCheckinRecord::ObjectNumberStr() const
{
    static const QRegularExpression number(QStringLiteral("<Number>([0-9]+)"));
    const auto match = number.match(ObjectStr);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Works like ObjectNumberStr and takes the text up to the next tag; an empty element does not
// match and gives an empty string.
QString TkvCheckinRecord::ObjectNameStr() const
{
    static const QRegularExpression name(QStringLiteral("<UniqueListName>([^<]+)"));
    const auto match = name.match(ObjectStr);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Puts the items out in the order given. A negative BaseUpdateCount means the count is not known,
// and then no attribute is written. An item with atUnknownOp gets no Object element, and ParseUtf8
// refuses such an item.
QString TkvMergeFile::BuildXML(const QList<TkvCheckinRecord>& aItems)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += kvXMLStartQuillaryEnvelope(dtCheckinMergeData) + QLatin1Char('\n');
    kvXMLAddStartTag(xml, QStringLiteral("MergeItems"));
    xml += QLatin1Char('\n');
    for (const TkvCheckinRecord& item : aItems) {
        kvXMLAddStartTag(xml, QStringLiteral("MergeItem"));
        xml += kvXMLMakeTag(QStringLiteral("Operation"), kvHumanizedCheckoutOperation(item.Operation));
        xml += kvXMLMakeTag(QStringLiteral("ClassName"), item.ClassName);
        xml += kvXMLMakeTag(QStringLiteral("Id"), item.ID);
        if (item.Operation == atModify && item.BaseUpdateCount >= 0) {
            // The element's open attributes carry what the shop needs to
            // notice its own changes; readers that do not know it skip it.
            QString object = kvXMLMakeCDATATag(QStringLiteral("Object"), item.ObjectStr);
            // Position 7 lies just behind the opening bracket and the six letters of "Object", so
            // a count of 5 adds BaseUpdateCount="5" inside the start tag. This holds only while
            // the element made above begins with exactly that name.
            object.insert(qsizetype(7), QStringLiteral(" %1=\"%2\"").arg(kBaseUpdateCount).arg(item.BaseUpdateCount));
            xml += object;
        } else if (item.Operation == atAdd || item.Operation == atModify) {
            xml += kvXMLMakeCDATATag(QStringLiteral("Object"), item.ObjectStr);
        } else if (item.Operation == atDelete && item.BaseUpdateCount >= 0) {
            // A delete carries no object, only the count.
            xml += QStringLiteral("<Object %1=\"%2\"/>").arg(kBaseUpdateCount).arg(item.BaseUpdateCount);
        }
        kvXMLAddEndTag(xml, QStringLiteral("MergeItem"));
        xml += QLatin1Char('\n');
    }
    kvXMLAddEndTag(xml, QStringLiteral("MergeItems"));
    xml += QLatin1Char('\n') + kvXMLEndQuillaryEnvelope(dtCheckinMergeData) + QLatin1Char('\n');
    return xml;
}

// Builds the archive under a temporary name and puts it in place only when it is complete, so a
// failure while zipping leaves an existing target untouched.
void TkvMergeFile::WriteArchive(const QString& aQLGFilePath, const QString& aXML)
{
    const QFileInfo target(aQLGFilePath);
    // "/jobs/a.qlg" is built as "/jobs/.a.qlg.part". Being in the same folder, it can be renamed
    // into place without copying between file systems.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    // Also runs after success, when the rename has already taken the temporary name away and
    // nothing is left to remove.
    auto removeTemp = qScopeGuard([&] { QFile::remove(temp); });

    // Must outlive zip_close: libzip keeps only a pointer to this buffer and reads it when the
    // archive is closed. The final 0 given to zip_source_buffer leaves the memory in our hands.
    const QByteArray data = aXML.toUtf8();
    const QByteArray tempName = QFile::encodeName(temp);
    int error = 0;
    zip_t* archive = zip_open(tempName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw EkvMergeFileError(QStringLiteral("The merge file cannot be written: %1").arg(ZipErrorText(error)));
    zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    const QByteArray entryName = EntryNameFor(aQLGFilePath).toUtf8();
    // A successful zip_file_add takes the source over; only after a failure must it be freed here.
    if (!source || zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        throw EkvMergeFileError(QStringLiteral("The merge file cannot be written: %1").arg(reason));
    }
    // The compressing and writing happen in this call, so a full disk shows up here. A failed
    // close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw EkvMergeFileError(QStringLiteral("The merge file cannot be written: %1").arg(reason));
    }
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(aQLGFilePath);
    if (!QFile::rename(temp, aQLGFilePath))
        throw EkvMergeFileError(QStringLiteral("The merge file cannot be written: %1").arg(aQLGFilePath));
}

QString TkvMergeFile::ExtractXML(const QString& aQLGFilePath, const TkvMergeFileLimits& aLimits)
{
    return QString::fromUtf8(ExtractUtf8(aQLGFilePath, aLimits));
}

// Gives the unpacked bytes of the entry named after the archive. Every entry's name is checked,
// although only one is read, so a single path name refuses the whole archive.
QByteArray TkvMergeFile::ExtractUtf8(const QString& aQLGFilePath, const TkvMergeFileLimits& aLimits)
{
    const QByteArray fileName = QFile::encodeName(aQLGFilePath);
    int error = 0;
    zip_t* archive = zip_open(fileName.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        Refuse(QStringLiteral("the file is not a readable zip archive (%1).").arg(ZipErrorText(error)));
    // Discard closes the archive without writing anything back, which suits a file opened for
    // reading.
    auto closeArchive = qScopeGuard([&] { zip_discard(archive); });

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > aLimits.MaxEntries)
        Refuse(QStringLiteral("the archive holds %1 entries, more than %2.").arg(count).arg(aLimits.MaxEntries));

    const QString wanted = EntryNameFor(aQLGFilePath);
    zip_int64_t found = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (IsPathName(name))
            Refuse(QStringLiteral("the archive holds the entry \"%1\", which names a path.").arg(name));
        // The comparison is exact, upper and lower case included.
        if (name == wanted)
            found = i;
    }
    if (found < 0)
        Refuse(QStringLiteral("the archive holds no entry named \"%1\".").arg(wanted));

    zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(found), 0);
    if (!entry)
        Refuse(QStringLiteral("the entry \"%1\" cannot be read (%2).").arg(wanted, QString::fromUtf8(zip_strerror(archive))));
    // Declared after closeArchive and therefore run before it: the entry is closed while its
    // archive is still open.
    auto closeEntry = qScopeGuard([&] { zip_fclose(entry); });

    // The sizes in the archive's directory are not trusted: what counts is
    // what actually unpacks.
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(entry, buffer, sizeof buffer);
        if (read < 0)
            Refuse(QStringLiteral("the entry \"%1\" is damaged (%2).").arg(wanted, QString::fromUtf8(zip_file_strerror(entry))));
        if (read == 0)
            break;
        // Tested before appending, so data never grows past the limit. With a limit of 100000,
        // chunks of 65536 and 34464 bytes pass exactly, and one byte more is refused.
        if (data.size() + read > aLimits.MaxUncompressedSize)
            Refuse(QStringLiteral("the entry \"%1\" unpacks to more than %2 bytes.").arg(wanted).arg(aLimits.MaxUncompressedSize));
        data.append(buffer, qsizetype(read));
    }
    return data;
}

namespace {

// What one object's XML says of itself: its element's name and the text of
// its first Id child; empty when it is not one well-formed element.
struct TObjectHead
{
    bool WellFormed = false;
    QString ClassName;
    QString Id;
};

// Reads on to the end of the text even after the Id is found, because an error further down, such
// as a missing end tag or a second root, also makes the object not well-formed.
TObjectHead ReadObjectHead(const QString& aXML)
{
    TObjectHead head;
    QXmlStreamReader r(aXML);
    bool haveId = false;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 1) {
                head.ClassName = r.qualifiedName().toString();
            } else if (depth == 2 && !haveId && r.qualifiedName() == QLatin1String("Id")) {
                haveId = true;
                head.Id = r.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth; // the reader stands on the Id's end
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    head.WellFormed = !r.hasError() && !head.ClassName.isEmpty();
    return head;
}

// The text of the element the reader stands on, with the text of every
// element inside it.
QString ElementText(QXmlStreamReader& r)
{
    return r.readElementText(QXmlStreamReader::IncludeChildElements);
}

} // namespace

QList<TkvCheckinRecord> TkvMergeFile::ParseXML(const QString& aXML, const TPersistentModel* aModel)
{
    return ParseUtf8(aXML.toUtf8(), aModel);
}

// Checks from the outside in: no document type, then the schema, then each item against the model
// and its own object. Items keep the order of the file.
QList<TkvCheckinRecord> TkvMergeFile::ParseUtf8(const QByteArray& aXML, const TPersistentModel* aModel)
{
    // Entities and DTDs have no place in a merge file; refusing them keeps
    // entity expansion out of every parser that reads it. (UTF-8 read as
    // Latin-1 finds every ASCII text where it is.)
    const QLatin1StringView bytes(aXML.constData(), aXML.size());
    // This is a plain text search over the whole file, so it also covers the objects inside their
    // CDATA sections, which ReadObjectHead later parses as XML of their own.
    if (bytes.contains(QLatin1StringView("<!DOCTYPE"), Qt::CaseInsensitive)
        || bytes.contains(QLatin1StringView("<!ENTITY"), Qt::CaseInsensitive))
        Refuse(QStringLiteral("the file holds a document type declaration."));

    const QString reason = kvSchemaValidationError(aXML);
    if (!reason.isEmpty())
        Refuse(reason);

    // The schema holds: one pass over the text reads the items, without
    // a document in memory.
    const TPersistentModel* model = ModelOr(aModel);
    QList<TkvCheckinRecord> items;
    QXmlStreamReader r(aXML);
    if (!r.readNextStartElement())
        Refuse(QStringLiteral("the file holds no envelope."));
    bool dataRead = false;
    // Each of these nested loops walks the children of one element and ends at its end tag. That
    // works only if every branch leaves the reader at the end of the child it met, by
    // skipCurrentElement, by ElementText or by an inner loop.
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Data") || dataRead) {
            r.skipCurrentElement();
            continue;
        }
        dataRead = true;
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("MergeItems")) {
                r.skipCurrentElement();
                continue;
            }
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("MergeItem")) {
                    r.skipCurrentElement();
                    continue;
                }
                TkvCheckinRecord item;
                // Counts from 1 for the messages. It matches the item's place in the file because
                // each item read is either appended or refused.
                const qint32 number = qint32(items.size()) + 1;
                // The first child of each name counts; a repeated one is skipped.
                bool haveOperation = false, haveClass = false, haveId = false, haveObject = false;
                QString updateCountText;
                bool haveUpdateCount = false;
                while (r.readNextStartElement()) {
                    const QStringView name = r.name();
                    if (name == QLatin1String("Operation") && !haveOperation) {
                        haveOperation = true;
                        item.Operation = kvCheckoutOperationFromText(ElementText(r));
                    } else if (name == QLatin1String("ClassName") && !haveClass) {
                        haveClass = true;
                        item.ClassName = ElementText(r);
                    } else if (name == QLatin1String("Id") && !haveId) {
                        haveId = true;
                        item.ID = ElementText(r);
                    } else if (name == QLatin1String("Object") && !haveObject) {
                        haveObject = true;
                        // The attributes must be taken before ElementText moves the reader past
                        // the start tag. Noting their presence separately tells a missing count,
                        // which is allowed, from an empty one, which is refused below.
                        const QXmlStreamAttributes attributes = r.attributes();
                        haveUpdateCount = attributes.hasAttribute(kBaseUpdateCount);
                        updateCountText = attributes.value(kBaseUpdateCount).toString();
                        item.ObjectStr = ElementText(r);
                    } else {
                        r.skipCurrentElement();
                    }
                }

                // Without any model no class can be found, so the first item is refused.
                const TClassMetadata* objectClass = model ? model->FindClass(item.ClassName) : nullptr;
                if (!objectClass || objectClass->Storage() != TClassStorage::Stored)
                    Refuse(QStringLiteral("item %1 names the class \"%2\", which is not a stored class of this system.")
                               .arg(number)
                               .arg(item.ClassName));

                // A count on an added item is ignored. For the other two, "12" is taken, while
                // "-1", an empty text or a number too large for an int is refused.
                if ((item.Operation == atModify || item.Operation == atDelete) && haveUpdateCount) {
                    bool ok = false;
                    item.BaseUpdateCount = updateCountText.toInt(&ok);
                    if (!ok || item.BaseUpdateCount < 0)
                        Refuse(QStringLiteral("item %1 carries the update count \"%2\".").arg(number).arg(updateCountText));
                }
                // Anything but a delete must bring an object whose root element and Id repeat the
                // item's ClassName and Id; otherwise an item could announce one object and carry
                // another.
                if (item.Operation != atDelete) {
                    if (!haveObject)
                        Refuse(QStringLiteral("item %1 (%2) carries no object.").arg(number).arg(kvHumanizedCheckoutOperation(item.Operation)));
                    const TObjectHead head = ReadObjectHead(item.ObjectStr);
                    if (!head.WellFormed)
                        Refuse(QStringLiteral("the object of item %1 is not well-formed XML.").arg(number));
                    if (head.ClassName != item.ClassName)
                        Refuse(QStringLiteral("the object of item %1 is a \"%2\", not a \"%3\".")
                                   .arg(number)
                                   .arg(head.ClassName, item.ClassName));
                    if (head.Id != item.ID)
                        Refuse(QStringLiteral("the object of item %1 does not carry the Id %2.").arg(number).arg(item.ID));
                } else {
                    // A delete's Object element serves only for its count, so any text in it is
                    // dropped.
                    item.ObjectStr.clear();
                }
                items.append(item);
            }
        }
    }
    // The loops above end in the same way at a read error as at the end of an element, so without
    // this test a broken text could pass for a shorter list.
    if (r.hasError())
        Refuse(r.errorString());
    return items;
}

QList<TkvCheckinRecord> TkvMergeFile::Read(const QString& aQLGFilePath, const TPersistentModel* aModel,
                                           const TkvMergeFileLimits& aLimits)
{
    return ParseUtf8(ExtractUtf8(aQLGFilePath, aLimits), aModel);
}

// The first test that fits decides. ConvertOldMergeFile writes the groups from 0 upwards; a class
// the model does not know falls into the last one.
qint32 TkvMergeFile::ClassGroup(const QString& aClassName, const TPersistentModel* aModel)
{
    const TPersistentModel* model = ModelOr(aModel);
    const TClassMetadata* metadata = model ? model->FindClass(aClassName) : nullptr;
    if (metadata) {
        if (metadata->IsA(QStringLiteral("TQLboContact")))
            return 0;
        if (metadata->IsA(QStringLiteral("TQLboListMember")))
            return 1;
        if (metadata->IsA(QStringLiteral("TQLboBaseDoc")))
            return 2;
    }
    return 3;
}

// Replaces the output file with the net effect of the old one. Problems with the input, from an
// unreadable file to a missing object, all raise the same message.
void TkvMergeFile::ConvertOldMergeFile(const QString& aInputXMLFileName, const QString& aOutputQLGFileName,
                                       const TPersistentModel* aModel)
{
    const QString notValid = QStringLiteral("XML file is not a valid Quillary Merge File.");
    QFile input(aInputXMLFileName);
    if (!input.open(QIODevice::ReadOnly))
        throw EkvMergeFileError(notValid);
    const QString text = QString::fromUtf8(input.readAll());
    if (text.contains(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive))
        throw EkvMergeFileError(notValid);
    QString reason;
    const QDomDocument document = kvValidateXMLAgainstSchema(text, reason, QString::fromLatin1(kvOldMergeFileSchemaName));
    if (!reason.isEmpty())
        throw EkvMergeFileError(notValid);

    struct TOldItem
    {
        TkvCheckoutOperation Operation;
        QString OperationText;
        QString ClassName;
        QString Key;
        QDomElement Object; // the object's own element; null for Delete
    };
    // QHash keeps no order, so this list remembers in which order the Ids first appeared, and the
    // output follows it within each group and operation.
    QStringList keys;
    QHash<QString, QList<TOldItem>> byKey;
    for (QDomElement element = document.documentElement().firstChildElement(QStringLiteral("MergeItem"));
         !element.isNull(); element = element.nextSiblingElement(QStringLiteral("MergeItem"))) {
        TOldItem item;
        item.OperationText = element.firstChildElement(QStringLiteral("Operation")).text();
        item.Operation = kvCheckoutOperationFromText(item.OperationText);
        // An old delete names its class and Id in elements of its own, the latter spelled "ID";
        // the other operations take both from the object they carry.
        if (item.Operation == atDelete) {
            item.ClassName = element.firstChildElement(QStringLiteral("ClassName")).text();
            item.Key = element.firstChildElement(QStringLiteral("ID")).text();
        } else {
            item.Object = element.firstChildElement(QStringLiteral("Object")).firstChildElement();
            if (item.Object.isNull())
                throw EkvMergeFileError(notValid);
            item.ClassName = item.Object.tagName();
            item.Key = item.Object.firstChildElement(QStringLiteral("Id")).text();
        }
        // Has to come before the append below, since the index operator creates the missing entry
        // and every Id would then look known.
        if (!byKey.contains(item.Key))
            keys.append(item.Key);
        byKey[item.Key].append(item);
    }

    // One net item per object.
    QList<TOldItem> net;
    for (const QString& key : std::as_const(keys)) {
        // These point into the list held by byKey, which is not changed any more while they are in
        // use.
        const TOldItem* lastAdd = nullptr;
        const TOldItem* lastModify = nullptr;
        const TOldItem* lastDelete = nullptr;
        for (const TOldItem& item : byKey[key]) {
            if (item.Operation == atAdd)
                lastAdd = &item;
            else if (item.Operation == atModify)
                lastModify = &item;
            else if (item.Operation == atDelete)
                lastDelete = &item;
        }
        // An object both added and deleted within the file leaves no item at all; one that was
        // modified and deleted leaves just the delete.
        if (lastDelete) {
            if (!lastAdd)
                net.append(*lastDelete);
        } else if (lastAdd && lastModify) {
            // An object added and then modified is still new to the receiver, so it goes out as an
            // Add carrying the state of its last Modify.
            TOldItem item = *lastModify;
            item.Operation = atAdd;
            item.OperationText = QStringLiteral("Add");
            net.append(item);
        } else if (lastModify) {
            net.append(*lastModify);
        } else if (lastAdd) {
            net.append(*lastAdd);
        }
    }

    // Compared against the class name in upper case, so a name added here must be in upper case as
    // well. Only these exact classes are left out, not classes derived from them.
    static const QSet<QString> verboten = {QStringLiteral("TQLBONOTE"), QStringLiteral("TQLBOFILEATTACHMENT"),
                                           QStringLiteral("TQLBOPROOFIMAGE"), QStringLiteral("TQLBOLINEITEM")};
    QList<TkvCheckinRecord> records;
    // Sorts by group, then by operation, so every contact item, deletes included, comes before the
    // first list member item. The bound 4 matches the results 0 to 3 of ClassGroup; a further
    // group would be lost without raising it.
    for (qint32 group = 0; group < 4; ++group) {
        for (const TkvCheckoutOperation operation : {atAdd, atModify, atDelete}) {
            for (const TOldItem& item : std::as_const(net)) {
                if (item.Operation != operation || ClassGroup(item.ClassName, aModel) != group
                    || verboten.contains(item.ClassName.toUpper()))
                    continue;
                TkvCheckinRecord record;
                record.Operation = item.Operation;
                record.ClassName = item.ClassName;
                record.ID = item.Key;
                if (!item.Object.isNull()) {
                    QString objectText;
                    QTextStream stream(&objectText);
                    // An indent of -1 adds no line breaks or spaces, so the object's text is not
                    // padded.
                    item.Object.save(stream, -1);
                    record.ObjectStr = objectText;
                }
                records.append(record);
            }
        }
    }
    // Written even when nothing is left, for instance when every object was added and deleted
    // again; the file then holds an empty list.
    WriteArchive(aOutputQLGFileName, BuildXML(records));
}
