#include "kvQ1DocumentImport.h"

#include "Broker.h"
#include "NewObject.h"
#include "fgDatabase.h"
#include "fgTable.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvQ1ItemPluginXml.h"
#include "kvUtils.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboFinDoc.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboLineItem.h"
#include "qlboProofImage.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>

#include <cmath>
#include <exception>

namespace kvQ1Documents {
namespace {

// The placeholder customer of documents whose customer cannot be made.
const QString cNoCustomerID = QStringLiteral("NoCustomerRecord");

// Where the header columns sit: archived documents carry two more columns
// (the number in its own kind and whether it is a job) before them.
struct THeaderColumns
{
    int Customer, Address, Description, ProductionNotes, CoverLetter, Date, DueDate, Discount, Salesperson,
        ProductionDays, CustomerPO, ProofImage, Status;
};
constexpr THeaderColumns cCurrent = {1, 3, 6, 7, 8, 9, 10, 17, 19, 20, 21, 22, 23};
constexpr THeaderColumns cArchived = {3, 5, 8, 9, 10, 11, 12, 19, 21, 22, 23, -1, 24};

// Line-item columns read by position; the item type's column differs.
constexpr int cItemQuantity = 6;
constexpr int cItemDescription = 7;
constexpr int cItemEach = 26;
constexpr int cItemTotal = 27;
constexpr int cItemTaxable = 28;

QVariant At(const TFirstGenRecord& aRow, int aColumn) { return aRow.ValueAt(aColumn); }
QString TextAt(const TFirstGenRecord& aRow, int aColumn) { return At(aRow, aColumn).toString(); }

QString Now() { return kvFormatDateTime(QDateTime::currentDateTime()); }

// The member of aList named aName as T; null when there is none.
template <class T>
TObjectRef<T> Member(const char* aList, const QString& aName)
{
    const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(QString::fromLatin1(aList)) : nullptr;
    if (!list || aName.isEmpty())
        return {};
    const TObjectRef<TQLboListMember> member = list->RetrieveListMemberByName(aName);
    return TObjectRef<T>(dynamic_cast<T*>(member.Get()));
}

// The customer of that name: the list's, else one an earlier document had
// made, else a new one; the placeholder when a new one cannot be stored.
TObjectRef<TQLboCustomer> CustomerNamed(const QString& aName)
{
    if (TObjectRef<TQLboCustomer> listed = Member<TQLboCustomer>("Customers", aName))
        return listed;
    TQ1ImportedCustomerNames& imported = TQ1ImportedCustomerNames::Instance();
    if (const QString id = imported.Find(aName); !id.isEmpty()) {
        const auto known = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), id);
        if (auto* customer = dynamic_cast<TQLboCustomer*>(known.Get()))
            return TObjectRef<TQLboCustomer>(customer);
    }
    try {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(aName);
        customer->Store();
        imported.Add(aName, customer->Id());
        return customer;
    } catch (const std::exception&) {
        const auto placeholder = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), cNoCustomerID);
        return TObjectRef<TQLboCustomer>(dynamic_cast<TQLboCustomer*>(placeholder.Get()));
    }
}

// A picture that is no file, or no picture, is left out; the document
// still comes in.
void AddProofImage(TQLboFinDoc& aDoc, const QString& aPath)
{
    if (aPath.isEmpty() || !QFileInfo(aPath).isFile())
        return;
    QByteArray picture;
    try {
        picture = qlboReadPictureFile(aPath);
    } catch (const std::exception&) {
        return;
    }
    const auto image = NewObject<TQLboProofImage>("TQLboProofImage");
    image->SetFileName(aPath);
    image->SetImage(picture);
    image->SetPrint(true);
    aDoc.AddProofImage(image.Get());
}

QString DocumentNumber(const TFirstGenRecord& aRow, bool aArchived)
{
    return aArchived ? aRow.Text(QStringLiteral("OldId")) : TextAt(aRow, 0);
}

void ReadDocumentHeader(TQLboFinDoc& aDoc, const TFirstGenRecord& aRow, bool aArchived)
{
    const THeaderColumns& c = aArchived ? cArchived : cCurrent;
    aDoc.SetNumber(DocumentNumber(aRow, aArchived));
    aDoc.SetAutoNumber(false);
    aDoc.SetCustomer(CustomerNamed(TextAt(aRow, c.Customer)).Get());
    const QString address = TextAt(aRow, c.Address);
    aDoc.SetAddressField(QStringLiteral("BAddress"), address);
    aDoc.SetAddressField(QStringLiteral("SAddress"), address);
    aDoc.SetDescription(TextAt(aRow, c.Description));
    aDoc.SetProductionNotes(TextAt(aRow, c.ProductionNotes));
    aDoc.SetCoverLetter(TextAt(aRow, c.CoverLetter));
    aDoc.SetDate(At(aRow, c.Date).toDateTime());
    aDoc.SetDiscount(Member<TQLboDiscount>("Discounts", TextAt(aRow, c.Discount)).Get());
    aDoc.SetSalesperson(Member<TQLboSalesperson>("Salespeople", TextAt(aRow, c.Salesperson)).Get());
    aDoc.SetCustomerPO(TextAt(aRow, c.CustomerPO));
    if (!aArchived)
        AddProofImage(aDoc, TextAt(aRow, c.ProofImage));

    if (auto* estimate = dynamic_cast<TQLboEstimate*>(&aDoc))
        estimate->SetProductionDays(At(aRow, c.ProductionDays).toDouble());
    if (auto* job = dynamic_cast<TQLboJob*>(&aDoc)) {
        job->SetDueDate(At(aRow, c.DueDate).toDateTime());
        job->SetStatus(Member<TQLboJobStatusFlag>("JobStatusFlags", TextAt(aRow, c.Status)).Get());
    }
}

TQLboSalesTax* DefaultSalesTax()
{
    return SystemSettings ? SystemSettings->DefaultSalesTax() : nullptr;
}

void ReadLineItem(TQLboFinDoc& aDoc, const TFirstGenRecord& aItem, bool aArchived, const TQ1ItemLookups& aLookups)
{
    const int type = aItem.IntAt(aArchived ? 2 : 1);
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetPluginName(ItemPluginName(type));
    line->SetOverridden(type != 5);
    if (aItem.Int(QStringLiteral("ItemType")) == 11 && aItem.Int(QStringLiteral("I1")) > 1)
        line->SetOverridden(true);
    line->SetDescription(TextAt(aItem, cItemDescription));
    line->SetCopyAndColors(aItem.Text(QStringLiteral("CopyAndColors")));
    // A quantity of 0 is stored as 1; the prices divide by what is stored.
    line->SetQuantity(At(aItem, cItemQuantity).toDouble());
    const double quantityDiscount = type == 5 ? 0 : aItem.Float(QStringLiteral("QDisc"));
    if (std::fabs(quantityDiscount) < 0.0001)
        line->SetQuantityDiscount(nullptr);
    // Each and Total first: on an overridden line they also set the price
    // before the discount, which comes last.
    const double each = At(aItem, cItemEach).toDouble();
    line->SetEach(each);
    line->SetTotal(aItem.MoneyAt(cItemTotal));
    line->SetNonDiscountedEachPrice(each + quantityDiscount / line->Quantity());
    const bool taxable = At(aItem, cItemTaxable).toBool();
    line->SetTaxable(taxable);
    if (!taxable)
        line->SetSalesTax(nullptr);
    else if (!aArchived)
        line->SetSalesTax(DefaultSalesTax());
    line->SetPluginDataObject(BuildItemPluginXML(type, aItem, aLookups));

    TQLboHardNumbers* hard = line->HardNumbers();
    const auto money = [&](const char* aColumn) { return aItem.Money(QString::fromLatin1(aColumn)); };
    hard->SetMaterialCost(money("MaterialsCost"));
    hard->SetDesignLabor(money("DesignCharge"));
    hard->SetProductionLabor(money("ProductionCharge"));
    hard->SetMarginAdjustment(money("Margin"));
    hard->SetMarketLevelAdjustment(money("MarketLevel"));
    hard->SetQuantityDiscount(money("QDisc"));
    hard->SetShopWorkloadAdjustment(money("Workload"));
    hard->SetMaterialMarkup(money("MaterialsPrice") - money("MaterialsCost"));

    aDoc.LineItem()->AddLineItem(line.Get());
}

} // namespace
} // namespace kvQ1Documents

QString kvQ1SkippedLine(const QString& aRow, const std::exception& aError)
{
    return QStringLiteral("Skipped %1: %2").arg(aRow, kvErrorMessage(aError));
}

TQ1ImportedCustomerNames& TQ1ImportedCustomerNames::Instance()
{
    static TQ1ImportedCustomerNames names;
    return names;
}

TQ1DocumentImport::TQ1DocumentImport(const TFirstGenDatabase& aDatabase, TQ1ImportContext& aContext)
    : fDatabase(aDatabase), fContext(aContext)
{
}

void TQ1DocumentImport::ImportEstimates() { Import(TKind::Estimates); }
void TQ1DocumentImport::ImportJobs() { Import(TKind::Jobs); }
void TQ1DocumentImport::ImportArchives() { Import(TKind::Archives); }

void TQ1DocumentImport::Log(const QString& aText, bool aBefore, bool aAfter) const
{
    if (fContext.LogLine)
        fContext.LogLine(aText, aBefore, aAfter);
}

bool TQ1DocumentImport::Processing() const { return !fContext.Processing || fContext.Processing(); }

void TQ1DocumentImport::DeleteDocuments(const QString& aClassName)
{
    TBroker* broker = qlBroker();
    QStringList ids;
    {
        QSqlQuery q = broker->Execute(QStringLiteral("SELECT Id FROM FinDocs WHERE Class=?"), {aClassName});
        while (q.next())
            ids.append(q.value(0).toString());
    }
    // Through the persistence layer, so that the parts in tables of their
    // own (lines, proof images, attachments) go with their documents.
    qlInTransaction(broker, [&] {
        for (const QString& id : ids)
            if (auto doc = TPersistentObject::Retrieve(aClassName, id, broker))
                doc->Dispose(TConflictAction::Ignore);
        return 0;
    });
}

void TQ1DocumentImport::Import(TKind aKind)
{
    using namespace kvQ1Documents;
    if (!Processing())
        return;
    const bool archived = aKind == TKind::Archives;
    const QString caption = aKind == TKind::Estimates ? QStringLiteral("Estimates")
                            : aKind == TKind::Jobs    ? QStringLiteral("Jobs")
                                                      : QStringLiteral("Archives");
    Log(QStringLiteral("Importing ") + caption + QStringLiteral(": ") + Now(), true);
    if (!archived) {
        Log(QStringLiteral("Clearing Database"));
        DeleteDocuments(aKind == TKind::Estimates ? QStringLiteral("TQLboEstimate") : QStringLiteral("TQLboJob"));
    }

    const char* documentTable = aKind == TKind::Estimates ? "estimate" : aKind == TKind::Jobs ? "jobs" : "archives";
    const char* itemTable = aKind == TKind::Estimates ? "items-estimates"
                            : aKind == TKind::Jobs    ? "items-jobs"
                                                      : "architem";
    const auto documents = fDatabase.OpenTable(QString::fromLatin1(documentTable));
    const auto items = fDatabase.OpenTable(QString::fromLatin1(itemTable));
    // Which item rows belong to which document, by row number: one pass
    // over the item table, without holding its rows.
    const QString owner = archived ? QStringLiteral("ArchiveID") : QStringLiteral("EstimateID");
    QHash<qint32, QVector<int>> itemRows;
    {
        int row = 0;
        items->ForEach([&](const TFirstGenRecord& aItem) { itemRows[aItem.Int(owner)].append(row++); });
    }
    std::unique_ptr<TFirstGenTable> garments;
    if (fDatabase.HasTable(QStringLiteral("textiles")))
        garments = fDatabase.OpenTable(QStringLiteral("textiles"));
    const TQ1ItemLookups lookups = kvQ1ListLookups(fContext.UseMetricUnits, garments.get());

    const int count = documents->RecordCount();
    for (int i = 0; i < count; ++i) {
        if (fContext.ProcessEvents)
            fContext.ProcessEvents();
        if (!Processing())
            break;
        if (fContext.Progress)
            fContext.Progress(i + 1, count);
        // The document as the log names it, once its row has been read.
        QString document = QStringLiteral("record %1 of the table %2").arg(i + 1).arg(documents->Name());
        try {
            const TFirstGenRecord row = documents->Record(i);
            if (const QString number = DocumentNumber(row, archived); !number.isEmpty())
                document = (aKind == TKind::Estimates ? QStringLiteral("Estimate #")
                            : aKind == TKind::Jobs    ? QStringLiteral("Job #")
                                                      : QStringLiteral("Archive #")) +
                           number;
            ImportDocument(aKind, row, *items, itemRows.value(row.Int(QStringLiteral("ID"))), lookups);
        } catch (const std::exception& e) {
            // The document is skipped whole; the next row follows.
            Log(kvQ1SkippedLine(document, e));
        }
    }
    Log(QStringLiteral("Completed ") + caption + Now(), false, true);
}

void TQ1DocumentImport::ImportDocument(TKind aKind, const TFirstGenRecord& aRow, const TFirstGenTable& aItems,
                                       const QVector<int>& aItemRows, const TQ1ItemLookups& aLookups)
{
    using namespace kvQ1Documents;
    const bool archived = aKind == TKind::Archives;
    const bool job = aKind == TKind::Jobs || (archived && aRow.Bool(QStringLiteral("IsJob")));
    auto doc = NewObject<TQLboFinDoc>(job ? "TQLboJob" : "TQLboEstimate");
    if (archived)
        doc->SetArchived(true);
    ReadDocumentHeader(*doc, aRow, archived);
    for (int row : aItemRows)
        ReadLineItem(*doc, aItems.Record(row), archived, aLookups);
    if (archived) {
        doc->SetArchived(false);
        try {
            doc->RecalculateAll();
        } catch (const std::exception&) {
            // Archived again below all the same.
        }
        doc->SetArchived(true);
    }
    doc->Store();
    if (!archived) {
        fContext.HighestNumber = std::max(fContext.HighestNumber, aRow.Int(QStringLiteral("ID")));
        Log((job ? QStringLiteral("Imported Job #") : QStringLiteral("Imported Estimate #")) + doc->Number());
    } else {
        Log(QStringLiteral("Imported Archive #%1").arg(doc->Number()));
    }
}
