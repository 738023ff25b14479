#include "loDBEvolver.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentObject.h"
#include "SqliteBroker.h"
#include "kvDBIntf.h"
#include "kvDM_DB.h"
#include "kvRegistry.h"
#include "kvError.h"
#include "kvHighNumberManager.h"
#include "kvSQLTunnelNexus.h"
#include "kvSettingsController.h"
#include "kvboModelVersion.h"
#include "kvuiDMCodeSite.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboJobStatusFlag.h"
#include "qlboNote.h"
#include "qlboUser.h"
#include "qlboVendor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace {

const QString kHighNumbersFlag = QStringLiteral("V2_to_V3_High_Numbers_Updated");
const QString kCustomerNotesFlag = QStringLiteral("V2_to_V3_Customer_Notes_Created");
const QString kVendorNotesFlag = QStringLiteral("V2_to_V3_Vendor_Notes_Created");
const QString kStatusFlagsFlag = QStringLiteral("V3_Status_Flags_Created");
const QString kNumericNumbersFlag = QStringLiteral("CreateNumericNumbersDone");
const QString kCheckoutTrailFlag = QStringLiteral("V3_04_Checkout_Trail_Checked");
// The model version that brought the check-out trail.
constexpr double kCheckoutTrailModelVersion = 3.04;

const QString kLineItemClass = QStringLiteral("TQLboLineItem");
// The plug-in id the wide-format templates were stored under before the
// plug-in got its present one.
const QString kOldWideFormatPluginID = QStringLiteral("1D30B29864434ED88918E3E1B9AAAFCB");
const QString kWideFormatPluginID = QStringLiteral("0C24D2B13C9445BAB0B44A249353594B");
const QString kDefaultAdminUserID = QStringLiteral("qSystem - Default Admin User");

constexpr qint32 kUpgradeQueryTimeoutMS = 55000;

// One element of a line-item tree as the previous generation wrote it.
struct TXmlElement
{
    QString Name;
    QString Text;
    std::vector<TXmlElement> Children;

    const TXmlElement* Child(const QString& aName) const
    {
        for (const TXmlElement& c : Children)
            if (c.Name == aName)
                return &c;
        return nullptr;
    }
    const TXmlElement* Path(const QStringList& aPath) const
    {
        const TXmlElement* e = this;
        for (const QString& p : aPath) {
            e = e->Child(p);
            if (!e)
                return nullptr;
        }
        return e;
    }
    QString ChildText(const QString& aName) const
    {
        const TXmlElement* c = Child(aName);
        return c ? c->Text : QString();
    }
    void Write(QXmlStreamWriter& aWriter) const
    {
        aWriter.writeStartElement(Name);
        if (Children.empty())
            aWriter.writeCharacters(Text);
        for (const TXmlElement& c : Children)
            c.Write(aWriter);
        aWriter.writeEndElement();
    }
};

constexpr int kMaxXmlDepth = 256;

bool ReadElement(QXmlStreamReader& aReader, TXmlElement& aElement, int aDepth)
{
    if (aDepth > kMaxXmlDepth)
        return false;
    aElement.Name = aReader.name().toString();
    while (!aReader.atEnd()) {
        const QXmlStreamReader::TokenType token = aReader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            aElement.Children.emplace_back();
            if (!ReadElement(aReader, aElement.Children.back(), aDepth + 1))
                return false;
        } else if (token == QXmlStreamReader::Characters) {
            aElement.Text += aReader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            return true;
        }
    }
    return false;
}

// The document's root element; nothing for a text that is not well-formed
// XML.
std::optional<TXmlElement> ParseXml(const QString& aText)
{
    QXmlStreamReader reader(aText);
    if (!reader.readNextStartElement())
        return std::nullopt;
    TXmlElement root;
    if (!ReadElement(reader, root, 0))
        return std::nullopt;
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;
    return root;
}

// "1,5" was written by a machine with a decimal comma: the first comma is
// the decimal mark.
QVariant NumberValue(const QString& aText)
{
    QString t = aText.trimmed();
    if (t.isEmpty())
        return QVariant();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw EQLboError(QStringLiteral("\"%1\" is not a number").arg(aText));
    return d;
}

QVariant MoneyValue(TBroker* aBroker, const QString& aText)
{
    QString t = aText.trimmed();
    if (t.isEmpty())
        return QVariant();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    if (const std::optional<Currency> exact = Currency::FromString(t))
        return aBroker->BindCurrency(exact->Raw());
    // An amount written in scientific notation or with more decimals.
    return aBroker->BindCurrency(Currency::FromDouble(NumberValue(aText).toDouble()).Raw());
}

QVariant BooleanValue(TBroker* aBroker, const QString& aText)
{
    const QString t = aText.trimmed().toLower();
    if (t.isEmpty())
        return QVariant();
    return aBroker->BindBoolean(t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1")
                                || t == QLatin1String("yes"));
}

struct TLineItemInserter
{
    TBroker* Broker;
    std::unique_ptr<TBrokerStatement> Insert;
    std::unique_ptr<TBrokerStatement> Link;

    explicit TLineItemInserter(TBroker* aBroker) : Broker(aBroker)
    {
        static const char* const kColumns[] = {
            "Class", "Id", "UpdateCount", "Description", "Quantity", "Each", "PluginName", "Total", "Taxable",
            "Overridden", "IsGroupItem", "Print", "HardNumbers", "IgnoreNonPrintingSubItems",
            "ApplyQuantityDiscount", "QDiscID", "QuantityDiscountClass", "QuantityDiscountID", "CopyAndColors",
            "PluginDataObject", "SalesTaxClass", "SalesTaxID", "NonDiscountedEachPrice", "STaxID", "Initialized",
            "ObjectClassName", "ReadOnly"};
        QStringList columns, marks;
        for (const char* c : kColumns) {
            columns << aBroker->Identifier(QString::fromLatin1(c));
            marks << QStringLiteral("?");
        }
        Insert = aBroker->PrepareWrite(QStringLiteral("INSERT INTO LineItems (%1) VALUES (%2)")
                                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        Link = aBroker->PrepareWrite(QStringLiteral("INSERT INTO LineItems_LineItems "
                                                    "(Id,ParentClass,ParentID,ChildClass,ChildID,SequenceNo) "
                                                    "VALUES (?,?,?,?,?,?)"));
    }

    static void Run(TBrokerStatement& aStatement, const char* aWhat)
    {
        if (!aStatement.Execute())
            throw EQLboError(QStringLiteral("%1: %2").arg(QLatin1String(aWhat), aStatement.ErrorText()));
        aStatement.Finish();
    }

    // Copies one line item and its sub-items; the new row's Id.
    QString Copy(const TXmlElement& e)
    {
        const QString id = TPersistentObject::GenerateId();
        auto text = [&](const char* aName) { return e.ChildText(QString::fromLatin1(aName)); };
        QString hardNumbers;
        if (const TXmlElement* hn = e.Path({QStringLiteral("HardNumbers"), QStringLiteral("TQLboHardNumbers")})) {
            // The part as this program's objects read it back: the
            // attribute's element around the object's.
            QXmlStreamWriter w(&hardNumbers);
            w.writeStartElement(QStringLiteral("HardNumbers"));
            hn->Write(w);
            w.writeEndElement();
        }
        QString qdClass, qdId, taxClass, taxId;
        if (const TXmlElement* q = e.Path({QStringLiteral("QuantityDiscount"), QStringLiteral("TQLboQuantityDiscount"),
                                           QStringLiteral("Id")})) {
            qdClass = QStringLiteral("TQLboQuantityDiscount");
            qdId = q->Text;
        }
        if (const TXmlElement* s =
                e.Path({QStringLiteral("SalesTax"), QStringLiteral("TQLboSalesTax"), QStringLiteral("Id")})) {
            taxClass = QStringLiteral("TQLboSalesTax");
            taxId = s->Text;
        }
        const QVariantList values = {kLineItemClass,
                                     id,
                                     1,
                                     text("Description"),
                                     NumberValue(text("Quantity")),
                                     NumberValue(text("Each")),
                                     text("PluginName"),
                                     MoneyValue(Broker, text("Total")),
                                     BooleanValue(Broker, text("Taxable")),
                                     BooleanValue(Broker, text("Overridden")),
                                     BooleanValue(Broker, text("IsGroupItem")),
                                     BooleanValue(Broker, text("Print")),
                                     hardNumbers,
                                     BooleanValue(Broker, text("IgnoreNonPrintingSubItems")),
                                     BooleanValue(Broker, text("ApplyQuantityDiscount")),
                                     text("QDiscID"),
                                     qdClass,
                                     qdId,
                                     text("CopyAndColors"),
                                     text("PluginDataObject"),
                                     taxClass,
                                     taxId,
                                     NumberValue(text("NonDiscountedEachPrice")),
                                     text("SalesTaxID"),
                                     BooleanValue(Broker, text("Initialized")),
                                     text("ObjectClassName"),
                                     BooleanValue(Broker, text("ReadOnly"))};
        for (int i = 0; i < values.size(); ++i) {
            TBroker::CheckText(values[i], QStringLiteral("a line item"));
            Insert->Bind(i, values[i]);
        }
        Run(*Insert, "Cannot copy a line item");
        if (CSVars.IsEnabled())
            CSVars.Send(QStringLiteral("LineItem SQL"), QVariant(values));
        int sequence = 0;
        if (const TXmlElement* children = e.Child(QStringLiteral("LineItems"))) {
            for (const TXmlElement& child : children->Children) {
                if (child.Name != kLineItemClass)
                    continue;
                const QString childId = Copy(child);
                const QVariantList link = {TPersistentObject::GenerateId(), kLineItemClass, id, kLineItemClass,
                                           childId, ++sequence};
                for (int i = 0; i < link.size(); ++i)
                    Link->Bind(i, link[i]);
                Run(*Link, "Cannot link a line item to its group");
            }
        }
        return id;
    }
};

// Every row of a query, read before anything is written.
std::vector<QVariantList> Rows(TBroker* aBroker, const QString& aSql, int aColumns, const QVariantList& aParams = {})
{
    std::vector<QVariantList> rows;
    QSqlQuery q = aBroker->Execute(aSql, aParams);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < aColumns; ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

const QStringList& TloDBEvolver::ConversionFlags()
{
    static const QStringList flags = {kHighNumbersFlag, kCustomerNotesFlag, kVendorNotesFlag, kStatusFlagsFlag,
                                      kNumericNumbersFlag, kCheckoutTrailFlag};
    return flags;
}

TloDBEvolver::TloDBEvolver(TDM_DB* aDatabase, TDBEvolverProgressEvent aOnProgress)
    : fDatabase(aDatabase)
    , fBroker(aDatabase ? aDatabase->Broker() : nullptr)
    , fOnProgress(std::move(aOnProgress))
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    const TObjectRef<TPersistentObject> record =
        TPersistentObject::Retrieve(QStringLiteral("TkvboModelVersion"), kvModelVersionObjectID, fBroker);
    fStoredModelVersion = record ? record->Value(QStringLiteral("ModelVersionNumber")).toDouble() : 0;
}

void TloDBEvolver::Log(const QString& aInfo, bool aReplacePriorLine)
{
    if (fOnProgress)
        fOnProgress(aInfo, aReplacePriorLine);
}

QString TloDBEvolver::BackupFileName(const QDate& aDate)
{
    return QStringLiteral("Backup-%1.db").arg(aDate.toString(QStringLiteral("yyyy-MM-dd")));
}

void TloDBEvolver::EvolveDataFiles(bool aForceFailureForTesting)
{
    fForceFailureForTesting = aForceFailureForTesting;
    fFinDocLineItems.clear();
    const qint32 timeout = fDatabase->QueryTimeoutMS();
    kvApplyStatementTimeout(fBroker, kUpgradeQueryTimeoutMS);
    const auto restoreTimeout = qScopeGuard([&] { kvApplyStatementTimeout(fBroker, timeout); });
    fBroker->BeginTransaction();
    bool done = false;
    const auto rollback = qScopeGuard([&] {
        if (!done)
            fBroker->RollbackTransaction();
    });
    RunUpgrade();
    fBroker->CommitTransaction();
    done = true;
}

void TloDBEvolver::RunUpgrade()
{
    Log(QStringLiteral("Determining required steps (could take up to 2 minutes)..."));
    const bool fromV2 = std::floor(fStoredModelVersion) == 2;
    if (fromV2)
        V2PreSteps();
    Log(QStringLiteral("Continuing database evolution..."));
    fDatabase->BuildDatabase();
    if (fromV2)
        V2PostSteps();
    if (fStoredModelVersion < kCheckoutTrailModelVersion - 1e-9)
        RunOnce(kCheckoutTrailFlag, [&] { CheckCheckoutTrail(); });
    Log(QStringLiteral("Updating model number..."));
    UpdateStoredModelVersionNumber();
    Log(QStringLiteral("Done."));
}

void TloDBEvolver::V2PreSteps()
{
    Log(QStringLiteral("Extracting high numbers..."));
    const auto counters = Rows(fBroker, QStringLiteral("SELECT HighEstimateNumber,HighDepositNumber FROM HighNumbers "
                                                       "WHERE HighEstimateNumber IS NOT NULL OR HighDepositNumber IS "
                                                       "NOT NULL"),
                               2);
    if (!counters.empty()) {
        fHighEstimateNumber = counters.front()[0].toString();
        fHighJobNumber = counters.front()[1].toString();
    }
    Log(QStringLiteral("Adding additional database tables..."));
    TDatabaseBuilder builder(fBroker);
    std::vector<TBuildCommand> tables;
    for (const TBuildCommand& c : builder.BuildCommands())
        if (c.Kind == TBuildCommandKind::CreateTable)
            tables.push_back(c);
    if (builder.Execute(tables) > 0)
        throw EQLboError(QStringLiteral("The new tables could not be added."));
    if (fForceFailureForTesting)
        throw EQLboError(QStringLiteral("Failed to update your data files (FORCED, Debug)"));
    Log(QStringLiteral("Extracting line items into their own table..."));
    ExtractLineItems();
}

void TloDBEvolver::ExtractLineItems()
{
    Log(QString());
    const auto docs =
        Rows(fBroker, QStringLiteral("SELECT Id,Class,Number,LineItem from FinDocs order by Class,Number"), 4);
    const int count = int(docs.size());
    TLineItemInserter inserter(fBroker);
    for (int i = 0; i < count; ++i) {
        const QVariantList& row = docs[size_t(i)];
        if (const std::optional<TXmlElement> root = ParseXml(row[3].toString()); root && root->Name == kLineItemClass)
            fFinDocLineItems.emplace_back(row[0].toString(), inserter.Copy(*root));
        if ((i + 1) % 100 == 0)
            Log(QStringLiteral("Extracted line items From %1/%2 transactions").arg(i + 1).arg(count), true);
    }
    Log(QStringLiteral("Extracted line items From %1/%2 transactions").arg(count).arg(count), true);
}

bool TloDBEvolver::RunOnce(const QString& aFlag, const std::function<void()>& aStep)
{
    if (kvgSettingsStore->SettingExists(aFlag))
        return false;
    aStep();
    kvgSettingsStore->AddSetting(aFlag, QStringLiteral("TRUE"));
    return true;
}

void TloDBEvolver::DescriptionsToNotes(const QString& aClassName, const QString& aTable)
{
    const auto rows = Rows(fBroker,
                           QStringLiteral("SELECT id,description FROM %1 WHERE description <> '' AND "
                                          "TRIM(description) <> TRIM(uniquelistname)")
                               .arg(aTable),
                           2);
    TObjectRef<TPersistentObject> admin =
        TPersistentObject::Retrieve(QStringLiteral("TQLboUser"), kDefaultAdminUserID, fBroker);
    for (const QVariantList& row : rows) {
        TObjectRef<TPersistentObject> owner = TPersistentObject::Retrieve(aClassName, row[0].toString(), fBroker);
        if (!owner)
            continue;
        TObjectRef<TPersistentObject> note = TPersistentObject::Create(QStringLiteral("TQLboNote"));
        auto* n = static_cast<TQLboNote*>(note.Get());
        n->SetNote(row[1].toString());
        n->SetUser(static_cast<TQLboUser*>(admin.Get()));
        if (auto* customer = dynamic_cast<TQLboCustomer*>(owner.Get()))
            customer->AddNote(n);
        else if (auto* vendor = dynamic_cast<TQLboVendor*>(owner.Get()))
            vendor->AddNote(n);
        owner->Store();
    }
}

void TloDBEvolver::V2PostSteps()
{
    // 1. The documents point at their extracted line items.
    Log(QStringLiteral("Updating estimates and jobs with extracted line items..."));
    Log(QString());
    {
        auto update = fBroker->PrepareWrite(
            QStringLiteral("UPDATE FinDocs SET LineItemClass=?,LineItemId=? WHERE Id=?"));
        const int count = int(fFinDocLineItems.size());
        for (int i = 0; i < count; ++i) {
            const auto& [doc, item] = fFinDocLineItems[size_t(i)];
            update->Bind(0, kLineItemClass);
            update->Bind(1, item);
            update->Bind(2, doc);
            TLineItemInserter::Run(*update, "Cannot point a document at its line items");
            if (i % 100 == 0)
                Log(QStringLiteral("Updated %1/%2 transactions").arg(i + 1).arg(count), true);
        }
        Log(QStringLiteral("Updated %1/%2 transactions").arg(count).arg(count), true);
    }
    // 2. Both the job and the deposit counter go on from the old deposit
    // counter.
    RunOnce(kHighNumbersFlag, [&] {
        Log(QStringLiteral("Updating high numbers..."));
        const std::pair<QString, QString> counters[] = {{kvHighEstimateNumber, fHighEstimateNumber},
                                                        {kvHighJobNumber, fHighJobNumber},
                                                        {kvHighDepositNumber, fHighJobNumber}};
        for (const auto& [name, value] : counters) {
            EnsureHighNumber(name);
            fBroker->Execute(QStringLiteral("UPDATE HighNumbers SET HighNumber=?, UpdateCount=UpdateCount+1 WHERE Id=?"),
                             {value.isEmpty() ? QStringLiteral("999") : value, name});
        }
    });
    // 3, 4.
    RunOnce(kCustomerNotesFlag, [&] {
        Log(QStringLiteral("Converting customer descriptions into notes..."));
        DescriptionsToNotes(QStringLiteral("TQLboCustomer"), QStringLiteral("Customers"));
    });
    RunOnce(kVendorNotesFlag, [&] {
        Log(QStringLiteral("Converting vendor descriptions into notes..."));
        DescriptionsToNotes(QStringLiteral("TQLboVendor"), QStringLiteral("Vendors"));
    });
    // 5. The flags a shop had apply to jobs; estimates and purchase orders
    // get their own.
    RunOnce(kStatusFlagsFlag, [&] {
        Log(QStringLiteral("Creating new status flags..."));
        fBroker->Execute(QStringLiteral("UPDATE JobStatusFlags SET StatusFlagType=0"));
        const struct
        {
            const char* Id;
            const char* Name;
            TJobStatusFlagType Type;
        } flags[] = {{"qSystem - Est Working Flag", "Estimating", sftEstimate},
                     {"qSystem - Est Converted Flag", "Converted To Job", sftEstimate},
                     {"qSystem - PO Building Flag", "Building PO", sftPurchaseOrder},
                     {"qSystem - PO OrdReceived Flag", "Order Received", sftPurchaseOrder},
                     {"qSystem - PO To Vendor Flag", "Sent To Vendor", sftPurchaseOrder}};
        for (const auto& f : flags) {
            const QString id = QString::fromLatin1(f.Id);
            if (TPersistentObject::Retrieve(QStringLiteral("TQLboJobStatusFlag"), id, fBroker))
                continue;
            TObjectRef<TPersistentObject> o = TPersistentObject::Create(QStringLiteral("TQLboJobStatusFlag"));
            auto* flag = static_cast<TQLboJobStatusFlag*>(o.Get());
            flag->SetBroker(fBroker);
            flag->SetId(id);
            flag->SetUniqueListName(QString::fromLatin1(f.Name));
            flag->SetStatusFlagType(f.Type);
            flag->Store();
        }
    });
    // 6.
    RunOnce(kNumericNumbersFlag, [&] {
        Log(QStringLiteral("Sorting estimates and jobs..."));
        Log(QString());
        const auto docs = Rows(fBroker, QStringLiteral("SELECT ID,Number from FinDocs"), 2);
        auto update = fBroker->PrepareWrite(QStringLiteral("UPDATE FinDocs SET NumericNumber=? WHERE Id=?"));
        const int count = int(docs.size());
        for (int i = 0; i < count; ++i) {
            update->Bind(0, TkvHighNumberManager::CountingNumber(docs[size_t(i)][1].toString()));
            update->Bind(1, docs[size_t(i)][0]);
            TLineItemInserter::Run(*update, "Cannot sort a document");
            if ((i + 1) % 100 == 0)
                Log(QStringLiteral("Sorted %1/%2 transactions").arg(i + 1).arg(count), true);
        }
        Log(QStringLiteral("Sorted %1/%2 transactions").arg(count).arg(count), true);
    });
    // 7-9.
    Log(QStringLiteral("Correcting wide format templates..."));
    fBroker->Execute(QStringLiteral("UPDATE Templates SET PluginID=? where PluginID=?"),
                     {kWideFormatPluginID, kOldWideFormatPluginID});
    Log(QStringLiteral("Ensuring there are no blank transaction numbers..."));
    fBroker->Execute(QStringLiteral("UPDATE FinDocs SET Number='0' WHERE Number IS NULL"));
    Log(QStringLiteral("Trimming whitespace from customer names..."));
    fBroker->Execute(QStringLiteral("UPDATE Customers SET UniqueListName=TRIM(UniqueListName)"));
}

// The trail came into the model after databases of 3.03 had been made, so
// the rows written before 3.04 were made without its rules: the trail's
// reader expects one row per object and orders the rows by their time
// (then Id), which must be the same on both engines. A row without a time
// takes the upgrade's; of several rows of one object the first made (by
// time, then Id) stays.
void TloDBEvolver::CheckCheckoutTrail()
{
    Log(QStringLiteral("Checking the check-out trail..."));
    if (!fBroker->HasTable(QStringLiteral("AuditTrail")))
        return;
    fBroker->Execute(QStringLiteral("UPDATE AuditTrail SET %1=? WHERE %1 IS NULL")
                         .arg(fBroker->Identifier(QStringLiteral("Timestamp"))),
                     {fBroker->BindDateTime(ServerNow())});
    const auto rows = Rows(fBroker,
                           QStringLiteral("SELECT Id, AuditObjectClass, AuditObjectID FROM AuditTrail ORDER BY "
                                          "AuditObjectClass, AuditObjectID, %1, Id")
                               .arg(fBroker->Identifier(QStringLiteral("Timestamp"))),
                           3);
    auto remove = fBroker->PrepareWrite(QStringLiteral("DELETE FROM AuditTrail WHERE Id=?"));
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][1] != rows[i - 1][1] || rows[i][2] != rows[i - 1][2])
            continue;
        remove->Bind(0, rows[i][0]);
        TLineItemInserter::Run(*remove, "Cannot remove a repeated row of the check-out trail");
    }
}

void TloDBEvolver::UpdateStoredModelVersionNumber()
{
    TObjectRef<TPersistentObject> record =
        TPersistentObject::Retrieve(QStringLiteral("TkvboModelVersion"), kvModelVersionObjectID, fBroker);
    if (!record) {
        record = TPersistentObject::Create(QStringLiteral("TkvboModelVersion"));
        record->SetBroker(fBroker);
    }
    static_cast<TkvboModelVersion*>(record.Get())->SetModelVersionNumber(kvCurrentModelVersion);
    record->Store();
}

QString TloDBEvolver::BackupDataFiles()
{
    if (!fDatabase->IsLocalDatabaseSession())
        return QString();
    const QString target = QDir(fDatabase->DatabaseLocation()).absoluteFilePath(BackupFileName(QDate::currentDate()));
    QTemporaryFile temp(target + QStringLiteral(".new-XXXXXX"));
    if (!temp.open())
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(target, temp.errorString()));
    temp.close();
    fBroker->Execute(QStringLiteral("VACUUM INTO ?"), {temp.fileName()});
    {
        TSqliteBroker copy(temp.fileName());
        copy.Connect();
        copy.Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    QFile::remove(target);
    if (!QFile::rename(temp.fileName(), target))
        throw EQLboError(QStringLiteral("Cannot write the backup %1").arg(target));
    temp.setAutoRemove(false);
    return target;
}

namespace {

const QString kV2ConnectionSection = QStringLiteral("ConnectionInfo");
const QString kV2PathIdent = QStringLiteral("PathToDatabase");

QString WithoutTrailingSeparator(QString aPath)
{
    while (aPath.size() > 1 && (aPath.endsWith(QLatin1Char('/')) || aPath.endsWith(QLatin1Char('\\'))))
        aPath.chop(1);
    return aPath;
}

} // namespace

QString TloDBEvolver::V2BackupFolderName(const QDate& aDate)
{
    return QStringLiteral("2.0_") + aDate.toString(QStringLiteral("yyyy_MM_dd"));
}

void TloDBEvolver::RelocateV2DataFilesAndUpdateRegistry()
{
    const QString folderName = V2BackupFolderName(ServerNow().date());
    if (!fDatabase->IsLocalDatabaseSession()) {
        // The server makes the copy. One it does not make stops the upgrade
        // before anything changed: the user asked to keep using the data.
        Log(QStringLiteral("Relocating your Quillary 2 Data Files"));
        QString error;
        if (!fDatabase->Host().RelocateV2DataFiles(folderName, error))
            throw EQLboError(error);
        Log(QString());
        return;
    }
    const QString folder = WithoutTrailingSeparator(QDir(fDatabase->DatabaseLocation()).absolutePath());
    const QString child = folder + QLatin1Char('/') + folderName;
    Log(QStringLiteral("Relocating your Quillary 2 Data Files to:"));
    Log(QDir::toNativeSeparators(child));
    const QFileInfo childInfo(child);
    if (childInfo.isSymLink())
        throw EQLboError(QStringLiteral("The folder %1 is a link to another place.").arg(QDir::toNativeSeparators(child)));
    if (childInfo.exists() && !QDir(child).removeRecursively())
        throw EQLboError(QStringLiteral("Cannot remove the old copy in %1.").arg(QDir::toNativeSeparators(child)));
    if (!QDir().mkpath(child))
        throw EQLboError(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(child)));
    const QString target = QDir(child).absoluteFilePath(TDM_DB::DatabaseFileName());
    fBroker->Execute(QStringLiteral("VACUUM INTO ?"), {target});
    {
        TSqliteBroker copy(target);
        copy.Connect();
        copy.Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    Log(QStringLiteral("Updating Quillary 2 to point to the new data folder."));
    if (RegGate && RegGate->RegCU_V2()) {
        const QString remembered =
            WithoutTrailingSeparator(RegGate->RegCU_V2()->ReadString(kV2ConnectionSection, kV2PathIdent, QString()).trimmed());
        if (QDir::cleanPath(QDir::fromNativeSeparators(remembered)).compare(folder, Qt::CaseInsensitive) == 0)
            RegGate->RegCU_V2()->WriteString(kV2ConnectionSection, kV2PathIdent, QDir::toNativeSeparators(child));
    }
    Log(QString());
}

void TloDBEvolver::RollbackFromFailedUpgrade(const QString& aBackupFileName, bool aAlsoUpdateV2RegistryPath)
{
    if (!fDatabase->IsLocalDatabaseSession() || aBackupFileName.isEmpty() || !QFileInfo(aBackupFileName).isFile())
        return;
    const QString folder = fDatabase->DatabaseLocation();
    Log(QStringLiteral("Clearing Out Data Folder For Restore"));
    fDatabase->Disconnect(true);
    fBroker = nullptr;
    // The copy is put in under a temporary name first, so that the data
    // folder never holds half a database.
    const QString database = QDir(folder).absoluteFilePath(TDM_DB::DatabaseFileName());
    const QString staged = database + QStringLiteral(".restore");
    QFile::remove(staged);
    if (!QFile::copy(aBackupFileName, staged))
        throw EQLboError(QStringLiteral("Could not clear out data folder for restoration of backup."));
    Log(QStringLiteral("Restoring Backup Zip File to Data Folder"));
    for (const QString& f : TDM_DB::DatabaseFilesInFolder(folder))
        if (!QFile::remove(QDir(folder).absoluteFilePath(f)))
            throw EQLboError(QStringLiteral("Could not clear out data folder for restoration of backup."));
    if (!QFile::rename(staged, database))
        throw EQLboError(QStringLiteral("Failed to restore properly from the backup %1.").arg(aBackupFileName));
    if (aAlsoUpdateV2RegistryPath && RegGate && RegGate->RegCU_V2()) {
        Log(QStringLiteral("Updating Quillary 2 with original data folder path"));
        RegGate->RegCU_V2()->WriteString(kV2ConnectionSection, kV2PathIdent,
                                         QDir::toNativeSeparators(WithoutTrailingSeparator(folder)));
    }
    fDatabase->ConnectLocal(folder, true);
    fBroker = fDatabase->Broker();
}

bool TloDBEvolver::Run(bool aForceFailureForTesting)
{
    QString backup;
    try {
        Log(QStringLiteral("Beginning backup (could take up to 2 minutes)..."));
        backup = BackupDataFiles();
        if (!backup.isEmpty()) {
            Log(QStringLiteral("Backed up your local data files to:"));
            Log(backup);
            Log(QString());
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("Failed to backup your database."));
        Log(kvErrorMessage(e));
        return false;
    }
    try {
        EvolveDataFiles(aForceFailureForTesting);
        return true;
    } catch (const std::exception& e) {
        Log(QString());
        Log(QStringLiteral("ERROR: Failed to upgrade your data files."));
        Log(kvErrorMessage(e));
        Log(QStringLiteral("Rolling back changes..."));
    }
    try {
        RollbackFromFailedUpgrade(backup);
        Log(QString());
        Log(QStringLiteral("Successfully Rolled Back Changes."));
    } catch (const std::exception& e) {
        Log(QStringLiteral("FAILED to roll back changes. Error:"));
        Log(kvErrorMessage(e));
        Log(QStringLiteral("Please e-mail this log to support@quillary.example and ask for help."));
    }
    return false;
}
