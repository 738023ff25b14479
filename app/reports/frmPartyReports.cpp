/*
 * Fills the option controls of four report dialogs and copies the choices made there into a
 * settings object. Each constructor creates and lays out the controls, InitializeDefaults loads
 * the names and preselects, and ApplyUIToSettings reads the controls back. The customer,
 * salesperson, status and vendor names come through kvReportChoiceList, and choices travel onward
 * as those texts, not as objects. The class returned by CreateSettings has to agree with the cast
 * in ApplyUIToSettings of the same form.
 */
#include "frmPartyReports.h"

#include "dmPartyReports.h"
#include "kvLists.h"
#include "loDateRangePickerFrame.h"
#include "qlboListMember.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>

namespace {

// The box is a child of aParent, which deletes it. Because it can't be edited, currentText() is
// one of the loaded entries, or empty when nothing is selected.
QComboBox* ReportCombo(QWidget* aParent, const char* aName)
{
    auto* combo = new QComboBox(aParent);
    combo->setObjectName(QString::fromLatin1(aName));
    combo->setEditable(false);
    combo->setMinimumWidth(220);
    return combo;
}

TDateRangePickerFrame* ReportDatePicker(QWidget* aParent)
{
    auto* picker = new TDateRangePickerFrame(aParent);
    picker->setObjectName(QStringLiteral("DateRange"));
    return picker;
}

// The unique name of the report's object when it is of that class.
QString ReportObjectName(TPersistentObject* aObject, const char* aClassName)
{
    // dynamic_cast gives null for a null object as well as for one of an unrelated class, so a
    // dialog opened without a record ends up with an empty name, which the callers take as nothing
    // to preselect.
    auto* member = dynamic_cast<TQLboListMember*>(aObject);
    return member && member->ClassName() == QLatin1String(aClassName) ? member->UniqueListName() : QString();
}

void ChooseText(QComboBox* aCombo, const QString& aText)
{
    // Falls back to the first entry when the name is missing, and to -1 only when the box is
    // empty. With the entries A, B and C, "B" selects index 1, while "X" gets -1 from findText and
    // so selects 0.
    const int index = aText.isEmpty() ? -1 : aCombo->findText(aText, Qt::MatchExactly);
    aCombo->setCurrentIndex(index >= 0 ? index : (aCombo->count() > 0 ? 0 : -1));
}

} // namespace

QStringList kvReportChoiceList(const QString& aListName, const QString& aAllEntry)
{
    QStringList names;
    // Without a registry, or when it has no list of that name, the names stay empty and the result
    // holds at most aAllEntry.
    if (TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(aListName) : nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back at the end of this block, also when the refresh throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        list->Refresh(false, 45);
        list->GetUniqueListNames(names, true, false);
    }
    // Only the first position is compared, so a member of the same name further down doesn't stop
    // the entry from being added. An empty list still yields the entry by itself.
    if (!aAllEntry.isEmpty() && (names.isEmpty() || names.first() != aAllEntry))
        names.prepend(aAllEntry);
    return names;
}

// ---------------------------------------------------------------------------

TCustomerHistoryReportForm::TCustomerHistoryReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    setWindowTitle(tr("Customer History Report"));
    cbCustomer = ReportCombo(OptionsPanel(), "cbCustomer");
    DateRange = ReportDatePicker(OptionsPanel());
    // Constructing the layout with the panel installs it there, which works only while the panel
    // has no layout yet. TConversionReportForm adds its rows to the inherited OptionsLayout()
    // instead.
    auto* layout = new QFormLayout(OptionsPanel());
    layout->addRow(tr("Select a customer:"), cbCustomer);
    layout->addRow(DateRange);
}

void TCustomerHistoryReportForm::InitializeDefaults()
{
    TBaseReportForm::InitializeDefaults();
    // Clearing first keeps the customers from being listed twice if the defaults are set again.
    cbCustomer->clear();
    cbCustomer->addItems(kvReportChoiceList(QStringLiteral("Customers")));
    // Opened from a customer, the dialog starts on that customer; otherwise on the first in the
    // list, as there is no entry for all customers here.
    ChooseText(cbCustomer, ReportObjectName(QLboObject(), "TQLboCustomer"));
    DateRange->Initialize();
}

TBaseReportDM* TCustomerHistoryReportForm::CreateReportDM()
{
    return new TCustomerHistoryReportDM(this);
}

TQLReportSettings* TCustomerHistoryReportForm::CreateSettings()
{
    return new TQLCustomerHistoryReportSettings;
}

void TCustomerHistoryReportForm::ApplyUIToSettings()
{
    // The cast is unchecked and relies on CreateSettings having made this very type, so change
    // both together.
    auto* s = static_cast<TQLCustomerHistoryReportSettings*>(ReportSettings());
    s->ReportTitle = cbCustomer->currentText() + QStringLiteral("  Report");
    s->UniqueListName = cbCustomer->currentText();
    s->StartDate = DateRange->StartDate();
    s->EndDate = DateRange->EndDate();
}

// ---------------------------------------------------------------------------

TConversionReportForm::TConversionReportForm(QWidget* aParent) : TBaseSortableReportForm(aParent)
{
    setWindowTitle(tr("Conversion Report"));
    // The inherited sort box serves to choose the grouping here, hence the new label.
    lblSortBy->setText(tr("Group Report By"));
    cbCustomer = ReportCombo(OptionsPanel(), "cbCustomer");
    DateRange = ReportDatePicker(OptionsPanel());
    OptionsLayout()->addRow(tr("Customer:"), cbCustomer);
    OptionsLayout()->addRow(DateRange);
}

void TConversionReportForm::InitializeDefaults()
{
    TBaseSortableReportForm::InitializeDefaults();
    // The choices come from the data module that will receive the chosen one back as SortedBy, so
    // the texts are kept in one place.
    cbSortBy->addItems(TConversionReportDM::GroupChoices());
    cbSortBy->setCurrentIndex(0);
    cbCustomer->clear();
    cbCustomer->addItems(kvReportChoiceList(QStringLiteral("Customers"), cAllCustomers));
    // When the dialog wasn't opened from a customer, ChooseText settles on index 0, which is the
    // cAllCustomers entry.
    ChooseText(cbCustomer, ReportObjectName(QLboObject(), "TQLboCustomer"));
    DateRange->Initialize();
}

TBaseReportDM* TConversionReportForm::CreateReportDM()
{
    return new TConversionReportDM(this);
}

TQLReportSettings* TConversionReportForm::CreateSettings()
{
    return new TQLConversionReportSettings;
}

void TConversionReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLConversionReportSettings*>(ReportSettings());
    s->ReportTitle = QStringLiteral("Conversion Report");
    // With the leading entry selected this is the text of cAllCustomers, not an empty string.
    s->Customer = cbCustomer->currentText();
    s->StartDate = DateRange->StartDate();
    s->EndDate = DateRange->EndDate();
    s->SortedBy = cbSortBy->currentText();
}

// ---------------------------------------------------------------------------

TSalesBySalespersonReportForm::TSalesBySalespersonReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    setWindowTitle(tr("Sales By Salesperson"));
    cbSalesperson = ReportCombo(OptionsPanel(), "cbSalesperson");
    cbStatus = ReportCombo(OptionsPanel(), "cbStatus");
    cbDetailedReport = new QCheckBox(tr("Detailed Report"), OptionsPanel());
    cbDetailedReport->setObjectName(QStringLiteral("cbDetailedReport"));
    cbIncludeEstimates = new QCheckBox(tr("Include Estimates"), OptionsPanel());
    cbIncludeEstimates->setObjectName(QStringLiteral("cbIncludeEstimates"));
    DateRange = ReportDatePicker(OptionsPanel());
    auto* layout = new QFormLayout(OptionsPanel());
    layout->addRow(tr("Salesperson:"), cbSalesperson);
    layout->addRow(tr("Status:"), cbStatus);
    layout->addRow(cbDetailedReport);
    layout->addRow(cbIncludeEstimates);
    layout->addRow(DateRange);
}

void TSalesBySalespersonReportForm::InitializeDefaults()
{
    TBaseReportForm::InitializeDefaults();
    cbSalesperson->clear();
    cbSalesperson->addItems(kvReportChoiceList(QStringLiteral("Salespeople"), cAllSalespeople));
    // The record the dialog was opened for plays no part here: salesperson and status both start
    // on their leading entry, the one that stands for all.
    cbSalesperson->setCurrentIndex(0);
    cbStatus->clear();
    cbStatus->addItems(kvReportChoiceList(QStringLiteral("JobStatusFlags"), cAllStatuses));
    cbStatus->setCurrentIndex(0);
    DateRange->Initialize();
    // Has to follow Initialize, so that the year to date is the range left in the picker.
    DateRange->SetRange(drCurrentYearToDate);
}

TBaseReportDM* TSalesBySalespersonReportForm::CreateReportDM()
{
    return new TSalesBySalespersonReportDM(this);
}

TQLReportSettings* TSalesBySalespersonReportForm::CreateSettings()
{
    return new TQLSalesBySalespersonReportSettings;
}

void TSalesBySalespersonReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLSalesBySalespersonReportSettings*>(ReportSettings());
    s->ReportTitle = QStringLiteral("Sales By Salesperson");
    s->DetailedReport = cbDetailedReport->isChecked();
    s->SalespersonName = cbSalesperson->currentText();
    s->StartDate = DateRange->StartDate();
    s->EndDate = DateRange->EndDate();
    s->IncludeEstimates = cbIncludeEstimates->isChecked();
    s->Status = cbStatus->currentText();
}

// ---------------------------------------------------------------------------

TMaterialsByVendorReportForm::TMaterialsByVendorReportForm(QWidget* aParent) : TBasePickListReportForm(aParent)
{
    setWindowTitle(tr("Materials By Vendor Report"));
}

void TMaterialsByVendorReportForm::InitializeDefaults()
{
    TBasePickListReportForm::InitializeDefaults();
    SetItems(kvReportChoiceList(QStringLiteral("Vendors")));
    const QString vendor = ReportObjectName(QLboObject(), "TQLboVendor");
    // An empty name skips the search, so a dialog opened without a vendor preselects none.
    const QList<QListWidgetItem*> found =
        vendor.isEmpty() ? QList<QListWidgetItem*>() : PickList->findItems(vendor, Qt::MatchExactly);
    if (!found.isEmpty()) {
        // The vendor is ticked as well as made current, because the settings are filled from
        // CheckedItems() and not from the current row.
        found.first()->setCheckState(Qt::Checked);
        PickList->setCurrentItem(found.first());
    }
}

TBaseReportDM* TMaterialsByVendorReportForm::CreateReportDM()
{
    return new TMaterialsByVendorReportDM(this);
}

TQLReportSettings* TMaterialsByVendorReportForm::CreateSettings()
{
    return new TQLMaterialsByVendorSettings;
}

void TMaterialsByVendorReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLMaterialsByVendorSettings*>(ReportSettings());
    s->VendorsToPrint = CheckedItems();
}
