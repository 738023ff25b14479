// Vendors and customers, with the first generation's one-text addresses
// split into the billing fields.
#include "kvQ1Importer.h"

#include "NewObject.h"
#include "fgTable.h"
#include "kvuiDMCodeSite.h"
#include "qlboCustomer.h"
#include "qlboNote.h"
#include "qlboUser.h"
#include "qlboVendor.h"

#include <QRegularExpression>

namespace {

const QString cVendors = QStringLiteral("Vendors");
const QString cCustomers = QStringLiteral("Customers");

// Returns right after the removal, so the shifted indexes do no harm and a second equal line
// stays.
void RemoveFirstEqual(QStringList& aLines, const QString& aText)
{
    for (qsizetype i = 0; i < aLines.size(); ++i)
        if (aLines[i].compare(aText, Qt::CaseInsensitive) == 0) {
            aLines.removeAt(i);
            return;
        }
}

// The fields every company of the first generation has, and its address.
void SetCompanyFields(TQLboCompany& aCompany, const TFirstGenRecord& aRow)
{
    aCompany.SetCompanyName(aRow.Text(QStringLiteral("Company")));
    aCompany.SetContactName(aRow.Text(QStringLiteral("Contact")));
    aCompany.SetFax(aRow.Text(QStringLiteral("Fax")));
    aCompany.SetEmail(aRow.Text(QStringLiteral("Email")));
    aCompany.SetWebsite(aRow.Text(QStringLiteral("Web")));
    // The parser compares address lines with the company and contact names, so both have to be set
    // before this call.
    kvQ1ParseAddress(kvQ1AddressLines(aRow.Text(QStringLiteral("Address"))), aCompany);
    // Copies what the parser has just filled in, so it has to stay last.
    aCompany.CopyBillingAddressToShippingAddress();
}

} // namespace

// An empty address gives an empty list, not a list with one empty line. The pair of carriage
// return and line feed stands first in the pattern so that it counts as one break; blank lines are
// kept.
QStringList kvQ1AddressLines(const QString& aAddress)
{
    if (aAddress.isEmpty())
        return {};
    return aAddress.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void kvQ1ParseAddress(QStringList aAddress, TQLboCompany& aCompany)
{
    RemoveFirstEqual(aAddress, aCompany.CompanyName());
    RemoveFirstEqual(aAddress, aCompany.ContactName());
    for (QString& line : aAddress)
        line = line.trimmed();

    // Searched from the bottom, so a comma in a street line is not taken for the city's as long as
    // a line below has one. Without a comma no billing field is set.
    qsizetype cityLine = aAddress.size() - 1;
    while (cityLine >= 0 && !aAddress[cityLine].contains(QLatin1Char(',')))
        --cityLine;
    if (cityLine < 0)
        return;
    const QString& city = aAddress[cityLine];
    const qsizetype comma = city.indexOf(QLatin1Char(','));
    aCompany.SetBCity(city.left(comma));
    QString rest = city.mid(comma + 1);
    // Without this the first blank would be the one after the comma, and the state would come out
    // empty.
    if (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    if (const qsizetype blank = rest.indexOf(QLatin1Char(' ')); blank >= 0) {
        aCompany.SetBState(rest.left(blank));
        aCompany.SetBZip(rest.mid(blank + 1));
    }
    if (cityLine >= 1)
        aCompany.SetBAddress1(aAddress[0]);
    if (cityLine >= 2)
        aCompany.SetBAddress2(aAddress[1]);
}

void TkvQ1Importer::ImportVendors()
{
    RunListStep(
        QStringLiteral("Vendors"), QStringLiteral("supplier.db"), cVendors,
        [this](const TFirstGenRecord& aRow) {
            auto vendor = NewMember<TQLboVendor>("TQLboVendor", cVendors, aRow.Text(QStringLiteral("Company")));
            SetCompanyFields(*vendor, aRow);
            vendor->SetPhone1(aRow.Text(QStringLiteral("Phone")));
            vendor->Store();
            Imported(*vendor);
        },
        true);
}

// Written out instead of using RunListStep because the unknown customer has to be made after the
// list is cleared and before the rows are read.
void TkvQ1Importer::ImportCustomers()
{
    const QString caption = QStringLiteral("Customers");
    if (!BeginStep(caption))
        return;
    ClearList(cCustomers);
    const std::unique_ptr<TFirstGenTable> table = OpenQ1Table(QStringLiteral("customer.db"));

    // The customer of documents whose customer is not known.
    auto unknown = NewMember<TQLboCustomer>("TQLboCustomer", cCustomers, QStringLiteral("[Unknown Customer]"));
    unknown->SetId(QStringLiteral("NoCustomerRecord"));
    unknown->SetActive(false);
    unknown->Store();

    ForEachRow(*table, [this](const TFirstGenRecord& aRow) {
        auto customer = NewMember<TQLboCustomer>("TQLboCustomer", cCustomers, aRow.Text(QStringLiteral("Company")));
        // The customer is made outside the try so that the handler can log its name; after a
        // failure the next row goes on.
        try {
            SetCompanyFields(*customer, aRow);
            customer->SetPhone1(aRow.Text(QStringLiteral("Phone1")));
            customer->SetPhone2(aRow.Text(QStringLiteral("Phone2")));
            const QString notes = aRow.Text(QStringLiteral("Notes")).trimmed();
            // Notes of nothing but white space make no note.
            if (!notes.isEmpty()) {
                const auto note = NewObject<TQLboNote>("TQLboNote");
                note->SetUser(fNoteUser.Get());
                note->SetNote(notes);
                customer->AddNote(note.Get());
            }
            customer->Store();
            Imported(*customer);
        } catch (const std::exception& e) {
            CSErrors.SendException(e);
            LogLine(QStringLiteral("Failed! ") + customer->UniqueListName());
        }
    });
    RefreshList(cCustomers);
    CompleteStep(caption);
}
