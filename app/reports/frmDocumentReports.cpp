/*
 * Builds the options dialogs for three reports about a single document and turns their widgets
 * into report settings. The forms share one pattern: the constructor lays out the widgets,
 * CreateReportDM hands the form's current object to a data module, CreateSettings makes the
 * settings object, and ApplyUIToSettings fills that object from the widgets. The current object is
 * fetched through a checked cast at each use and is not cached. The purchase order form also reads
 * its earlier choices in InitializeDefaults and writes them back in StoreOptions, partly to the
 * application settings and partly to the registry.
 */
#include "frmDocumentReports.h"

#include "dmJobManifest.h"
#include "dmPurchaseOrder.h"
#include "dmWorkOrder.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "qlboJob.h"
#include "qlboPurchaseOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kPurchaseOrderSection = QStringLiteral("PurchaseOrderReportSettings");
// Used as a key in kvgSettings, not in the registry section above. Loading and storing share both
// constants, so changing either text loses what users have stored.
const QString kPurchaseOrderTitle = QStringLiteral("Purchase Order Title");

// The parent given here owns the box. The object name is set so that the box can be found by name.
QCheckBox* Check(QWidget* aParent, const char* aName, const QString& aText, bool aChecked)
{
    auto* box = new QCheckBox(aText, aParent);
    box->setObjectName(QString::fromLatin1(aName));
    box->setChecked(aChecked);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------

TWorkOrderReportForm::TWorkOrderReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    setWindowTitle(tr("Work Order"));
    cbTimes = Check(OptionsPanel(), "cbTimes", tr("Include Design and Production Times"), true);
    cbPostProductionNotes =
        Check(OptionsPanel(), "cbPostProductionNotes", tr("Include Post-Production Notes Section"), true);
    cbProofImages = Check(OptionsPanel(), "cbProofImages", tr("Include the proof images attached to the job"), true);
    cbProofOverlay = Check(OptionsPanel(), "cbProofOverlay", tr("Show proof overlay"), true);
    auto* layout = new QVBoxLayout(OptionsPanel());
    for (QCheckBox* box : {cbTimes, cbPostProductionNotes, cbProofImages, cbProofOverlay})
        layout->addWidget(box);
    layout->addStretch();
}

TQLboJob* TWorkOrderReportForm::Job() const
{
    // Null when the form holds no object or one of another class. CreateReportDM passes that null
    // on, while ApplyUIToSettings tests for it.
    return dynamic_cast<TQLboJob*>(QLboObject());
}

TBaseReportDM* TWorkOrderReportForm::CreateReportDM()
{
    auto* dm = new TWorkOrderReportDM(this);
    dm->Initialize(Job());
    return dm;
}

TQLReportSettings* TWorkOrderReportForm::CreateSettings()
{
    return new TQLWorkOrderReportSettings;
}

void TWorkOrderReportForm::ApplyUIToSettings()
{
    // The cast is unchecked and relies on CreateSettings returning exactly this class, so the two
    // must be changed together.
    auto* s = static_cast<TQLWorkOrderReportSettings*>(ReportSettings());
    // Without a job the title keeps whatever value the settings object already had.
    if (Job())
        s->ReportTitle = kvWorkOrderTitle(Job());
    s->IncludeDesignAndProductionTimes = cbTimes->isChecked();
    s->IncludePostProductionNotes = cbPostProductionNotes->isChecked();
    s->IncludeProofImages = cbProofImages->isChecked();
    s->PrintProofOverlay = cbProofOverlay->isChecked();
}

// ---------------------------------------------------------------------------

TJobManifestReportForm::TJobManifestReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    setWindowTitle(tr("Job Manifest Report"));
    auto* what = new QLabel(tr("A Job Manifest is a report of the estimated quantities of materials needed for a job, "
                               "as well as a list of suppliers from whom these materials may be purchased."),
                            OptionsPanel());
    what->setObjectName(QStringLiteral("Label1"));
    what->setWordWrap(true);
    auto* note = new QLabel(
        tr("Note: If you have any line item groups on your job, they will be \"unwrapped\" for this report."),
        OptionsPanel());
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(OptionsPanel());
    layout->addWidget(what);
    layout->addWidget(note);
    layout->addStretch();
    // A word-wrapped label can shrink into a tall, narrow block, so the minimum width keeps both
    // texts in lines of readable length.
    what->setMinimumWidth(380);
    note->setMinimumWidth(380);
}

TQLboJob* TJobManifestReportForm::Job() const
{
    return dynamic_cast<TQLboJob*>(QLboObject());
}

TBaseReportDM* TJobManifestReportForm::CreateReportDM()
{
    auto* dm = new TJobManifestReportDM(this);
    dm->Initialize(Job());
    return dm;
}

TQLReportSettings* TJobManifestReportForm::CreateSettings()
{
    return new TQLJobManifestReportSettings;
}

void TJobManifestReportForm::ApplyUIToSettings()
{
    // A job numbered 1042 gives "Manifest for Job #1042". Without a job the title ends at the "#".
    ReportSettings()->ReportTitle = QStringLiteral("Manifest for Job #") + (Job() ? Job()->Number() : QString());
}

// ---------------------------------------------------------------------------

TPurchaseOrderReportForm::TPurchaseOrderReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    setWindowTitle(tr("Purchase Order"));
    edTitle = new QLineEdit(OptionsPanel());
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(255);
    cbAppendNumberToTitle = Check(OptionsPanel(), "cbAppendNumberToTitle", tr("Append # to title"), true);
    cbTodaysDate = Check(OptionsPanel(), "cbTodaysDate", tr("Print Using Today's Date"), true);
    cbHeaderFooter = new QComboBox(OptionsPanel());
    cbHeaderFooter->setObjectName(QStringLiteral("cbHeaderFooter"));
    // The order is part of the stored data: index 0 is the header and 1 the footer.
    // ApplyUIToSettings compares with 1 and StoreOptions saves the bare index, so new entries
    // belong at the end.
    cbHeaderFooter->addItems({tr("Header"), tr("Footer")});
    auto* form = new QFormLayout;
    form->addRow(tr("Title"), edTitle);
    auto* layout = new QVBoxLayout(OptionsPanel());
    layout->addLayout(form);
    layout->addWidget(cbAppendNumberToTitle);
    layout->addWidget(cbTodaysDate);
    auto* notes = new QFormLayout;
    // The doubled ampersand shows as a single one, since a lone "&" in a label with a buddy marks
    // a shortcut key.
    notes->addRow(tr("Print Notes && Instructions In:"), cbHeaderFooter);
    layout->addLayout(notes);
    layout->addStretch();
}

TQLboPurchaseOrder* TPurchaseOrderReportForm::Order() const
{
    return dynamic_cast<TQLboPurchaseOrder*>(QLboObject());
}

// Runs the base defaults first, then puts the remembered values over them. The title has a fixed
// fallback for when there is no settings object or no stored value.
void TPurchaseOrderReportForm::InitializeDefaults()
{
    TBaseReportForm::InitializeDefaults();
    edTitle->setText(kvgSettings ? kvgSettings->GetSettingValue(kPurchaseOrderTitle, QStringLiteral("Purchase Order"))
                                 : QStringLiteral("Purchase Order"));
    // Without registry access the widgets stay as they are. The present state of each box is the
    // fallback for its value, so both boxes remain checked until a different choice has been
    // stored.
    if (TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr) {
        cbAppendNumberToTitle->setChecked(reg->ReadBool(kPurchaseOrderSection, QStringLiteral("cbAppendNumberToTitle.Checked"),
                                                        cbAppendNumberToTitle->isChecked()));
        cbTodaysDate->setChecked(
            reg->ReadBool(kPurchaseOrderSection, QStringLiteral("cbTodaysDate.Checked"), cbTodaysDate->isChecked()));
        // Clamps the stored index to the two entries: a stored 5 becomes 1 and a stored -3 becomes
        // 0, so the combo is not left without a selection.
        cbHeaderFooter->setCurrentIndex(
            qBound(0, reg->ReadInteger(kPurchaseOrderSection, QStringLiteral("cbHeaderFooter.ItemIndex"), 0), 1));
    }
}

TBaseReportDM* TPurchaseOrderReportForm::CreateReportDM()
{
    auto* dm = new TPurchaseOrderReportDM(this);
    dm->Initialize(Order());
    return dm;
}

TQLReportSettings* TPurchaseOrderReportForm::CreateSettings()
{
    return new TQLPurchaseOrderReportSettings;
}

void TPurchaseOrderReportForm::ApplyUIToSettings()
{
    // Unchecked cast that depends on the class returned by CreateSettings.
    auto* s = static_cast<TQLPurchaseOrderReportSettings*>(ReportSettings());
    s->AppendNumberToTitle = cbAppendNumberToTitle->isChecked();
    s->PrintNotesInFooter = cbHeaderFooter->currentIndex() == 1;
    s->PrintUsingTodaysDate = cbTodaysDate->isChecked();
    s->Title = edTitle->text();
}

// Writes the same keys that InitializeDefaults reads. The two stores are tested separately, so a
// missing one does not keep the other from being written.
void TPurchaseOrderReportForm::StoreOptions()
{
    if (kvgSettings)
        kvgSettings->UpdateSetting(kPurchaseOrderTitle, edTitle->text());
    if (TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr) {
        reg->WriteBool(kPurchaseOrderSection, QStringLiteral("cbAppendNumberToTitle.Checked"),
                       cbAppendNumberToTitle->isChecked());
        reg->WriteBool(kPurchaseOrderSection, QStringLiteral("cbTodaysDate.Checked"), cbTodaysDate->isChecked());
        reg->WriteInteger(kPurchaseOrderSection, QStringLiteral("cbHeaderFooter.ItemIndex"), cbHeaderFooter->currentIndex());
    }
}
