#include "kvuiWelcomeWizard.h"

#include "Broker.h"
#include "kvHelpContextIDs.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiMemTableModel.h"
#include "kvuiProgramBadge.h"
#include "kvuiSalesTaxDlg.h"
#include "qlboErrors.h"
#include "qlboLaborRate.h"
#include "qlboSalesTax.h"
#include "qlboSystemSettings.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDesignRateID = QStringLiteral("qSystem - Design Labor Rate");
const QString kProductionRateID = QStringLiteral("qSystem - Production Labor Rate");
// Set on a rate editor while its typed text waits to be handed over.
const char* const kPendingEdit = "kvPendingEdit";

QDoubleSpinBox* RateEditor(const QString& aName, QWidget* aParent)
{
    auto* edit = new QDoubleSpinBox(aParent);
    edit->setObjectName(aName);
    edit->setDecimals(2);
    edit->setRange(0, 100000);
    const TkvCurrencyAffixes currency = kvCurrencyAffixes();
    edit->setPrefix(currency.Prefix);
    edit->setSuffix(currency.Suffix);
    edit->setKeyboardTracking(false);
    return edit;
}

} // namespace

TWelcomeWizard::TWelcomeWizard(QWidget* aParent) : TBasicWizard(aParent)
{
    setWindowTitle(tr("Welcome To Quillary"));
    SetHelpContext(kvHelpContextIDs::HC_WELCOME_WIZARD);

    auto* welcome = new QWidget;
    welcome->setObjectName(QStringLiteral("tsWelcome"));
    auto* welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addWidget(kvNewTextLabel(tr("Since you have just installed this program, you must supply some basic "
                                     "information for Quillary to start working for you.\n\nWhen you are ready, click "
                                     "the Next >> button.  This wizard will guide you through the necessary items in "
                                     "order to get you started.\n\nThank you for choosing Quillary! Happy pricing!"),
                                  welcome));
    welcomeLayout->addStretch();

    auto* rates = new QWidget;
    rates->setObjectName(QStringLiteral("tsLaborRates"));
    edtDesignRate = RateEditor(QStringLiteral("edtDesignRate"), rates);
    edtProductionRate = RateEditor(QStringLiteral("edtProductionRate"), rates);
    auto* hourly = kvNewLinkLabel(
        rates, "lblHourlyRateWizard", tr("Click here to launch the (optional) Hourly Rate Wizard"),
        [this] {
            if (!RunVisualPlugin)
                return;
            PostPendingRates();
            RunVisualPlugin(QStringLiteral("HourlyRateWizard"));
            // The hourly-rate wizard may have written the rates.
            ShowRates();
        },
        TkvLinkKeys::MouseOnly);
    hourly->setCursor(Qt::PointingHandCursor);
    auto* form = new QFormLayout;
    form->addRow(tr("Design Rate:"), edtDesignRate);
    form->addRow(tr("Production Rate:"), edtProductionRate);
    auto* ratesLayout = new QVBoxLayout(rates);
    ratesLayout->addWidget(kvNewTextLabel(tr("Enter the information about your design and production labor rates."), rates));
    ratesLayout->addLayout(form);
    ratesLayout->addWidget(hourly);
    ratesLayout->addStretch();

    auto* taxes = new QWidget;
    taxes->setObjectName(QStringLiteral("tsSalesTaxes"));
    grdSalesTaxes = new QTableView(taxes);
    grdSalesTaxes->setObjectName(QStringLiteral("grdSalesTaxes"));
    grdSalesTaxes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSalesTaxes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSalesTaxes->horizontalHeader()->setStretchLastSection(true);
    grdSalesTaxes->setMinimumHeight(64);
    fSalesTaxes = new TkvMemTableModel(this);
    grdSalesTaxes->setModel(fSalesTaxes);
    btnAdd = NewButton(QStringLiteral("btnAdd"), tr("Add"), taxes);
    btnEdit = NewButton(QStringLiteral("btnEdit"), tr("Edit"), taxes);
    btnDelete = NewButton(QStringLiteral("btnDelete"), tr("Delete"), taxes);
    auto* taxButtons = new QHBoxLayout;
    taxButtons->addWidget(btnAdd);
    taxButtons->addWidget(btnEdit);
    taxButtons->addWidget(btnDelete);
    taxButtons->addStretch();
    auto* taxesLayout = new QVBoxLayout(taxes);
    taxesLayout->addWidget(kvNewTextLabel(tr("If you charge sales tax, click the \"Add\" button to add all the sales taxes you "
                                   "charge and their amounts here."),
                                taxes));
    taxesLayout->addWidget(grdSalesTaxes, 1);
    taxesLayout->addLayout(taxButtons);

    ShowSidePicture(kvProgramBadge(QColor(0x1d, 0x4f, 0x91)));
    AddPage(welcome, tr("Welcome!"));
    AddPage(rates, tr("Labor Rates"));
    AddPage(taxes, tr("Sales Taxes"));

    connect(btnAdd, &QPushButton::clicked, this, kvGuarded([this] { AddSalesTax(); }));
    connect(btnEdit, &QPushButton::clicked, this, kvGuarded([this] { EditSelectedSalesTax(); }));
    connect(btnDelete, &QPushButton::clicked, this, kvGuarded([this] { DeleteSelectedSalesTax(); }));
    UpdateStateOn(fSalesTaxes);
    EditSalesTax = [this](TPersistentObject* aSalesTax) { return DefaultEditSalesTax(aSalesTax); };
}

void TWelcomeWizard::InitializeDefaults()
{
    TBasicWizard::InitializeDefaults();
    ShowRates();
    for (QDoubleSpinBox* editor : {edtDesignRate, edtProductionRate}) {
        // Typing leaves an edit pending until the editor hands its value
        // over (Tab, Return, the arrows), which posts it.
        connect(editor->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
                [editor] { editor->setProperty(kPendingEdit, true); });
        connect(editor, &QDoubleSpinBox::valueChanged, this, kvGuarded([this, editor] {
                    editor->setProperty(kPendingEdit, false);
                    PostRate(editor);
                }));
    }
    RefreshSalesTaxes();
}

void TWelcomeWizard::ShowRates()
{
    fDesignRate = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), kDesignRateID);
    fProductionRate = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), kProductionRateID);
    for (const auto& [editor, rate] : {std::pair{edtDesignRate, fDesignRate}, std::pair{edtProductionRate, fProductionRate}}) {
        const QSignalBlocker quiet(editor);
        editor->setEnabled(bool(rate));
        editor->setProperty(kPendingEdit, false);
        if (rate)
            editor->setValue(
                double(static_cast<TQLboLaborRate*>(rate.Get())->RatePerHour().Raw()) / double(Currency::Scale));
    }
}

TQLboLaborRate* TWelcomeWizard::RateOf(const QDoubleSpinBox* aEditor) const
{
    const TObjectRef<TPersistentObject>& rate = aEditor == edtDesignRate ? fDesignRate : fProductionRate;
    return static_cast<TQLboLaborRate*>(rate.Get());
}

void TWelcomeWizard::PostRate(QDoubleSpinBox* aEditor)
{
    TQLboLaborRate* rate = RateOf(aEditor);
    if (!rate)
        return;
    const Currency value = Currency::Parse(QString::number(aEditor->value(), 'f', 2));
    if (rate->RatePerHour() == value)
        return;
    rate->SetRatePerHour(value);
    rate->Store();
}

void TWelcomeWizard::PostPendingRates()
{
    for (QDoubleSpinBox* editor : {edtDesignRate, edtProductionRate})
        if (editor->property(kPendingEdit).toBool())
            editor->interpretText();
}

void TWelcomeWizard::RefreshSalesTaxes()
{
    MemTable table;
    for (const char* c : {"ID", "Sales Tax", "Percentage"})
        table.AddColumn(QString::fromLatin1(c));
    if (TBroker* broker = TBroker::Default()) {
        QSqlQuery q = broker->Execute(
            QStringLiteral("SELECT Id, UniqueListName, Percentage FROM SalesTaxes ORDER BY UniqueListName"));
        while (q.next())
            table.AppendRow({q.value(0), q.value(1),
                             QStringLiteral("%1%").arg(QString::number(q.value(2).toDouble(), 'f', 4))});
    }
    fSalesTaxes->SetTable(table);
    grdSalesTaxes->setColumnHidden(0, true);
    ApplyPermissions();
}

int TWelcomeWizard::SalesTaxCount() const
{
    return fSalesTaxes->rowCount();
}

QString TWelcomeWizard::SelectedSalesTaxId() const
{
    const QModelIndex current = grdSalesTaxes->currentIndex();
    const int row = current.isValid() ? current.row() : (fSalesTaxes->rowCount() > 0 ? 0 : -1);
    return row < 0 ? QString() : fSalesTaxes->index(row, 0).data().toString();
}

void TWelcomeWizard::UpdateFormState()
{
    TBasicWizard::UpdateFormState();
    const bool any = fSalesTaxes->rowCount() > 0;
    btnEdit->setEnabled(any);
    btnDelete->setEnabled(any);
}

bool TWelcomeWizard::DefaultEditSalesTax(TPersistentObject* aSalesTax)
{
    TSalesTaxDlg dialog(this);
    return dialog.Edit(aSalesTax);
}

void TWelcomeWizard::AddSalesTax()
{
    TObjectRef<TPersistentObject> tax = TPersistentObject::Create(QStringLiteral("TQLboSalesTax"));
    // The first tax of a new shop is its built-in default sales tax: the
    // record new settings (the shop's and each pricing plug-in's) name as
    // the tax of new lines.
    if (!TPersistentObject::Retrieve(QStringLiteral("TQLboSalesTax"), kvDefaultSalesTaxID))
        tax->SetId(kvDefaultSalesTaxID);
    if (EditSalesTax(tax.Get()) && tax->IsPersistent())
        MakeDefaultSalesTaxIfNone(static_cast<TQLboSalesTax*>(tax.Get()));
    RefreshSalesTaxes();
}

// The first tax a new shop adds is the one its documents charge.
void TWelcomeWizard::MakeDefaultSalesTaxIfNone(TQLboSalesTax* aTax)
{
    TObjectRef<TPersistentObject> retrieved;
    TQLboSystemSettings* settings = SystemSettings;
    if (!settings) {
        retrieved = TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
        settings = dynamic_cast<TQLboSystemSettings*>(retrieved.Get());
    }
    if (!settings || settings->DefaultSalesTax())
        return;
    settings->SetDefaultSalesTax(aTax);
    settings->Store();
}

void TWelcomeWizard::EditSelectedSalesTax()
{
    const QString id = SelectedSalesTaxId();
    if (id.isEmpty())
        return;
    TObjectRef<TPersistentObject> tax = TPersistentObject::Retrieve(QStringLiteral("TQLboSalesTax"), id);
    if (tax)
        EditSalesTax(tax.Get());
    RefreshSalesTaxes();
}

void TWelcomeWizard::DeleteSelectedSalesTax()
{
    const QString id = SelectedSalesTaxId();
    if (id.isEmpty())
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete the selected sales tax?"), mtConfirmation,
                                  mbYes | mbNo)
        != mrYes)
        return;
    if (TObjectRef<TPersistentObject> tax = TPersistentObject::Retrieve(QStringLiteral("TQLboSalesTax"), id))
        tax->Dispose();
    RefreshSalesTaxes();
}

void TWelcomeWizard::done(int aModalResult)
{
    if (aModalResult == mrOk) {
        bool completed = false;
        kvRunGuarded([&] {
            TObjectRef<TPersistentObject> settings =
                TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
            if (!settings) {
                settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
                settings->SetId(kvSystemSettingsObjectID);
            }
            static_cast<TQLboSystemSettings*>(settings.Get())->SetWelcomeWizardCompleted(true);
            settings->Store();
            // A rate still being typed is posted too; one the user left
            // alone keeps what is stored (the hourly-rate wizard's).
            PostPendingRates();
            completed = true;
        });
        if (!completed)
            return;
    }
    TBasicWizard::done(aModalResult);
}
