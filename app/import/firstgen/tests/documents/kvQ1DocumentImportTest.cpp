// The import of first-generation estimates, jobs and archives into a
// scratch database through the real model: the documents with their
// numbers, customers, lists' members, totals and lines (plug-in names and
// XML), the customers made once for unknown names, proof images, archived
// documents recalculated and still archived, the earlier documents deleted
// without leaving parts behind, the highest number, rows that fail skipped
// whole, Cancel, and an imported estimate opened again with the same total.
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "EngineTestSupport.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "fgDatabase.h"
#include "fgFixtureDocumentTables.h"
#include "kvLists.h"
#include "kvQ1DocumentImport.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborRate.h"
#include "qlboLineItem.h"
#include "qlboOneDimensionalItem.h"
#include "qlboProofImage.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboSystemSettings.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSqlQuery>

#include <cmath>

#include <gtest/gtest.h>

namespace {

Currency Money(const char* aText) { return Currency::FromString(QString::fromLatin1(aText)).value(); }

QDateTime At(int aMonth, int aDay, int aHour = 10) { return QDateTime(QDate(2026, aMonth, aDay), QTime(aHour, 0)); }

TFgDocument Doc(qint32 aID, const char* aCustomer, const char* aDescription, const QDateTime& aDate)
{
    TFgDocument d;
    d.ID = aID;
    d.Customer = QString::fromUtf8(aCustomer);
    d.Description = QString::fromUtf8(aDescription);
    d.Date = aDate;
    return d;
}

class Q1DocumentImport : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("q1docs"));
        fBroker = fDatabase.NewBroker();
        TBroker::SetDefault(fBroker.get());
        TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
        ASSERT_EQ(builder.Build(), 0);
        TQ1ImportedCustomerNames::Instance().Clear();

        fTax = NewObject<TQLboSalesTax>("TQLboSalesTax");
        fTax->SetId(kvDefaultSalesTaxID);
        fTax->SetListID(QStringLiteral("SalesTaxes"));
        fTax->SetUniqueListName(QStringLiteral("Sales Tax"));
        fTax->SetPercentage(8);
        fTax->Store();
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        fSettings->SetDefaultSalesTax(fTax.Get());
        SetSystemSettings(fSettings.Get());

        Member<TQLboCustomer>("TQLboCustomer", "Customers", "Acme Signs");
        Member<TQLboDiscount>("TQLboDiscount", "Discounts", "Ten Percent")->SetPercentage(10);
        Member<TQLboSalesperson>("TQLboSalesperson", "Salespeople", "Dana");
        Member<TQLboJobStatusFlag>("TQLboJobStatusFlag", "JobStatusFlags", "Proofing");
        for (auto& member : fMembers)
            member->Store();
        for (const char* list : {"Customers", "Discounts", "Salespeople", "JobStatusFlags"})
            kvgListRegistry->FindList(QString::fromLatin1(list))->Refresh(true);

        fFolder = fgFixtureFolder(QStringLiteral("documents"));
        fContext.LogLine = [this](const QString& aText, bool aBefore, bool aAfter) {
            if (aBefore)
                fLog.append(QStringLiteral("---"));
            fLog.append(aText);
            if (aAfter)
                fLog.append(QStringLiteral("---"));
        };
        fContext.Processing = [] { return true; };
        fContext.ProcessEvents = [this] { ++fPumps; };
    }

    void TearDown() override
    {
        SetSystemSettings(nullptr);
        fMembers.clear();
        fSettings = {};
        fTax = {};
        if (kvgListRegistry)
            kvgListRegistry->Clear();
        if (fBroker) {
            fBroker->Disconnect();
            TBroker::SetDefault(nullptr);
            fBroker.reset();
        }
        fDatabase.Drop();
    }

    template <class T>
    T* Member(const char* aClass, const char* aList, const char* aName)
    {
        auto member = NewObject<T>(aClass);
        member->SetListID(QString::fromLatin1(aList));
        member->SetUniqueListName(QString::fromLatin1(aName));
        fMembers.emplace_back(member.Get());
        return member.Get();
    }

    // The shop's first-generation documents:
    //   estimate 1200  Acme Signs, 10 % off, Dana, a proof picture:
    //                  labour 4 x 5.00 = 20.00 taxed, 10.00 quantity discount;
    //                  free form 2 x 12.50 = 25.00 untaxed
    //   estimate 1100  "unknown co" (new customer): labour of quantity 0
    //   estimate 1150  "UNKNOWN CO": the same new customer
    //   estimate 1300  an embroidery line whose garment size is not listed:
    //                  skipped
    //   job 1500       Acme Signs, due 03/20, Proofing: retail 1 x 100.00
    //   archive 9000   a job: labour 2 x 30.00; archive 8000 an estimate
    void WriteShop()
    {
        const QString picture = QDir(fFolder).filePath(QStringLiteral("proof.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));

        TFgDocument e1200 = Doc(1200, "Acme Signs", "Storefront", At(3, 2));
        e1200.Address = "Acme Signs\n1 Main St";
        e1200.ProductionNotes = "Cut first";
        e1200.CoverLetter = "Dear Acme";
        e1200.Discount = "Ten Percent";
        e1200.Salesperson = "Dana";
        e1200.ProductionDays = 5;
        e1200.CustomerPO = "PO-7";
        e1200.ProofImage = picture;
        const TFgDocument e1100 = Doc(1100, "unknown co", "Window", At(3, 3));
        TFgDocument e1150 = Doc(1150, "UNKNOWN CO", "Door", At(3, 4));
        e1150.ProofImage = QDir(fFolder).filePath(QStringLiteral("no such picture.png"));
        const TFgDocument e1300 = Doc(1300, "Acme Signs", "Shirts", At(3, 5));
        const QVector<TFgItem> estimateItems = {
            {1200, 11, {{"Quantity", 4.0}, {"Description", "Install & wire"}, {"Each", 5.0}, {"Subtotal", 20.0},
                        {"Taxed", true}, {"QDisc", 10.0}, {"I1", 2}, {"S1", "Installer"}, {"B1", true},
                        {"MaterialsCost", 3.0}, {"MaterialsPrice", 4.5}, {"DesignCharge", 1.25}}},
            {1200, 5, {{"Quantity", 2.0}, {"Description", "Freight"}, {"Each", 12.5}, {"Subtotal", 25.0},
                       {"Taxed", false}, {"QDisc", 3.0}, {"C2", 10.0}}},
            {1100, 11, {{"Quantity", 0.0}, {"Description", "Survey"}, {"Each", 3.0}, {"Subtotal", 3.0},
                        {"Taxed", true}, {"QDisc", 2.0}}},
            {1150, 6, {{"Quantity", 1.0}, {"Description", "Note"}, {"Each", 0.0}, {"Subtotal", 0.0}}},
            {1300, 13, {{"Quantity", 1.0}, {"Description", "Logo"}, {"S1", "T100"}, {"I1", 1}, {"Each", 8.0},
                        {"Subtotal", 8.0}}},
        };
        fgWriteDocumentTables(fFolder, TFgDocumentKind::Estimates, {e1200, e1100, e1150, e1300}, estimateItems);
        fgWriteTextilesTable(fFolder, {fgGarmentRow("T100", {"S"}, {})});

        TFgDocument j1500 = Doc(1500, "Acme Signs", "Banner", At(3, 6));
        j1500.DueDate = At(3, 20);
        j1500.Status = "Proofing";
        fgWriteDocumentTables(fFolder, TFgDocumentKind::Jobs, {j1500},
                              {{1500, 4, {{"Quantity", 1.0}, {"Description", "Banner"}, {"Each", 100.0},
                                          {"Subtotal", 100.0}, {"Taxed", true}, {"S1", "Vinyl banner"}}}});

        TFgDocument a1 = Doc(1, "Acme Signs", "Old job", At(1, 5));
        a1.OldId = "9000";
        a1.IsJob = true;
        a1.DueDate = At(1, 9);
        TFgDocument a2 = Doc(2, "Acme Signs", "Old estimate", At(1, 6));
        a2.OldId = "8000";
        fgWriteDocumentTables(fFolder, TFgDocumentKind::Archives, {a1, a2},
                              {{1, 11, {{"Quantity", 2.0}, {"Description", "Old work"}, {"Each", 30.0},
                                        {"Subtotal", 60.0}, {"Taxed", false}}},
                               {2, 5, {{"Quantity", 1.0}, {"Description", "Old quote"}, {"Each", 7.0},
                                       {"Subtotal", 7.0}, {"Taxed", false}}}});
    }

    void ImportAll()
    {
        TFirstGenDatabase database(fFolder);
        TQ1DocumentImport import(database, fContext);
        import.ImportEstimates();
        import.ImportJobs();
        import.ImportArchives();
    }

    // The stored document of that class and number; null when none.
    template <class T>
    TObjectRef<T> Document(const char* aClass, const char* aNumber)
    {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT Id FROM FinDocs WHERE Class=? AND Number=?"),
                                       {QString::fromLatin1(aClass), QString::fromLatin1(aNumber)});
        if (!q.next())
            return {};
        const QString id = q.value(0).toString();
        q.finish();
        auto object = TPersistentObject::Retrieve(QString::fromLatin1(aClass), id);
        return TObjectRef<T>(dynamic_cast<T*>(object.Get()));
    }

    int Count(const QString& aSql, const QVariantList& aParams = {})
    {
        QSqlQuery q = fBroker->Execute(aSql, aParams);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Lines, proof images and attachments that no document or line holds.
    int OrphanedParts()
    {
        return Count("SELECT COUNT(*) FROM LineItems WHERE Id NOT IN (SELECT LineItemId FROM FinDocs WHERE "
                     "LineItemId IS NOT NULL) AND Id NOT IN (SELECT ChildId FROM LineItems_LineItems)") +
               Count("SELECT COUNT(*) FROM ProofImage WHERE Id NOT IN (SELECT ChildId FROM FinDocs_ProofImages)") +
               Count("SELECT COUNT(*) FROM FinDocs_ProofImages WHERE ChildId NOT IN (SELECT Id FROM ProofImage)") +
               Count("SELECT COUNT(*) FROM LineItems_LineItems WHERE ParentId NOT IN (SELECT Id FROM LineItems)");
    }

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    TObjectRef<TQLboSalesTax> fTax;
    TObjectRef<TQLboSystemSettings> fSettings;
    std::vector<TObjectRef<TQLboListMember>> fMembers;
    QString fFolder;
    TQ1ImportContext fContext;
    QStringList fLog;
    int fPumps = 0;
};

TEST_P(Q1DocumentImport, ImportsEstimatesWithTheirHeadersAndLines)
{
    WriteShop();
    ImportAll();

    auto estimate = Document<TQLboEstimate>("TQLboEstimate", "1200");
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->Customer()->UniqueListName(), QStringLiteral("Acme Signs"));
    EXPECT_EQ(estimate->AddressField(QStringLiteral("BAddress")), QStringLiteral("Acme Signs\n1 Main St"));
    EXPECT_EQ(estimate->AddressField(QStringLiteral("SAddress")), QStringLiteral("Acme Signs\n1 Main St"));
    EXPECT_EQ(estimate->Description(), QStringLiteral("Storefront"));
    EXPECT_EQ(estimate->ProductionNotes(), QStringLiteral("Cut first"));
    EXPECT_EQ(estimate->CoverLetter(), QStringLiteral("Dear Acme"));
    EXPECT_EQ(estimate->Date(), At(3, 2));
    EXPECT_EQ(estimate->Discount()->UniqueListName(), QStringLiteral("Ten Percent"));
    EXPECT_EQ(estimate->Salesperson()->UniqueListName(), QStringLiteral("Dana"));
    EXPECT_EQ(estimate->ProductionDays(), 5);
    EXPECT_EQ(estimate->GetCustomerPO(), QStringLiteral("PO-7"));
    EXPECT_FALSE(estimate->Archived());
    ASSERT_EQ(estimate->ProofImageCount(), 1);
    EXPECT_EQ(estimate->GetProofImages(0)->FileName(), QStringLiteral("proof.png"));
    EXPECT_TRUE(estimate->GetProofImages(0)->Print());
    EXPECT_FALSE(estimate->GetProofImages(0)->Image().isEmpty());

    // 20.00 + 25.00 = 45.00, less 10 % = 4.50; tax 8 % of the taxed 20.00
    // less 10 % = 1.44; 45.00 - 4.50 + 1.44 = 41.94.
    EXPECT_EQ(estimate->Subtotal(), Money("45.00"));
    EXPECT_EQ(estimate->DiscountAmt(), Money("4.50"));
    EXPECT_EQ(estimate->SalesTaxAmount(), Money("1.44"));
    EXPECT_EQ(estimate->Total(), Money("41.94"));

    TQLboLineItem* root = estimate->LineItem();
    ASSERT_EQ(root->LineItemCount(), 2);
    TQLboLineItem* labour = root->GetLineItems(0);
    EXPECT_EQ(labour->PluginName(), QStringLiteral("LaborItemsPlugin"));
    EXPECT_TRUE(labour->PluginDataObject().startsWith(QStringLiteral("<TkvpboLaborLineItem><LaborRateID>")));
    EXPECT_TRUE(labour->PluginDataObject().contains(QStringLiteral("<Description>Install &amp; wire</Description>")));
    EXPECT_EQ(labour->Description(), QStringLiteral("Install & wire"));
    EXPECT_TRUE(labour->Overridden());
    EXPECT_EQ(labour->Quantity(), 4);
    // 5.00 + 10.00 / 4 = 7.50 before the quantity discount.
    EXPECT_EQ(labour->Each(), 5.0);
    EXPECT_EQ(labour->NonDiscountedEachPrice(), 7.5);
    EXPECT_EQ(labour->Total(), Money("20.00"));
    EXPECT_TRUE(labour->Taxable());
    EXPECT_EQ(labour->STaxID(), kvDefaultSalesTaxID);
    EXPECT_EQ(labour->HardNumbers()->GetMaterialCost(), Money("3.00"));
    EXPECT_EQ(labour->HardNumbers()->GetMaterialMarkup(), Money("1.50"));
    EXPECT_EQ(labour->HardNumbers()->GetDesignLabor(), Money("1.25"));
    EXPECT_EQ(labour->HardNumbers()->GetQuantityDiscount(), Money("10.00"));

    // Free form: not overridden, no quantity discount, not taxed.
    TQLboLineItem* freeForm = root->GetLineItems(1);
    EXPECT_EQ(freeForm->PluginName(), QStringLiteral("FreeFormPlugin"));
    EXPECT_TRUE(freeForm->PluginDataObject().startsWith(QStringLiteral("<TkvpboFreeFormItem><CostEach>10</CostEach>")));
    EXPECT_FALSE(freeForm->Overridden());
    EXPECT_EQ(freeForm->QDiscID(), QString());
    EXPECT_EQ(freeForm->NonDiscountedEachPrice(), 12.5);
    EXPECT_EQ(freeForm->Total(), Money("25.00"));
    EXPECT_FALSE(freeForm->Taxable());
    EXPECT_EQ(freeForm->STaxID(), QString());
}

TEST_P(Q1DocumentImport, MakesAnUnknownCustomerOnceAndGuardsAQuantityOfZero)
{
    WriteShop();
    ImportAll();

    auto first = Document<TQLboEstimate>("TQLboEstimate", "1100");
    auto second = Document<TQLboEstimate>("TQLboEstimate", "1150");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Customer());
    EXPECT_EQ(first->Customer()->UniqueListName(), QStringLiteral("unknown co"));
    EXPECT_EQ(second->Customer()->Id(), first->Customer()->Id());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE ListID='Customers'"), 2);
    // A proof picture that is no file is left out.
    EXPECT_EQ(second->ProofImageCount(), 0);

    // Quantity 0 is stored as 1: 3.00 + 2.00 / 1 = 5.00 before the discount.
    TQLboLineItem* line = first->LineItem()->GetLineItems(0);
    EXPECT_EQ(line->Quantity(), 1);
    EXPECT_EQ(line->NonDiscountedEachPrice(), 5.0);
    EXPECT_TRUE(line->PluginDataObject().contains(QStringLiteral("<Each>3</Each>")));

    // A line of a type without plug-in gets neither name nor XML.
    TQLboLineItem* note = second->LineItem()->GetLineItems(0);
    EXPECT_EQ(note->PluginName(), QString());
    EXPECT_EQ(note->PluginDataObject(), QString());
}

TEST_P(Q1DocumentImport, ImportsJobsAndArchivesAndTheHighestNumber)
{
    WriteShop();
    ImportAll();

    auto job = Document<TQLboJob>("TQLboJob", "1500");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->DueDate(), QDate(2026, 3, 20));
    ASSERT_TRUE(job->Status());
    EXPECT_EQ(job->Status()->UniqueListName(), QStringLiteral("Proofing"));
    EXPECT_EQ(job->LineItem()->GetLineItems(0)->PluginName(), QStringLiteral("RetailItemsPlugin"));
    // 100.00 + 8 % tax.
    EXPECT_EQ(job->Total(), Money("108.00"));

    // Archived documents: recalculated (2 x 30.00), still archived.
    auto archivedJob = Document<TQLboJob>("TQLboJob", "9000");
    ASSERT_TRUE(archivedJob);
    EXPECT_TRUE(archivedJob->Archived());
    EXPECT_EQ(archivedJob->DueDate(), QDate(2026, 1, 9));
    EXPECT_EQ(archivedJob->Subtotal(), Money("60.00"));
    EXPECT_EQ(archivedJob->Total(), Money("60.00"));
    auto archivedEstimate = Document<TQLboEstimate>("TQLboEstimate", "8000");
    ASSERT_TRUE(archivedEstimate);
    EXPECT_TRUE(archivedEstimate->Archived());
    EXPECT_EQ(archivedEstimate->Total(), Money("7.00"));

    // The embroidery line whose garment is not listed skips its estimate.
    EXPECT_FALSE(Document<TQLboEstimate>("TQLboEstimate", "1300"));
    EXPECT_FALSE(fLog.contains(QStringLiteral("Imported Estimate #1300")));
    // 1200 and 1500 count; the skipped 1300 and the archive 9000 do not.
    EXPECT_EQ(fContext.HighestNumber, 1500);
    EXPECT_EQ(OrphanedParts(), 0);
}

TEST_P(Q1DocumentImport, LogsEachStepAndItsDocuments)
{
    WriteShop();
    ImportAll();
    ASSERT_GE(fLog.size(), 4);
    EXPECT_EQ(fLog[0], QStringLiteral("---"));
    EXPECT_TRUE(fLog[1].startsWith(QStringLiteral("Importing Estimates: "))) << fLog[1].toStdString();
    EXPECT_EQ(fLog[2], QStringLiteral("Clearing Database"));
    EXPECT_EQ(fLog.mid(3, 3), QStringList({"Imported Estimate #1200", "Imported Estimate #1100",
                                           "Imported Estimate #1150"}));
    // The estimate skipped, and why.
    EXPECT_EQ(fLog[6], QStringLiteral("Skipped Estimate #1300: The garment \"T100 - S\" is not in the garment list"));
    EXPECT_TRUE(fLog[7].startsWith(QStringLiteral("Completed Estimates"))) << fLog[7].toStdString();
    EXPECT_NE(fLog[7].mid(19, 1), QStringLiteral(" ")); // the date follows the caption directly
    EXPECT_EQ(fLog[8], QStringLiteral("---"));
    EXPECT_TRUE(fLog.contains(QStringLiteral("Imported Job #1500")));
    EXPECT_TRUE(fLog.contains(QStringLiteral("Imported Archive #9000")));
    EXPECT_TRUE(fLog.contains(QStringLiteral("Imported Archive #8000")));
    EXPECT_EQ(fLog.count(QStringLiteral("Clearing Database")), 2); // archives clear nothing
    EXPECT_EQ(fPumps, 4 + 1 + 2);
}

// The documents of earlier work go, archived or not, with their lines and
// pictures: nothing is left that no document holds.
TEST_P(Q1DocumentImport, DeletesEarlierDocumentsWithTheirParts)
{
    TQLboCustomer* customer = dynamic_cast<TQLboCustomer*>(fMembers.front().Get());
    for (bool archived : {false, true}) {
        auto old = NewObject<TQLboEstimate>("TQLboEstimate");
        old->SetCustomer(customer);
        old->SetNumber(archived ? QStringLiteral("77") : QStringLiteral("76"));
        old->SetAutoNumber(false);
        auto group = NewObject<TQLboLineItem>("TQLboLineItem");
        group->SetIsGroupItem(true);
        group->AddLineItem(NewObject<TQLboLineItem>("TQLboLineItem").Get());
        old->LineItem()->AddLineItem(group.Get());
        auto picture = NewObject<TQLboProofImage>("TQLboProofImage");
        picture->SetImage(QByteArray("not really a picture"));
        old->AddProofImage(picture.Get());
        old->SetArchived(archived);
        old->Store();
    }
    auto oldJob = NewObject<TQLboJob>("TQLboJob");
    oldJob->SetNumber(QStringLiteral("78"));
    oldJob->SetAutoNumber(false);
    oldJob->SetCustomer(customer);
    oldJob->LineItem()->AddLineItem(NewObject<TQLboLineItem>("TQLboLineItem").Get());
    oldJob->Store();
    ASSERT_EQ(Count("SELECT COUNT(*) FROM ProofImage"), 2);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM LineItems"), 8); // 2 x (root, group, line) + (root, line)

    TQ1DocumentImport::DeleteDocuments(QStringLiteral("TQLboEstimate"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FinDocs WHERE Class='TQLboEstimate'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Estimates"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ProofImage"), 0);
    // The job keeps its root line and its line.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LineItems"), 2);
    EXPECT_EQ(OrphanedParts(), 0);
    EXPECT_TRUE(Document<TQLboJob>("TQLboJob", "78"));

    WriteShop();
    ImportAll();
    EXPECT_FALSE(Document<TQLboJob>("TQLboJob", "78"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FinDocs"), 6);
    EXPECT_EQ(OrphanedParts(), 0);
}

TEST_P(Q1DocumentImport, CancelStopsAtTheNextRowAndLaterStepsDoNothing)
{
    WriteShop();
    int rows = 0;
    fContext.Processing = [&] { return rows < 1; };
    fContext.ProcessEvents = [&] { ++rows; };
    ImportAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FinDocs"), 0);
    ASSERT_FALSE(fLog.isEmpty());
    EXPECT_TRUE(fLog.last() == QStringLiteral("---") &&
                fLog[fLog.size() - 2].startsWith(QStringLiteral("Completed Estimates")));
    EXPECT_FALSE(fLog.join('\n').contains(QStringLiteral("Jobs")));
}

// What the import stored reads back as the same document: opened again and
// recalculated, the estimate keeps its total.
TEST_P(Q1DocumentImport, AnImportedEstimateReopensWithTheSameTotal)
{
    WriteShop();
    ImportAll();
    QString id;
    {
        auto imported = Document<TQLboEstimate>("TQLboEstimate", "1200");
        ASSERT_TRUE(imported);
        id = imported->Id();
    }
    fBroker->Disconnect();
    fBroker = fDatabase.NewBroker();
    TBroker::SetDefault(fBroker.get());
    auto reopened = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
    auto* estimate = dynamic_cast<TQLboEstimate*>(reopened.Get());
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->Total(), Money("41.94"));
    estimate->RecalculateAll();
    EXPECT_EQ(estimate->Total(), Money("41.94"));
    EXPECT_EQ(estimate->LineItem()->GetLineItems(0)->NonDiscountedEachPrice(), 7.5);
}

// The lines' XML refers to the members of the cached lists: a labour
// rate by its Id, a one-dimensional item with the unit of its length.
TEST_P(Q1DocumentImport, LinesReferToTheMembersOfTheLists)
{
    const QString dimensionalList = QStringLiteral("OneDimensionalItems_AcctLink");
    kvgListRegistry->RegisterList(dimensionalList, QStringLiteral("One-Dimensional Item"),
                                  QStringLiteral("One-Dimensional Items"), ltOneDimensionalItem, QString(), {});
    const auto unregister = qScopeGuard([&] { kvgListRegistry->UnRegisterList(dimensionalList); });
    TQLboLaborRate* rate = Member<TQLboLaborRate>("TQLboLaborRate", "LaborRates_AcctLink", "Installer");
    auto* trim = Member<TQLboOneDimensionalItem>("TQLboOneDimensionalItem", "OneDimensionalItems_AcctLink", "Trim");
    trim->Length()->SetUnitType(euFeet);
    rate->Store();
    trim->Store();
    for (const QString& list : {QStringLiteral("LaborRates_AcctLink"), dimensionalList})
        kvgListRegistry->FindList(list)->Refresh(true);

    TFgDocument doc = Doc(1400, "Acme Signs", "Trim work", At(3, 9));
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Estimates, {doc},
                          {{1400, 11, {{"Quantity", 1.0}, {"Subtotal", 40.0}, {"Each", 40.0}, {"S1", "Installer"}}},
                           {1400, 10, {{"Quantity", 1.0}, {"Subtotal", 9.0}, {"Each", 9.0}, {"S1", "Trim"},
                                       {"F3", 12.0}}}});
    TFirstGenDatabase database(fFolder);
    TQ1DocumentImport(database, fContext).ImportEstimates();

    auto estimate = Document<TQLboEstimate>("TQLboEstimate", "1400");
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->LineItem()->GetLineItems(0)->PluginDataObject().startsWith(
        QStringLiteral("<TkvpboLaborLineItem><LaborRateID>%1</LaborRateID>").arg(rate->Id())));
    EXPECT_TRUE(estimate->LineItem()->GetLineItems(1)->PluginDataObject().startsWith(
        QStringLiteral("<TkvpboDimensionalLineItem><Length>12</Length><Width>0</Width><Depth>0</Depth>"
                       "<DimItemType>0</DimItemType><Units>2</Units>")))
        << estimate->LineItem()->GetLineItems(1)->PluginDataObject().toStdString();
    EXPECT_TRUE(estimate->LineItem()->GetLineItems(1)->PluginDataObject().contains(
        QStringLiteral("<OneDimItemID>%1</OneDimItemID>").arg(trim->Id())));
}

// The generated set the benchmark imports: every document and line comes
// in, the documents spread over the customers it names.
TEST_P(Q1DocumentImport, ImportsAGeneratedSet)
{
    const QStringList customers = fgWriteGeneratedDocuments(fFolder, 3, 4, 5);
    ASSERT_EQ(customers.size(), 3);
    ImportAll();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FinDocs WHERE Class='TQLboEstimate'"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FinDocs WHERE Class='TQLboJob'"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LineItems"), 8 * (1 + 5));
    // "Acme Signs" of the shop and the three generated customers.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE ListID='Customers'"), 4);
    // Estimates 1000-1003, jobs 1004-1007.
    EXPECT_EQ(fContext.HighestNumber, 1007);
    EXPECT_EQ(OrphanedParts(), 0);
}

// A document with a value that cannot be read (a header date or a line's
// price that is not a number), an amount or a whole number beyond its range
// in one of its lines is skipped whole, and the log names it and the reason.
TEST_P(Q1DocumentImport, ADocumentWithAValueThatCannotBeReadIsSkippedAndLogged)
{
    const double nan = std::nan("");
    TFgDocument undated = Doc(1700, "Acme Signs", "Undated", At(3, 2));
    undated.Columns = {{"Date", nan}};
    const auto line = [](int aDocument, int aType, const QVariantMap& aOver) {
        QVariantMap columns = {{"Quantity", 1.0}, {"Description", "Sign"}, {"Each", 5.0}, {"Subtotal", 5.0}};
        for (auto it = aOver.begin(); it != aOver.end(); ++it)
            columns[it.key()] = it.value();
        return TFgItem{aDocument, aType, columns};
    };
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Estimates,
                          {Doc(1600, "Acme Signs", "Unpriced", At(3, 1)), undated,
                           Doc(1800, "Acme Signs", "Costly", At(3, 3)), Doc(1900, "Acme Signs", "Pulls", At(3, 4)),
                           Doc(2000, "Acme Signs", "Sound", At(3, 5))},
                          {line(1600, 5, {{"Each", nan}}), line(1800, 5, {{"MaterialsCost", 1e300}}),
                           line(1900, 9, {{"F8", 1e300}}), line(2000, 5, {})});
    TFirstGenDatabase database(fFolder);
    TQ1DocumentImport(database, fContext).ImportEstimates();

    const QString unread = QStringLiteral("The field %1 of record %2 of the table %3 of Quillary 1 cannot be read: ");
    QStringList skipped;
    for (const QString& line : fLog)
        if (line.startsWith(QStringLiteral("Skipped ")))
            skipped.append(line);
    ASSERT_EQ(skipped.size(), 4) << fLog.join('\n').toStdString();
    EXPECT_EQ(skipped[0], QStringLiteral("Skipped Estimate #1600: ") + unread.arg("Each").arg(1).arg("items-estimates") +
                              QStringLiteral("it is not a number."));
    EXPECT_EQ(skipped[1], QStringLiteral("Skipped Estimate #1700: ") + unread.arg("Date").arg(2).arg("estimate") +
                              QStringLiteral("it is not a number."));
    EXPECT_TRUE(skipped[2].startsWith(QStringLiteral("Skipped Estimate #1800: ") +
                                      unread.arg("MaterialsCost").arg(2).arg("items-estimates")))
        << skipped[2].toStdString();
    EXPECT_TRUE(skipped[2].contains(QStringLiteral("beyond the largest amount"))) << skipped[2].toStdString();
    EXPECT_EQ(skipped[3], QStringLiteral("Skipped Estimate #1900: ") + unread.arg("F8").arg(3).arg("items-estimates") +
                              QStringLiteral("1e+300 is not a whole number from -2147483648 to 2147483647."));
    for (const char* number : {"1600", "1700", "1800", "1900"})
        EXPECT_FALSE(Document<TQLboEstimate>("TQLboEstimate", number)) << number;
    EXPECT_TRUE(Document<TQLboEstimate>("TQLboEstimate", "2000"));
    EXPECT_EQ(fContext.HighestNumber, 2000);
    EXPECT_EQ(OrphanedParts(), 0);
}

INSTANTIATE_BOTH_ENGINES(Q1DocumentImport);

} // namespace
