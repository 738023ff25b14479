#include "GallerySample.h"

#include "NewObject.h"
#include "PersistentModel.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvDBIntf.h"
#include "kvLists.h"
#include "qlboDiscount.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboTerms.h"

#include <QDir>

namespace {

template <class T>
TObjectRef<T> New(const char* aClass, const QString& aName, const QString& aCategory = QString())
{
    auto member = NewObject<T>(aClass);
    member->SetUniqueListName(aName);
    member->SetCategory(aCategory);
    return member;
}

TObjectRef<TQLboSalesTax> Tax(const QString& aName, double aPercent, const QString& aDescription)
{
    auto tax = New<TQLboSalesTax>("TQLboSalesTax", aName, QStringLiteral("Rates"));
    tax->SetPercentage(aPercent);
    tax->SetDescription(aDescription);
    tax->StoreMe();
    return tax;
}

} // namespace

TGallerySample::TGallerySample(const QString& aFolder)
{
    BuildCoreModel();
    fFolder = aFolder;
    fDB = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
    // The program's module, as the program's start-up sets it.
    DM_DB = fDB;
    QDir().mkpath(aFolder);
    fDB->Connect(aFolder, true);
    Seed();
    kvgListRegistry->RefreshAllLists(true);
}

TGallerySample::~TGallerySample()
{
    fDB->Disconnect(false);
    kvgDatabase = nullptr;
}

TkvCachedList* TGallerySample::List(const QString& aName) const
{
    return kvgListRegistry->FindList(aName);
}

void TGallerySample::Seed()
{
    auto state = Tax(QStringLiteral("State Tax"), 6, QStringLiteral("State sales tax"));
    auto county = Tax(QStringLiteral("County Tax"), 1.5, QStringLiteral("Franklin County"));
    Tax(QStringLiteral("City Tax"), 0.75, QStringLiteral("City of Riverton"));
    auto outOfState = Tax(QStringLiteral("Out of State"), 0, QStringLiteral("No tax on shipped orders"));
    outOfState->SetActive(false);
    outOfState->StoreMe();
    auto group = New<TQLboSalesTax>("TQLboSalesTax", QStringLiteral("State + County"), QStringLiteral("Groups"));
    group->SetTaxType(stGroup);
    group->AddSalesTax(state.Get());
    group->AddSalesTax(county.Get());
    group->SetDescription(QStringLiteral("State and county together"));
    group->StoreMe();

    const struct
    {
        const char* Name;
        TQLTermsType Type;
        const char* Description;
    } terms[] = {
        {"Net 30", ttInvoiceTerms, "Payment due within 30 days of the invoice date."},
        {"Net 15", ttInvoiceTerms, "Payment due within 15 days of the invoice date."},
        {"Due on Receipt", ttInvoiceTerms, "Payment due when the work is delivered."},
        {"50% Deposit", ttEstimateTerms, "Half of the total is due when the order is placed."},
    };
    for (const auto& t : terms) {
        auto term = New<TQLboTerms>("TQLboTerms", QString::fromLatin1(t.Name));
        term->SetTermsType(t.Type);
        term->SetDescription(QString::fromLatin1(t.Description));
        term->StoreMe();
    }

    const struct
    {
        const char* Name;
        double Percent;
    } discounts[] = {{"Repeat Customer", 5}, {"Non-profit", 10}, {"Trade", 15}};
    for (const auto& d : discounts) {
        auto discount = New<TQLboDiscount>("TQLboDiscount", QString::fromLatin1(d.Name));
        discount->SetPercentage(d.Percent);
        discount->StoreMe();
    }

    // The quantity discount every new database holds, which the pricing
    // plug-ins' settings name until the shop chooses another.
    auto quantity = New<TQLboQuantityDiscount>("TQLboQuantityDiscount", QStringLiteral("Default Quantity Discount"));
    quantity->SetId(QStringLiteral("qSystem - Default QuanDisc"));
    quantity->SetListID(QStringLiteral("QuantityDiscounts"));
    quantity->SetNumPieces(5);
    quantity->StoreMe();
}

bool TCachedListSource::HoldsClass(const QString& aClassName) const
{
    return TPersistentModel::Live()->IsA(aClassName, fList->InstantObjectClassName());
}

MemTable TCachedListSource::Members() const
{
    return *fList->CreateDataSet();
}

QVariantList TCachedListSource::Member(const QString& aId) const
{
    if (fList->CachedValue(aId, QStringLiteral("ID")).isNull())
        return {};
    QVariantList values;
    for (const QString& column : fList->CacheColumns())
        values << fList->CachedValue(aId, column);
    return values;
}
