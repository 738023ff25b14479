/*
 * Edits the shop-wide settings on five pages. Most fields are bound through the exposer to the
 * settings record and its parts, and ApplyEdits writes them. The watermark and the fields of the
 * advanced page are plain widgets instead: InitializeDefaults fills them from named settings and
 * the number manager, and OKButtonClick writes them back. The two unit lists are filled by hand
 * too, but change the record as soon as the user chooses; fFilling keeps them from doing so while
 * the form is being filled.
 */
#include "kvuiEditSystemSettingsForm.h"

#include "kvError.h"
#include "kvEvents.h"
#include "kvHelpContextIDs.h"
#include "kvHighNumberManager.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvUnits.h"
#include "kvuiDialogService.h"
#include "kvuiEditFormFactory.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboCompanyLogo.h"
#include "qlboMeasure.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Falls back to the default when there is no settings store, so the form can still be filled. The
// default is also handed to the store; the callers pass it as text, even for numbers and switches.
QString Setting(const char* aName, const char* aDefault)
{
    return kvgSettings ? kvgSettings->GetSettingValue(QString::fromLatin1(aName), QString::fromLatin1(aDefault))
                       : QString::fromLatin1(aDefault);
}

// Does nothing without a settings store, matching Setting, which then answers with defaults.
void Store(const char* aName, const QString& aValue)
{
    if (kvgSettings)
        kvgSettings->UpdateSetting(QString::fromLatin1(aName), aValue);
}

} // namespace

TEditSystemSettingsForm::TEditSystemSettingsForm(QWidget* aParent)
    : TBasicEditSettingsForm(aParent)
{
    setWindowTitle(tr("System Settings"));
    SetHelpContext(kvHelpContextIDs::HC_SYSTEM_SETTINGS);
    // Building the pages already binds editors to paths such as ShopInfo.CompanyName, so the class
    // those paths start from is named first.
    Exposer()->SetSubjectClass(QStringLiteral("TQLboSystemSettings"));
    AddPage(CompanyPage(), tr("Company Name && Address"));
    AddPage(GeneralPage(), tr("General Preferences"));
    AddPage(LogoPage(), tr("Company Logo"));
    AddPage(JobPage(), tr("Job Management"));
    AddPage(AdvancedPage(), tr("Advanced Settings"));
    SetDesignSize(760, 560);
}

// Makes a text field bound to a path of the settings record. Fields that must not go through the
// record, such as the watermark, are created by hand instead.
QLineEdit* TEditSystemSettingsForm::Line(QWidget* aParent, const char* aName, const QString& aPath)
{
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QString::fromLatin1(aName));
    Exposer()->Bind(edit, aPath);
    return edit;
}

TkvLookupCombo* TEditSystemSettingsForm::Lookup(QWidget* aParent, const char* aName, const QString& aList,
                                                const QString& aPath, bool aQuickAdd)
{
    return NewLookup(aParent, aName, aList, aPath, aQuickAdd)->Combo();
}

// The combo box belongs to the page or group it sits on, while the lookup belongs to the form. The
// choice is posted at once, unlike the text fields made by Line, which use the exposer's default
// mode.
TkvListLookup* TEditSystemSettingsForm::NewLookup(QWidget* aParent, const char* aName, const QString& aList,
                                                  const QString& aPath, bool aQuickAdd)
{
    auto* combo = new TkvLookupCombo(aParent);
    combo->setObjectName(QString::fromLatin1(aName));
    auto* lookup = new TkvListLookup(this, combo, aList, aQuickAdd);
    Exposer()->Bind(combo, aPath, TkvPostMode::AtOnce);
    return lookup;
}

// A terms lookup that can add new entries of one kind. The same "Terms" list serves estimates and
// invoices, so aType has to travel with the lookup for a new entry to get the right kind.
TkvLookupCombo* TEditSystemSettingsForm::TermsLookup(QWidget* aParent, const char* aName, const QString& aPath,
                                                     TQLTermsType aType)
{
    const QString list = QStringLiteral("Terms");
    TkvListLookup* lookup = NewLookup(aParent, aName, list, aPath, true);
    // The lambda is kept by the lookup and runs after this method has returned, so it captures the
    // list name and the type by value.
    lookup->MakeTemplate = [list, aType](const QString& aName) -> TQLboListMember* {
        TObjectRef<TPersistentObject> object = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        auto* terms = dynamic_cast<TQLboTerms*>(object.Get());
        // If the created object is not a terms record, the reference still holds it and lets go of
        // it on return; the caller gets null.
        if (!terms)
            return nullptr;
        terms->SetUniqueListName(aName);
        terms->SetListID(list);
        terms->SetTermsType(aType);
        // Detach takes the object out of the reference's care, so that it outlives this scope and
        // passes to the caller.
        object.Detach();
        return terms;
    };
    return lookup->Combo();
}

QWidget* TEditSystemSettingsForm::CompanyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCompany"));
    auto* contact = new QFormLayout;
    contact->addRow(tr("Company name"), Line(page, "edCompanyName", QStringLiteral("ShopInfo.CompanyName")));
    contact->addRow(tr("Contact"), Line(page, "edContactName", QStringLiteral("ShopInfo.ContactName")));
    QLineEdit* email = Line(page, "edEmail", QStringLiteral("ShopInfo.Email"));
    kvFitEmailField(email);
    contact->addRow(tr("Email address"), email);
    contact->addRow(tr("Website"), Line(page, "edWebsite", QStringLiteral("ShopInfo.Website")));
    contact->addRow(tr("Phone"), Line(page, "edPhone1", QStringLiteral("ShopInfo.Phone1")));
    contact->addRow(tr("Alternate phone"), Line(page, "edPhone2", QStringLiteral("ShopInfo.Phone2")));
    contact->addRow(tr("Fax"), Line(page, "edFax", QStringLiteral("ShopInfo.Fax")));
    // Builds one address group from a one-letter prefix that goes into both names: with "B" the
    // city field is called edBCity and bound to ShopInfo.BCity, with "S" it is edSCity and
    // ShopInfo.SCity. The fields of the two groups therefore have to keep matching names in the
    // record.
    const auto address = [&](const QString& aTitle, const QString& aPrefix) {
        auto* group = new QGroupBox(aTitle, page);
        auto* form = new QFormLayout(group);
        const QByteArray p = aPrefix.toLatin1();
        // The joined byte array is a temporary that lives until the end of this statement, which
        // is long enough because Line copies the characters into a QString.
        QLineEdit* first = Line(group, ("ed" + p + "Address1").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("Address1"));
        kvFitAddressField(first);
        form->addRow(tr("Address"), first);
        QLineEdit* second = Line(group, ("ed" + p + "Address2").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("Address2"));
        kvFitAddressField(second);
        second->setAccessibleName(tr("Address line 2"));
        form->addRow(QString(), second);
        form->addRow(tr("City"), Line(group, ("ed" + p + "City").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("City")));
        form->addRow(tr("State"), Line(group, ("ed" + p + "State").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("State")));
        form->addRow(tr("Zip / Postal Code"), Line(group, ("ed" + p + "Zip").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("Zip")));
        form->addRow(tr("Country"), Line(group, ("ed" + p + "Country").constData(), QStringLiteral("ShopInfo.") + aPrefix + QStringLiteral("Country")));
        return group;
    };
    auto* copy = new QPushButton(tr("Copy\nAddress"), page);
    copy->setObjectName(QStringLiteral("btnCopyAddress"));
    copy->setAccessibleName(tr("Copy the billing address to the shipping address"));
    connect(copy, &QPushButton::clicked, this, kvGuarded([this] { CopyAddressClick(); }));
    auto* grid = new QGridLayout(page);
    // The contact fields span both address rows on the left, with the copy button beside the
    // billing address. The empty third row takes the spare height, so the groups stay at the top.
    grid->addLayout(contact, 0, 0, 2, 1);
    grid->addWidget(address(tr(" Billing Address "), QStringLiteral("B")), 0, 1);
    grid->addWidget(copy, 0, 2, Qt::AlignCenter);
    grid->addWidget(address(tr(" Shipping Address "), QStringLiteral("S")), 1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TEditSystemSettingsForm::GeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto* estimates = new QGroupBox(tr(" Estimates "), page);
    auto* form = new QFormLayout(estimates);
    TkvLookupCombo* terms =
        TermsLookup(estimates, "cbEstimateTerms", QStringLiteral("DefaultEstimateTerms"), ttEstimateTerms);
    form->addRow(tr("Default Estimate Terms"), terms);
    form->addRow(tr("Default Estimate Title"), Line(estimates, "edEstimateTitle", QStringLiteral("DefaultEstimateTitle")));
    auto* days = new QSpinBox(estimates);
    days->setObjectName(QStringLiteral("edProductionDays"));
    days->setRange(0, 999);
    form->addRow(tr("Default # of days for production"), days);
    Exposer()->Bind(days, QStringLiteral("DefaultProductionDays"));
    auto* signature = new QPlainTextEdit(estimates);
    signature->setObjectName(QStringLiteral("memoSignatureLine"));
    signature->setTabChangesFocus(true);
    // Four text lines plus 16 pixels for frame and margins: with a line spacing of 15 the field is
    // at most 76 pixels high.
    signature->setMaximumHeight(signature->fontMetrics().lineSpacing() * 4 + 16); // four lines
    form->addRow(tr("Signature Line For Estimates"), signature);
    Exposer()->Bind(signature, QStringLiteral("EstimateSignatureLine"));
    auto* other = new QFormLayout;
    auto* copyright = new QPlainTextEdit(page);
    copyright->setObjectName(QStringLiteral("memoCopyright"));
    copyright->setTabChangesFocus(true);
    copyright->setMaximumHeight(copyright->fontMetrics().lineSpacing() * 4 + 16); // four lines
    other->addRow(tr("Copyright Text For Proof Pages"), copyright);
    Exposer()->Bind(copyright, QStringLiteral("CopyrightTextForProof"));
    // Left empty here and not bound: InitializeDefaults fills it, because the units on offer
    // depend on the record.
    cbDefaultUnits = new QComboBox(page);
    cbDefaultUnits->setObjectName(QStringLiteral("cbDefaultUnits"));
    other->addRow(tr("Default Units of Measure"), cbDefaultUnits);
    // The last argument is false, so no new sales tax can be added from this box, unlike the terms
    // and job status boxes.
    other->addRow(tr("Default Sales Tax"), Lookup(page, "cbSalesTax", QStringLiteral("SalesTaxes"),
                                                   QStringLiteral("DefaultSalesTax"), false));
    edWatermark = new QLineEdit(page);
    edWatermark->setObjectName(QStringLiteral("edWatermark"));
    other->addRow(tr("Watermark Text For Proof Images"), edWatermark);
    // The unit is taken from the item's data, not its position. Without the fFilling test,
    // clearing the list would store a unit too: with no current item the data is empty and toInt
    // gives 0.
    connect(cbDefaultUnits, &QComboBox::currentIndexChanged, this, kvGuarded([this] {
                if (auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject()); settings && !fFilling)
                    settings->SetDefaultUnits(TQLUnit(cbDefaultUnits->currentData().toInt()));
            }));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(estimates);
    layout->addLayout(other);
    layout->addStretch();
    return page;
}

QWidget* TEditSystemSettingsForm::LogoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsLogo"));
    auto* text = new QLabel(tr("Select the logo file you wish to display on printed quotes and reports, then enter the "
                               "height or width at which you wish it to print.  The other dimension will calculate "
                               "accordingly."),
                            page);
    text->setWordWrap(true);
    imgLogo = new QLabel(page);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->setMinimumSize(300, 120);
    imgLogo->setAccessibleName(tr("Logo"));
    imgLogo->setAcceptDrops(true);
    // The label is a plain QLabel with no drop handling of its own, so the form watches its events
    // and handles drags in eventFilter.
    imgLogo->installEventFilter(this);
    auto* size = new QFormLayout;
    size->addRow(tr("Logo Height"), Line(page, "edLogoHeight", QStringLiteral("CompanyLogo.Height.Value")));
    size->addRow(tr("Logo Width"), Line(page, "edLogoWidth", QStringLiteral("CompanyLogo.Width.Value")));
    cbLogoUnits = new QComboBox(page);
    cbLogoUnits->setObjectName(QStringLiteral("cbLogoUnits"));
    size->addRow(tr("Units"), cbLogoUnits);
    auto* center = new QCheckBox(tr("Center Logo Horizontally On Page"), page);
    center->setObjectName(QStringLiteral("cbCenterLogo"));
    size->addRow(QString(), center);
    Exposer()->Bind(center, QStringLiteral("CompanyLogo.CenterLogoHorizontally"));
    auto* select = new QPushButton(tr("Select image file..."), page);
    select->setObjectName(QStringLiteral("btnSelectImage"));
    auto* clear = new QPushButton(tr("Clear image"), page);
    clear->setObjectName(QStringLiteral("btnClearImage"));
    auto* save = new QPushButton(tr("Save logo to file..."), page);
    save->setObjectName(QStringLiteral("btnSaveLogo"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(select);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch();
    connect(select, &QPushButton::clicked, this, kvGuarded([this] {
                const QString file = DialogService->OpenFileName(
                    tr("Select the logo"), QString(), tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"));
                if (!file.isEmpty())
                    SelectImageFile(file);
            }));
    connect(clear, &QPushButton::clicked, this, kvGuarded([this] { ClearImage(); }));
    connect(save, &QPushButton::clicked, this, kvGuarded([this] {
                // Without a record or a stored logo there is nothing to write, so the file dialog
                // is not even opened.
                auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
                if (!settings || settings->CompanyLogo()->Logo().isEmpty())
                    return;
                const QString file = DialogService->SaveFileName(tr("Save the logo"), QStringLiteral("logo.png"),
                                                                 tr("PNG pictures (*.png)"));
                // An empty name means no file was chosen. The picture is converted from the stored
                // logo on saving, and QImage picks the format from the file's suffix.
                if (!file.isEmpty() && !settings->CompanyLogo()->LogoAsPicture().save(file))
                    throw EkvError(tr("Cannot write the file %1.").arg(file));
            }));
    // Height and width are converted together, so both stay in the same unit. The test of fFilling
    // matters here as well, since InitializeDefaults clears and refills this list and would
    // otherwise convert the stored size on every opening.
    connect(cbLogoUnits, &QComboBox::currentIndexChanged, this, kvGuarded([this] {
                auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
                if (!settings || fFilling)
                    return;
                const TQLUnit unit = TQLUnit(cbLogoUnits->currentData().toInt());
                settings->CompanyLogo()->Height()->ConvertToUnit(unit);
                settings->CompanyLogo()->Width()->ConvertToUnit(unit);
            }));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addWidget(imgLogo, 1);
    layout->addLayout(buttons);
    layout->addLayout(size);
    return page;
}

QWidget* TEditSystemSettingsForm::JobPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsJobManagement"));
    auto* hours = new QGroupBox(tr(" Enter the hours per day that you spend working on production "), page);
    auto* grid = new QGridLayout(hours);
    // Each name is used three times: as the caption, in the object name and in the path, so Monday
    // gives edMonday bound to WorkHours.Monday. Changing a spelling here would break the binding.
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    int i = 0;
    for (const char* day : days) {
        auto* label = new QLabel(tr(day), hours);
        auto* edit = new QLineEdit(hours);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(day));
        label->setBuddy(edit);
        Exposer()->Bind(edit, QStringLiteral("WorkHours.") + QString::fromLatin1(day), TkvPostMode::OnApply,
                        QStringLiteral("0.##"));
        // One column per day, with the caption in the upper row and the hours beneath it, so
        // Monday is in column 0 and Sunday in column 6.
        grid->addWidget(label, 0, i);
        grid->addWidget(edit, 1, i);
        ++i;
    }
    auto* invoices = new QGroupBox(tr(" Invoice Settings "), page);
    auto* invoiceForm = new QFormLayout(invoices);
    invoiceForm->addRow(tr("Default Invoice Terms"),
                        TermsLookup(invoices, "cbInvoiceTerms", QStringLiteral("DefaultInvoiceTerms"), ttInvoiceTerms));
    // The invoice title is kept in the record under DefaultJobTitle; the wording on the form and
    // the property name differ.
    invoiceForm->addRow(tr("Default Invoice Title"), Line(invoices, "edInvoiceTitle", QStringLiteral("DefaultJobTitle")));
    auto* status = new QGroupBox(tr(" Job Status Tracking "), page);
    auto* statusForm = new QFormLayout(status);
    statusForm->addRow(tr("Default Job Status Flag"), Lookup(status, "cbJobStatusFlag", QStringLiteral("JobStatusFlags"),
                                                            QStringLiteral("DefaultJobStatusFlag"), true));
    statusForm->addRow(QString(), new QLabel(tr("Select the status for newly created jobs."), status));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(hours);
    layout->addWidget(invoices);
    layout->addWidget(status);
    layout->addStretch();
    return page;
}

// Nothing on this page is bound to the record. A field added here needs a line in
// InitializeDefaults to load it and one in OKButtonClick to store it.
QWidget* TEditSystemSettingsForm::AdvancedPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAdvanced"));
    cbUseV1Range = new QCheckBox(tr("Market level slider should use version 1 range"), page);
    cbUseV1Range->setObjectName(QStringLiteral("cbUseV1Range"));
    auto* numbering = new QGroupBox(tr(" Estimate And Job Numbering System "), page);
    auto* form = new QFormLayout(numbering);
    cbTrackSeparately = new QCheckBox(tr("Track Estimate and Job numbers separately"), numbering);
    cbTrackSeparately->setObjectName(QStringLiteral("cbTrackSeparately"));
    form->addRow(cbTrackSeparately);
    edHighEstimate = new QLineEdit(numbering);
    edHighEstimate->setObjectName(QStringLiteral("edHighEstimate"));
    form->addRow(tr("Current Highest Estimate Number:"), edHighEstimate);
    edHighJob = new QLineEdit(numbering);
    edHighJob->setObjectName(QStringLiteral("edHighJob"));
    lblHighJob = new QLabel(tr("Current Highest Job Number:"), numbering);
    form->addRow(lblHighJob, edHighJob);
    auto* note = new QLabel(tr("When tracking numbers separately, converting an estimate to a job gives it the next job "
                               "number.  When tracking them as one, when converting an estimate to a job it retains "
                               "its number."),
                            numbering);
    note->setWordWrap(true);
    form->addRow(note);
    auto* timeout = new QGroupBox(tr(" Query Timeout (Seconds)"), page);
    auto* timeoutLayout = new QHBoxLayout(timeout);
    edQueryTimeout = new QSpinBox(timeout);
    edQueryTimeout->setObjectName(QStringLiteral("edQueryTimeout"));
    // The user sees seconds while the setting holds milliseconds. The upper limit of 3600 becomes
    // 3600000, which fits the 32-bit value sent in OKButtonClick.
    edQueryTimeout->setRange(1, 3600);
    edQueryTimeout->setAccessibleName(tr("Query Timeout (Seconds)"));
    timeoutLayout->addWidget(edQueryTimeout);
    timeoutLayout->addStretch();
    cbEnableNumber = new QCheckBox(tr("Enable Number Field on Estimates and Jobs"), page);
    cbEnableNumber->setObjectName(QStringLiteral("cbEnableNumber"));
    // Hidden until PageShown reveals it. OKButtonClick stores its state even while it is hidden,
    // which is why InitializeDefaults has to load it each time.
    cbEnableNumber->hide();
    connect(cbTrackSeparately, &QCheckBox::toggled, this, kvGuarded([this] { UpdateJobNumberState(); }));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbUseV1Range);
    layout->addWidget(numbering);
    layout->addWidget(timeout);
    layout->addWidget(cbEnableNumber);
    layout->addStretch();
    return page;
}

// Fills the bound fields through the base class, then the plain widgets by hand. fFilling stays up
// until the method returns, so the handlers of the unit lists change nothing in the record
// meanwhile.
void TEditSystemSettingsForm::InitializeDefaults()
{
    const QScopedValueRollback<bool> filling(fFilling, true);
    TBasicEditSettingsForm::InitializeDefaults();
    // This switch is stored as the words TRUE and FALSE and read without regard to case, whereas
    // the next two are stored as 1 and 0. OKButtonClick writes the same forms.
    cbEnableNumber->setChecked(Setting("EnableNumberOnFinDocForm", "TRUE").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    cbUseV1Range->setChecked(Setting("UseV1MarketLevelRange", "0") == QLatin1String("1"));
    cbTrackSeparately->setChecked(Setting("TrackNumsSeparately", "0") == QLatin1String("1"));
    // Whole seconds only: 35000 shows as 35, and 35500 also shows as 35 and is stored as 35000 on
    // OK. A value under 1000, or text that is no number, gives 0, which the spin box raises to its
    // minimum of 1.
    edQueryTimeout->setValue(Setting("QueryTimeoutMS", "35000").toInt() / 1000);
    edWatermark->setText(Setting("WatermarkTextForProofImages", "PROOF"));
    if (kvgHighNumberManager) {
        // The numbers shown are remembered, so that OKButtonClick can tell whether the user
        // changed them.
        fShownEstimate = kvgHighNumberManager->PlaceholderNumber(QStringLiteral("HighEstimateNumber"));
        fShownJob = kvgHighNumberManager->PlaceholderNumber(QStringLiteral("HighJobNumber"));
    }
    edHighEstimate->setText(fShownEstimate);
    edHighJob->setText(fShownJob);
    // Called directly because toggled is emitted only when the state changes; a box that was
    // unticked and stays so would leave the job number enabled.
    UpdateJobNumberState();
    auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
    cbLogoUnits->clear();
    cbDefaultUnits->clear();
    if (settings) {
        TQLboDistanceMeasure* height = settings->CompanyLogo()->Height();
        const TkvUnits valid = height->ValidUnits();
        // The loop relies on the distance units being consecutive from euInches to euMeters. The
        // logo list gets all of them, the default list only those the height accepts, so one unit
        // may sit at different positions in the two lists. That is why each item carries its unit
        // as data and the selection below goes through findData, which gives -1, no selection, for
        // a unit that is not listed.
        for (int u = euInches; u <= euMeters; ++u) {
            cbLogoUnits->addItem(QLGetQLUnitName(TQLUnit(u)), u);
            if (valid.Contains(TQLUnit(u)))
                cbDefaultUnits->addItem(QLGetQLUnitName(TQLUnit(u)), u);
        }
        cbLogoUnits->setCurrentIndex(cbLogoUnits->findData(int(height->GetUnitType())));
        cbDefaultUnits->setCurrentIndex(cbDefaultUnits->findData(int(settings->DefaultUnits())));
    }
    ShowLogo();
}

// The page is recognised by its object name, so moving it to another position does not matter.
// Once shown, the switch stays visible for as long as the form exists.
void TEditSystemSettingsForm::PageShown(int aIndex)
{
    // Shift held while the advanced page opens shows the hidden switch.
    if (PageControl()->widget(aIndex)->objectName() == QLatin1String("tsAdvanced")
        && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
        cbEnableNumber->show();
}

// A separate job number has a meaning only when the two are tracked apart, so its field and
// caption follow the tick.
void TEditSystemSettingsForm::UpdateJobNumberState()
{
    lblHighJob->setEnabled(cbTrackSeparately->isChecked());
    edHighJob->setEnabled(cbTrackSeparately->isChecked());
}

// Shows the record's logo, or a text in its place when there is no record or no readable picture.
// The picture keeps its proportions and is scaled to the label's size at the time of the call.
void TEditSystemSettingsForm::ShowLogo()
{
    auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
    const QImage picture = settings ? settings->CompanyLogo()->LogoAsPicture() : QImage();
    if (picture.isNull()) {
        imgLogo->setPixmap(QPixmap());
        imgLogo->setText(tr("No logo"));
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(picture).scaled(imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TEditSystemSettingsForm::SelectImageFile(const QString& aFileName)
{
    auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
    if (!settings)
        return;
    // The guard redraws the logo when the method is left, even if loading throws, so the label
    // matches what the record then holds.
    const auto refresh = qScopeGuard([this] { ShowLogo(); });
    settings->CompanyLogo()->LoadLogoFile(aFileName);
}

bool TEditSystemSettingsForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == imgLogo && (aEvent->type() == QEvent::DragEnter || aEvent->type() == QEvent::DragMove)) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(aEvent);
        const QMimeData* data = drag->mimeData();
        // Only the first address counts, here and in DropPicture. The two tests have to agree, or
        // the pointer would promise a drop that is then ignored.
        const bool file = !data->urls().isEmpty() && data->urls().first().isLocalFile();
        if (file || data->hasImage())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (aWatched == imgLogo && aEvent->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(aEvent);
        drop->acceptProposedAction();
        // The guarded function is called on the spot, not stored, because the dropped data belongs
        // to the event and is gone once it has been handled.
        kvGuarded([this, data = drop->mimeData()] { DropPicture(data); })();
        return true;
    }
    return TBasicEditSettingsForm::eventFilter(aWatched, aEvent);
}

// A local file is preferred to picture data when the drop offers both, so the logo comes from the
// original file. Data that cannot be read as a picture is ignored without a message.
void TEditSystemSettingsForm::DropPicture(const QMimeData* aData)
{
    if (!aData->urls().isEmpty() && aData->urls().first().isLocalFile()) {
        SelectImageFile(aData->urls().first().toLocalFile());
        return;
    }
    const QImage picture = qvariant_cast<QImage>(aData->imageData());
    if (picture.isNull())
        return;
    // The logo is read from a file, as when one is chosen.
    QTemporaryDir folder;
    // The folder is deleted when this method ends, so SelectImageFile must have finished reading
    // the file by the time it returns.
    const QString file = folder.filePath(QStringLiteral("logo.png"));
    if (!folder.isValid() || !picture.save(file))
        throw EkvError(tr("The dropped picture cannot be kept."));
    SelectImageFile(file);
}

void TEditSystemSettingsForm::ClearImage()
{
    // An empty byte array stands for no logo, which is also what the save button tests for.
    if (auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject()))
        settings->CompanyLogo()->SetLogo(QByteArray());
    ShowLogo();
}

void TEditSystemSettingsForm::CopyAddressClick()
{
    auto* settings = dynamic_cast<TQLboSystemSettings*>(eObject());
    // The edits are applied first, so that a billing address just typed is in the record before it
    // is copied. If a field is refused, nothing is copied.
    if (!settings || !ApplyEdits())
        return;
    settings->ShopInfo()->CopyBillingAddressToShippingAddress();
}

void TEditSystemSettingsForm::OKButtonClick()
{
    // Takes the focus away from the field being edited, which ends its editing even when OK was
    // triggered from the keyboard.
    OKButton()->setFocus(Qt::OtherFocusReason);
    // The record's fields first: nothing is written while one is refused.
    if (!ApplyEdits())
        return;
    Store("UseV1MarketLevelRange", cbUseV1Range->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Store("TrackNumsSeparately", cbTrackSeparately->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (kvgHighNumberManager) {
        // The manager learns the numbering mode before it is given any numbers, so they are set
        // under the mode just chosen.
        kvgHighNumberManager->SetTrackNumsSeparately(cbTrackSeparately->isChecked());
        // Only a number the user changed is written. If 1041 was shown and left alone, a number
        // that has risen since the form opened is not set back to 1041.
        if (edHighEstimate->text() != fShownEstimate)
            kvgHighNumberManager->SetHighNumber(QStringLiteral("HighEstimateNumber"), edHighEstimate->text());
        if (edHighJob->text() != fShownJob)
            kvgHighNumberManager->SetHighNumber(QStringLiteral("HighJobNumber"), edHighJob->text());
    }
    Store("EnableNumberOnFinDocForm", cbEnableNumber->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // Back from seconds to milliseconds: 35 becomes 35000. The event carries the same value as the
    // setting, so listeners can use the new timeout without reading it again.
    const qint32 timeout = edQueryTimeout->value() * 1000;
    Store("QueryTimeoutMS", QString::number(timeout));
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecQueryTimeoutChanged, timeout);
    Store("WatermarkTextForProofImages", edWatermark->text());
    // The base class finishes the OK only after the plain settings have been stored.
    TBasicEditSettingsForm::OKButtonClick();
}

void kvuiEditSystemSettingsFormRegister()
{
    // The same class name is given to the exposer in the constructor; the two have to agree.
    kvRegisterEditForm<TEditSystemSettingsForm>(QStringLiteral("TQLboSystemSettings"));
}
