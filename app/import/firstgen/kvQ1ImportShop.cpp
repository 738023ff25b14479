// The shop's own settings and its small lists: labour rates, the default
// sales tax and quantity discount, the logo and titles, terms, salespeople,
// repeat labour items, discounts and job status flags.
#include "kvQ1Importer.h"

#include "fgDatabase.h"
#include "fgTable.h"
#include "kvCurrency.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "qlboCompanyLogo.h"
#include "qlboDiscount.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborRate.h"
#include "qlboMeasure.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QScopeGuard>

namespace {

const QString cLaborRates = QStringLiteral("LaborRates_AcctLink");
const QString cSalesTaxes = QStringLiteral("SalesTaxes");
const QString cQuantityDiscounts = QStringLiteral("QuantityDiscounts");
const QString cTerms = QStringLiteral("Terms");

} // namespace

// Fills the shop's settings and the built-in rates, tax and discount from one row. It has to run
// before ImportRepeatLaborItems, which adds to the labour rates without clearing them.
void TkvQ1Importer::ImportShopDefaults()
{
    const QString caption = QStringLiteral("Shop Defaults");
    if (!BeginStep(caption))
        return;
    // Checked before a list is cleared, as is the opening of the table, so that either failure
    // leaves the existing entries alone.
    if (!SystemSettings)
        throw EkvError(QStringLiteral("The system settings are not loaded."));
    const std::unique_ptr<TFirstGenTable> table = OpenQ1Table(QStringLiteral("shop.db"));
    LogLine(QStringLiteral("Clearing List"));
    // Clears three lists in one step. A list that is not registered is passed over.
    for (const QString& name : {cLaborRates, cSalesTaxes, cQuantityDiscounts})
        if (TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(name) : nullptr)
            list->DisposeAllItemsInList(true);
    // The shop table has the one row.
    const TFirstGenRecord shop = table->Record(0);

    LogLine(QStringLiteral("Production rate"));
    auto production = NewMember<TQLboLaborRate>("TQLboLaborRate", cLaborRates, QStringLiteral("Production"));
    // The built-in entries get fixed Ids in place of their own, so they can be found by Id
    // whatever they are called. The Id has to be set before Store.
    production->SetId(QStringLiteral("qSystem - Production Labor Rate"));
    production->SetRate(shop.Float(QStringLiteral("CombinedProductionRate")), briHour);
    // This flag, not the name, marks which of the two rates is for design work.
    production->SetIsDesignRate(false);
    production->Store();

    LogLine(QStringLiteral("Design rate"));
    auto design = NewMember<TQLboLaborRate>("TQLboLaborRate", cLaborRates, QStringLiteral("Design"));
    design->SetId(QStringLiteral("qSystem - Design Labor Rate"));
    design->SetRate(shop.Float(QStringLiteral("CombinedDesignRate")), briHour);
    design->SetIsDesignRate(true);
    design->Store();

    LogLine(QStringLiteral("Company Logo"));
    TQLboCompanyLogo* logo = SystemSettings->CompanyLogo();
    const QByteArray picture = shop.Value(QStringLiteral("Logo")).toByteArray();
    // A logo the reader could not read whole is no picture: the shop keeps
    // the logo it has and is told, and the import goes on.
    if (shop.MemoCut(QStringLiteral("Logo"))) {
        LogLine(QStringLiteral("The logo is too large to be read and was not imported."));
    } else if (!picture.isEmpty()) {
        // A picture that SetLogo refuses with an EkvError is logged and the import goes on;
        // exceptions of other types end the step. An empty picture does not get here, so it does
        // not wipe out the present logo.
        try {
            logo->SetLogo(picture);
        } catch (const EkvError& e) {
            LogLine(QStringLiteral("The logo was not imported: ") + e.Message());
        }
    }
    // The unit first, so that the logo's size limits judge the value in its
    // own unit.
    for (TQLboDistanceMeasure* side : {logo->Width(), logo->Height()})
        side->SetUnitType(LengthUnit());
    logo->Width()->SetMeasurement(shop.Float(QStringLiteral("LogoWidth")), LengthUnit());
    logo->Height()->SetMeasurement(shop.Float(QStringLiteral("LogoHeight")), LengthUnit());

    LogLine(QStringLiteral("Sales Tax"));
    // The name of the tax is read from the column DefSubstrate, whatever that column is called; an
    // empty one gives the name Sales Tax.
    QString taxName = shop.Text(QStringLiteral("DefSubstrate"));
    if (taxName.isEmpty())
        taxName = QStringLiteral("Sales Tax");
    auto tax = NewMember<TQLboSalesTax>("TQLboSalesTax", cSalesTaxes, taxName);
    tax->SetId(kvDefaultSalesTaxID);
    tax->SetTaxType(stRate);
    tax->SetPercentage(shop.Float(QStringLiteral("TaxRate")));
    tax->Store();
    // Changes the settings in memory; the Store at the end of the step saves them.
    SystemSettings->SetDefaultSalesTax(tax.Get());

    LogLine(QStringLiteral("Quantity Discount"));
    auto discount = NewMember<TQLboQuantityDiscount>("TQLboQuantityDiscount", cQuantityDiscounts,
                                                     QStringLiteral("Default Quantity Discount"));
    discount->SetId(QStringLiteral("qSystem - Default QuanDisc"));
    const qint32 pieces = shop.Int(QStringLiteral("QDPBEvery"));
    discount->SetNumPieces(pieces);
    // The table's percentage is for a single piece, the new discount's for a whole group, hence
    // the product: a step of 10 pieces at 0.5 gives 5 for every 10 pieces. A step of 0 gives a
    // discount of 0.
    discount->SetDiscountPerNumPieces(pieces * shop.Float(QStringLiteral("QDPercent")));
    discount->SetMaxDiscount(shop.Float(QStringLiteral("QDMax")));
    discount->Store();

    LogLine(QStringLiteral("Miscellaneous settings"));
    // A title the first generation never set keeps the shop's own ("Estimate"
    // on a new database), as an unset invoice title gives "Invoice": an
    // estimate is never printed under a bare number.
    const QString estimateTitle = shop.Text(QStringLiteral("DefEstimateTitle"));
    // Trimming serves the test alone: a title of blanks counts as unset, while a real one is kept
    // with its blanks and cut to cTitleLength characters.
    if (!estimateTitle.trimmed().isEmpty())
        SystemSettings->SetDefaultEstimateTitle(estimateTitle.left(cTitleLength));
    const QString jobTitle = TFirstGenDatabase::InvoiceTitle();
    SystemSettings->SetDefaultJobTitle(jobTitle.left(cTitleLength));
    // Stored once, after the logo, the default tax and the titles have been set, so changes to the
    // settings belong above this line.
    SystemSettings->Store();

    RefreshList(cLaborRates);
    RefreshList(cSalesTaxes);
    CompleteStep(caption);
}

// Estimate and invoice terms share one list and are told apart by their type. This step goes
// through RunListStep with that list, so it has to come before ImportInvoiceTerms, which keeps
// what it finds there.
void TkvQ1Importer::ImportEstimateTerms()
{
    RunListStep(QStringLiteral("Estimate Terms"), QStringLiteral("terms.db"), cTerms, [this](const TFirstGenRecord& aRow) {
        auto terms = NewMember<TQLboTerms>("TQLboTerms", cTerms, aRow.Text(QStringLiteral("Terms")));
        terms->SetTermsType(ttEstimateTerms);
        terms->Store();
        Imported(*terms);
    });
}

void TkvQ1Importer::ImportInvoiceTerms()
{
    const QString caption = QStringLiteral("Invoice Terms");
    if (!BeginStep(caption))
        return;
    // The estimate terms of the step before stay in the list.
    TkvCachedList* list = ClearList(cTerms, true);
    list->SetAutoRefresh(true);
    // Switches automatic refreshing off again on every way out. It is set up before the table is
    // opened, so an exception from there or from a row is covered too.
    const auto autoRefreshOff = qScopeGuard([list] { list->SetAutoRefresh(false); });
    const std::unique_ptr<TFirstGenTable> table = OpenQ1Table(QStringLiteral("invterms.db"));
    ForEachRow(*table, [this](const TFirstGenRecord& aRow) {
        auto terms = NewMember<TQLboTerms>("TQLboTerms", cTerms, aRow.Text(QStringLiteral("Terms")));
        terms->SetTermsType(ttInvoiceTerms);
        terms->Store();
        Imported(*terms);
    });
    CompleteStep(caption);
    RefreshList(cTerms);
}

// The name is the one column taken over; a salesperson gets nothing else from the table.
void TkvQ1Importer::ImportSalespeople()
{
    const QString listName = QStringLiteral("Salespeople");
    RunListStep(QStringLiteral("Salespeople"), QStringLiteral("salespeople.db"), listName,
                [this, listName](const TFirstGenRecord& aRow) {
                    auto person = NewMember<TQLboSalesperson>("TQLboSalesperson", listName,
                                                              aRow.Text(QStringLiteral("Name")));
                    person->Store();
                    Imported(*person);
                });
}

// Adds the shop's repeat labour to the list that already holds the Production and Design rates of
// ImportShopDefaults, which is why ClearList is not called here.
void TkvQ1Importer::ImportRepeatLaborItems()
{
    const QString caption = QStringLiteral("Repeat Labor Items");
    if (!BeginStep(caption))
        return;
    // The shop defaults cleared the list and made the two built-in rates,
    // which stay the only ones of their names.
    LogLine(QStringLiteral("Not Clearing List -- was cleared on labor rates import"));
    const std::unique_ptr<TFirstGenTable> table = OpenQ1Table(QStringLiteral("rptlabor.db"));
    ForEachRow(*table, [this](const TFirstGenRecord& aRow) {
        const QString name = aRow.Text(QStringLiteral("Description"));
        // Compared without regard to letter case, so design or PRODUCTION is left out as well.
        // Such rows are passed over without a log line.
        if (name.compare(QStringLiteral("Design"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("Production"), Qt::CaseInsensitive) == 0)
            return;
        auto rate = NewMember<TQLboLaborRate>("TQLboLaborRate", cLaborRates, name);
        // The rate is read as money and set apart from its interval, which is fixed to the hour,
        // the same basis as the two built-in rates.
        rate->SetBaseRate(aRow.Money(QStringLiteral("Rate")));
        rate->SetBaseRateInterval(briHour);
        rate->SetDescription(aRow.Text(QStringLiteral("Longdesc")));
        rate->Store();
        Imported(*rate);
    });
    CompleteStep(caption);
    RefreshList(cLaborRates);
}

void TkvQ1Importer::ImportDiscounts()
{
    const QString listName = QStringLiteral("Discounts");
    RunListStep(QStringLiteral("Discounts"), QStringLiteral("discount.db"), listName,
                [this, listName](const TFirstGenRecord& aRow) {
                    auto discount =
                        NewMember<TQLboDiscount>("TQLboDiscount", listName, aRow.Text(QStringLiteral("Discount")));
                    // The column Amount is taken as a percentage, not as a sum of money.
                    discount->SetPercentage(aRow.Float(QStringLiteral("Amount")));
                    discount->Store();
                    Imported(*discount);
                });
}

void TkvQ1Importer::ImportJobStatusFlags()
{
    const QString listName = QStringLiteral("JobStatusFlags");
    // Counts the flags stored so far, across the rows, and so decides which of them get the
    // built-in Ids.
    int stored = 0;
    RunListStep(QStringLiteral("Job Status Flags"), QStringLiteral("jobstatusflags.db"), listName,
                [this, listName, &stored](const TFirstGenRecord& aRow) {
                    auto flag = NewMember<TQLboJobStatusFlag>("TQLboJobStatusFlag", listName,
                                                              aRow.Text(QStringLiteral("Description")));
                    // The first two flags are the built-in completed and
                    // in-process flags.
                    if (stored == 0)
                        flag->SetId(QStringLiteral("qSystem - CompletedFlag"));
                    else if (stored == 1)
                        flag->SetId(QStringLiteral("qSystem - InProcessFlag"));
                    flag->Store();
                    // Counted after Store, so a flag that fails to store does not use up a
                    // built-in Id: if the first row fails, the second becomes the completed flag.
                    // The result depends on the order of the rows in the table.
                    ++stored;
                    Imported(*flag);
                });
}
