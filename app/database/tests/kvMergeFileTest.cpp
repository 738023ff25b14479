// Merge files: written and read back, refused whole when hostile, and the
// earlier layout converted into the current one.
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "kvMergeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// A zip of the given entries, written as they are.
void WriteZip(const QString& aPath, const std::vector<std::pair<QByteArray, QByteArray>>& aEntries)
{
    // Starts from nothing, so no entries of an earlier archive at the same path remain.
    QFile::remove(aPath);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(aPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : aEntries) {
        // The final 0 means that libzip does not take over the buffer. It reads the data when the
        // archive is closed, so the entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        // zip_file_add returns the index of the new entry, or a negative number on failure. On
        // success the archive owns the source. The name is stored as given, path parts included,
        // which the cases with bad names rely on.
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk here, so a failure to write shows up at this call.
    ASSERT_EQ(zip_close(archive), 0);
}

// Builds a record around a customer that is not stored. With aId pointing to a non-empty Id the
// customer takes that Id, which lets several records speak of the same object. With an empty one
// the new Id is handed back.
TkvCheckinRecord CustomerItem(TkvCheckoutOperation aOperation, const QString& aName, QString* aId = nullptr)
{
    auto customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    customer->SetValue(QStringLiteral("Name"), aName);
    customer->SetValue(QStringLiteral("UniqueListName"), aName);
    if (aId && !aId->isEmpty())
        customer->SetId(*aId);
    if (aId)
        *aId = customer->Id();
    TkvCheckinRecord item;
    item.Operation = aOperation;
    item.ClassName = QStringLiteral("TQLboCustomer");
    item.ID = customer->Id();
    // A delete needs only class and Id, so its object text stays empty.
    if (aOperation != atDelete)
        item.ObjectStr = TPersistentXML::ObjectToXML(customer.Get());
    return item;
}

class MergeFileTest : public ::testing::Test
{
protected:
    QString File(const QString& aName) const { return fDir.filePath(aName); }
    // A new directory for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir fDir;
};

TEST_F(MergeFileTest, ItemsSurviveTheRoundTrip)
{
    // The name closes a CDATA section and is not ASCII: both must survive.
    const QString awkward = QStringLiteral("Caf\u00e9 ]]> <Signs> & \"Co\" \u2603");
    // A delete may say which version it removes, or (files of earlier
    // versions) not.
    QList<TkvCheckinRecord> items = {CustomerItem(atAdd, awkward), CustomerItem(atModify, QStringLiteral("Ann")),
                                     CustomerItem(atDelete, QStringLiteral("Gone")),
                                     CustomerItem(atDelete, QStringLiteral("Gone, counted"))};
    // The other two items keep the default count, so the round trip covers records with and
    // without one, for changes as well as deletes.
    items[1].BaseUpdateCount = 7;
    items[3].BaseUpdateCount = 4;
    const QString path = File(QStringLiteral("road trip.qlg"));
    TkvMergeFile::WriteArchive(path, TkvMergeFile::BuildXML(items));

    const QList<TkvCheckinRecord> read = TkvMergeFile::Read(path);
    // Stops on a wrong count, as the loop below indexes four items.
    ASSERT_EQ(read.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read[i].Operation, items[i].Operation) << i;
        EXPECT_EQ(read[i].ClassName, items[i].ClassName) << i;
        EXPECT_EQ(read[i].ID, items[i].ID) << i;
        EXPECT_EQ(read[i].ObjectStr, items[i].ObjectStr) << i;
        EXPECT_EQ(read[i].BaseUpdateCount, items[i].BaseUpdateCount) << i;
    }
    EXPECT_TRUE(read[2].ObjectStr.isEmpty());
    EXPECT_TRUE(read[3].ObjectStr.isEmpty());
    // ObjectNameStr gives the name as it stands in the XML, with its escapes. Reading the text
    // into an object, as done next, gives back the original characters.
    EXPECT_TRUE(read[0].ObjectNameStr().startsWith(QStringLiteral("Caf\u00e9 ]]&gt; &lt;Signs&gt; &amp; ")));
    auto object = TPersistentXML::ObjectFromXML(read[0].ObjectStr);
    EXPECT_EQ(object->Value(QStringLiteral("Name")).toString(), awkward);

    // One entry, named after the file, readable as UTF-8 XML.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    // The entry takes the archive's base name with the extension xml, blank included. Read depends
    // on this, as the case of the renamed file further down shows.
    EXPECT_STREQ(zip_get_name(archive, 0, 0), "road trip.xml");
    // Closes the archive without writing anything back.
    zip_discard(archive);

    // Written again over the old file: replaced, and no leftovers beside it.
    TkvMergeFile::WriteArchive(path, TkvMergeFile::BuildXML(items.mid(3)));
    EXPECT_EQ(TkvMergeFile::Read(path).size(), 1);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(MergeFileTest, NumbersAndNamesOfTheObjectText)
{
    TkvCheckinRecord item;
    item.ObjectStr = QStringLiteral("<TQLboEstimate><Id>x</Id><Number>00412</Number><Number>7</Number></TQLboEstimate>");
    // The first Number counts, and it stays text, so its leading zeros are kept.
    EXPECT_EQ(item.ObjectNumberStr(), QStringLiteral("00412"));
    EXPECT_TRUE(item.ObjectNameStr().isEmpty());
    item.ObjectStr = QStringLiteral("<X><Number>A12</Number><UniqueListName>Acme</UniqueListName></X>");
    // A number with a letter in it is not reported at all, rather than cut down to its digits.
    EXPECT_TRUE(item.ObjectNumberStr().isEmpty());
    EXPECT_EQ(item.ObjectNameStr(), QStringLiteral("Acme"));
    EXPECT_EQ(kvHumanizedCheckoutOperation(atUnknownOp), QStringLiteral("UnknownOp"));
    // 7 matches none of the operations, and the result is empty text instead of an error.
    EXPECT_TRUE(kvHumanizedCheckoutOperation(7).isEmpty());
    // Operation names are case-sensitive: "add" is not "Add".
    EXPECT_EQ(kvCheckoutOperationFromText(QStringLiteral("add")), atUnknownOp);
}

TEST_F(MergeFileTest, HostileFilesAreRefusedWhole)
{
    // Receives the Id of the good record. The cases can then combine the right Id with a wrong
    // part elsewhere.
    QString id;
    const TkvCheckinRecord good = CustomerItem(atAdd, QStringLiteral("Acme"), &id);
    const QString goodXml = TkvMergeFile::BuildXML({good});
    // Writes the envelope by hand, so that operation, class, Id and object can each be wrong on
    // their own. The arg call with several strings fills all places in one pass, so a percent sign
    // in the object text is not taken for a place.
    const auto itemXml = [](const QString& aOperation, const QString& aClass, const QString& aId,
                            const QString& aObject) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QuillaryEnvelope><Version>3.5</Version>"
                              "<DataType>CheckinMergeData</DataType><Data><MergeItems><MergeItem><Operation>%1"
                              "</Operation><ClassName>%2</ClassName><Id>%3</Id>%4</MergeItem></MergeItems></Data>"
                              "</QuillaryEnvelope>")
            .arg(aOperation, aClass, aId, aObject);
    };
    const QString customer = QStringLiteral("TQLboCustomer");
    const QString object = QStringLiteral("<Object><![CDATA[%1]]></Object>").arg(good.ObjectStr);

    const struct
    {
        const char* Case;
        // Returns nothing, so that the cases can use ASSERT macros, which need a void function.
        std::function<void(const QString& aPath)> Make;
        // A piece of the expected message. It ties each refusal to the intended fault, so a file
        // refused for some other reason fails the case.
        const char* Reason;
        // Empty braces keep the default limits. Only the case with the oversized content sets its
        // own.
        TkvMergeFileLimits Limits;
    } cases[] = {
        {"no items at all", [&](const QString& p) { TkvMergeFile::WriteArchive(p, TkvMergeFile::BuildXML({})); },
         "MergeItems", {}},
        {"Id of the wrong length",
         [&](const QString& p) {
             // This Id has 28 characters, where the generated ones and the filler Id further down
             // have 32.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Delete"), customer,
                                                   QStringLiteral("qSystem - Default Admin User"), QString()));
         },
         "Id", {}},
        {"an operation the system does not know",
         [&](const QString& p) { TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Rename"), customer, id, object)); },
         "Operation", {}},
        {"a class the model does not know",
         [&](const QString& p) {
             // A delete needs no object, so the class name is the only thing left to object to.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Delete"), QStringLiteral("TQLboNoSuchThing"), id, QString()));
         },
         "TQLboNoSuchThing", {}},
        {"a part class, never stored alone",
         [&](const QString& p) {
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Delete"), QStringLiteral("TQLboContact"), id, QString()));
         },
         "TQLboContact", {}},
        {"an Add without its object",
         [&](const QString& p) { TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Add"), customer, id, QString())); },
         "carries no object", {}},
        {"an object of another class",
         [&](const QString& p) {
             // The record says terms while the object inside it is the customer. Both classes are
             // known, so only the comparison of the two finds the fault.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Add"), QStringLiteral("TQLboTerms"), id, object));
         },
         "not a \"TQLboTerms\"", {}},
        {"an object with another Id",
         [&](const QString& p) {
             // An Id of the right length that differs from the one inside the object, so the
             // length check passes and the comparison has to refuse it.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Modify"), customer, QString(32, QLatin1Char('a')), object));
         },
         "does not carry the Id", {}},
        {"a change with an update count that is no count",
         [&](const QString& p) {
             TkvMergeFile::WriteArchive(
                 p, itemXml(QStringLiteral("Modify"), customer, id,
                            QStringLiteral("<Object BaseUpdateCount=\"-3\"><![CDATA[%1]]></Object>").arg(good.ObjectStr)));
         },
         "update count \"-3\"", {}},
        {"a delete with an update count that is no count",
         [&](const QString& p) {
             // A delete has no object text, but may carry the count on an empty Object element,
             // and the count is checked there as well.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Delete"), customer, id,
                                                   QStringLiteral("<Object BaseUpdateCount=\"two\"/>")));
         },
         "update count \"two\"", {}},
        {"an object that is not XML",
         [&](const QString& p) {
             // The envelope is well formed, because CDATA hides the broken text from its parser.
             // The fault appears only when the object text is parsed itself.
             TkvMergeFile::WriteArchive(p, itemXml(QStringLiteral("Add"), customer, id,
                                                   QStringLiteral("<Object><![CDATA[<TQLboCustomer><Id>]]></Object>")));
         },
         "not well-formed", {}},
        {"truncated XML",
         [&](const QString& p) { TkvMergeFile::WriteArchive(p, goodXml.left(goodXml.size() / 2)); }, "Line", {}},
        {"truncated archive",
         [&](const QString& p) {
             TkvMergeFile::WriteArchive(p, goodXml);
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // A zip keeps its directory at the end of the file, so cutting off the second half
             // makes it unreadable even though the start is intact.
             file.resize(file.size() / 2);
         },
         "not a readable zip", {}},
        {"not an archive at all",
         [&](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(goodXml.toUtf8());
         },
         "not a readable zip", {}},
        {"unpacks beyond the limit",
         [&](const QString& p) {
             // Four megabytes of blanks pack into a few kilobytes.
             QString big = goodXml;
             // Blanks between elements do not change what the document says, so the size is its
             // only fault: 4 MiB of padding against a limit of 1 MiB.
             big.insert(big.indexOf(QStringLiteral("<Version>")), QString(4 * 1024 * 1024, QLatin1Char(' ')));
             TkvMergeFile::WriteArchive(p, big);
             // Confirms that the packed file is small. A check of the file size alone would let it
             // through, so the limit has to apply to the unpacked data.
             ASSERT_LT(QFileInfo(p).size(), 64 * 1024);
         },
         "unpacks to more than", {1024 * 1024, 16}},
        {"too many entries",
         [&](const QString& p) {
             // The first entry has the right name and good content. With the 16 extra ones there
             // are 17, the count the message must state.
             std::vector<std::pair<QByteArray, QByteArray>> entries = {{"merge.xml", goodXml.toUtf8()}};
             for (int i = 0; i < 16; ++i)
                 entries.push_back({"extra" + QByteArray::number(i) + ".xml", "x"});
             WriteZip(p, entries);
         },
         "17 entries", {}},
        {"an entry that climbs out of the folder",
         [&](const QString& p) { WriteZip(p, {{"merge.xml", goodXml.toUtf8()}, {"../evil.sh", "x"}}); }, "names a path", {}},
        {"an entry inside a folder",
         [&](const QString& p) { WriteZip(p, {{"sub/merge.xml", goodXml.toUtf8()}}); }, "names a path", {}},
        {"an absolute entry",
         [&](const QString& p) { WriteZip(p, {{"/tmp/merge.xml", goodXml.toUtf8()}}); }, "names a path", {}},
        {"the merge file was renamed",
         [&](const QString& p) { WriteZip(p, {{"other.xml", goodXml.toUtf8()}}); }, "no entry named \"merge.xml\"", {}},
        {"entity expansion",
         [&](const QString& p) {
             // Replaces the XML declaration with a document type whose entity b expands to ten
             // times a, or 100 characters. The file has to be refused for having a document type
             // at all, whatever its entities would expand to.
             TkvMergeFile::WriteArchive(
                 p, QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE QuillaryEnvelope [<!ENTITY a \"aaaaaaaaaa\">"
                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>")
                        + goodXml.mid(goodXml.indexOf(QStringLiteral("<QuillaryEnvelope>"))).replace(QStringLiteral("Acme"), QStringLiteral("&b;")));
         },
         "document type", {}},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to each failure reported inside this pass, since all cases
        // share the same checks.
        SCOPED_TRACE(c.Case);
        const QString path = File(QStringLiteral("merge.qlg"));
        // Clears away the file of the case before, so a case that failed to write its own cannot
        // pass by reading an old one.
        QFile::remove(path);
        c.Make(path);
        try {
            const auto items = TkvMergeFile::Read(path, nullptr, c.Limits);
            ADD_FAILURE() << "accepted, " << items.size() << " items";
        } catch (const EkvMergeFileError& e) {
            const QString message = e.Message();
            // Every refusal starts with the same words, followed by the particular reason, and
            // comes as the one exception type caught here.
            EXPECT_TRUE(message.startsWith(QStringLiteral("XML Merge File Not Valid: "))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.Reason))) << message.toStdString();
        }
    }
    // The same good text is accepted, so each case fails for its own fault.
    TkvMergeFile::WriteArchive(File(QStringLiteral("merge.qlg")), goodXml);
    EXPECT_EQ(TkvMergeFile::Read(File(QStringLiteral("merge.qlg"))).size(), 1);
}

// The old layout lists every step, while the current one holds one record per object. Add followed
// by Modify becomes an Add with the last content, Add followed by Delete disappears, and a lone
// Modify or Delete stays as it is.
TEST_F(MergeFileTest, OldMergeFilesKeepTheNetChangeOfEachObject)
{
    // Each starts empty and is filled by the first step that uses it. Later steps for the same
    // object pass the Id back in.
    QString added, changed, addedGone, deleted, addedChanged;
    const auto objectOf = [](TkvCheckoutOperation aOperation, const QString& aName, QString* aId) {
        // An XML declaration may stand only at the very start of a document, so it is taken off
        // before the object is placed inside the old file.
        return CustomerItem(aOperation, aName, aId).ObjectStr.remove(QRegularExpression(QStringLiteral("<\\?xml[^>]*\\?>")));
    };
    const auto item = [](const char* aOperation, const QString& aObject) {
        return QStringLiteral("<MergeItem><Operation>%1</Operation><Object>%2</Object></MergeItem>")
            .arg(QString::fromLatin1(aOperation), aObject);
    };
    // Old deletes carry class and ID directly and no object, so they need a layout of their own.
    const auto deletion = [](const QString& aClass, const QString& aId) {
        return QStringLiteral("<MergeItem><Operation>Delete</Operation><ClassName>%1</ClassName><ID>%2</ID></MergeItem>")
            .arg(aClass, aId);
    };
    auto terms = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    terms->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 30"));
    auto line = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    const QString termsXml = TPersistentXML::ObjectToXML(terms.Get());

    // Built step by step: each step takes the Id the one before it made.
    QString old = QStringLiteral("<QuillaryMergeFile>") + item("Add", termsXml);
    old += item("Add", objectOf(atAdd, QStringLiteral("Added"), &added));
    old += item("Modify", objectOf(atModify, QStringLiteral("Changed"), &changed));
    old += item("Add", objectOf(atAdd, QStringLiteral("Short-lived"), &addedGone));
    old += item("Add", objectOf(atAdd, QStringLiteral("First"), &addedChanged));
    // The Id is no longer empty, so this record is about the same customer as the step before it.
    // The conversion has to match them by Id, since the names differ.
    old += item("Modify", objectOf(atModify, QStringLiteral("Second"), &addedChanged));
    old += item("Modify", objectOf(atModify, QStringLiteral("Third"), &addedChanged));
    old += deletion(QStringLiteral("TQLboCustomer"), addedGone);
    // An Id that no earlier step added, so the delete concerns an object outside this file and has
    // to be kept.
    deleted = QString(32, QLatin1Char('d'));
    old += deletion(QStringLiteral("TQLboCustomer"), deleted);
    old += item("Add", TPersistentXML::ObjectToXML(line.Get())) + QStringLiteral("</QuillaryMergeFile>");
    const QString input = File(QStringLiteral("old.xml"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old.toUtf8());
    }
    const QString output = File(QStringLiteral("old.qlg"));
    TkvMergeFile::ConvertOldMergeFile(input, output);

    const QList<TkvCheckinRecord> items = TkvMergeFile::Read(output);
    // Contacts first (Adds in order of first appearance, then Modify, then
    // Delete), then list members; the line item travels in its document.
    const std::vector<std::pair<TkvCheckoutOperation, QString>> expected = {
        {atAdd, added}, {atAdd, addedChanged}, {atModify, changed}, {atDelete, deleted}, {atAdd, terms->Id()}};
    // Stops when the count is wrong, as the loop and the checks after it index the items.
    ASSERT_EQ(items.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[qsizetype(i)].Operation, expected[i].first) << i;
        EXPECT_EQ(items[qsizetype(i)].ID, expected[i].second) << i;
    }
    // The Add carries the content of the last Modify, not the "First" it was added with.
    EXPECT_EQ(items[1].ObjectNameStr(), QStringLiteral("Third"));
    EXPECT_EQ(items[4].ClassName, QStringLiteral("TQLboTerms"));
    EXPECT_EQ(TPersistentXML::ObjectFromXML(items[4].ObjectStr)->Value(QStringLiteral("UniqueListName")).toString(),
              QStringLiteral("Net 30"));

    // A file of another layout is refused and nothing is written.
    QFile::remove(output);
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The root element is right but the operation is unknown, so the file is refused for what
        // an item says.
        file.write("<QuillaryMergeFile><MergeItem><Operation>Rename</Operation></MergeItem></QuillaryMergeFile>");
    }
    try {
        TkvMergeFile::ConvertOldMergeFile(input, output);
        ADD_FAILURE() << "converted";
    } catch (const EkvMergeFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("XML file is not a valid Quillary Merge File."));
    }
    // A refused file leaves no output behind, not even an empty or partial archive.
    EXPECT_FALSE(QFile::exists(output));
}

} // namespace
