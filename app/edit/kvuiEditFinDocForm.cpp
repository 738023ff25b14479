#include "kvuiEditFinDocForm.h"

#include "kvEvents.h"
#include "kvHardNumbersRepricing.h"
#include "kvHooks.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvProgress.h"
#include "kvUtils.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiHardNumbersDialog.h"
#include "kvuiLinkLabel.h"
#include "kvuiListLookup.h"
#include "kvuiSpellCheckDialog.h"
#include "kvSpellChecker.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "loFileAttachmentsFrame.h"
#include "loLineItemsFrame.h"
#include "QLEditFormFactoryIntf.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboFinDocRules.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TEditFinDocForm::THardNumbersViewer gHardNumbersViewer;

} // namespace

void TEditFinDocForm::SetHardNumbersViewer(THardNumbersViewer aViewer)
{
    gHardNumbersViewer = std::move(aViewer);
}

QColor TEditFinDocForm::TotalColor(bool aGeneralUser, bool aProfitable)
{
    if (aGeneralUser)
        return QColor(0xFF, 0xFF, 0xCC);
    return aProfitable ? QColor(0xC0, 0xDC, 0xC0) : QColor(0xFF, 0xCA, 0xCB);
}

TEditFinDocForm::TEditFinDocForm(QWidget* aParent)
    : TBasicEditDocumentForm(QStringLiteral("TQLboFinDoc"), "CustomerCombo", aParent)
{
    QWidget* panel = MainPanel();
    lblSpellCheck =
        kvNewLinkLabel(panel, "lblSpellCheck", tr("Spell Check"), [this] { SpellCheck(); }, TkvLinkKeys::MouseOnly);
    // Without a dictionary there is nothing to check with.
    lblSpellCheck->setVisible(kvSpellChecker().Available());

    CustomerCombo = PartyCombo;
    btnEditCustomer = new QToolButton(panel);
    btnEditCustomer->setObjectName(QStringLiteral("btnEditCustomer"));
    btnEditCustomer->setText(QStringLiteral("..."));
    btnEditCustomer->setToolTip(tr("Edit this customer"));
    SalespersonCombo = LookupCombo("SalespersonCombo");
    CustomerPOEdit = new QLineEdit(panel);
    CustomerPOEdit->setObjectName(QStringLiteral("CustomerPOEdit"));
    cbNoTax = new QCheckBox(tr("No Tax"), panel);
    cbNoTax->setObjectName(QStringLiteral("cbNoTax"));
    QGridLayout* header = HeaderGrid(tr("Number:"), tr("Customer PO:"), CustomerPOEdit);

    lblCustomer = Caption(tr("Customer:"), CustomerCombo);
    lblCustomer->setObjectName(QStringLiteral("lblCustomer"));
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(CustomerCombo, 1);
    customerRow->addWidget(btnEditCustomer);
    customerRow->addWidget(ListButton(1, QStringLiteral("Customers")));
    header->addWidget(lblCustomer, 0, 0);
    header->addLayout(customerRow, 0, 1);
    AddComboRow(header, 1, 0, tr("Salesperson:"), SalespersonCombo, 2, QStringLiteral("Salespeople"));
    AddComboRow(header, 2, 0, tr("Terms:"), TermsCombo, 3, QStringLiteral("Terms"));
    AddComboRow(header, 3, 0, tr("Status:"), StatusCombo, 5, QStringLiteral("JobStatusFlags"));
    AddComboRow(header, 3, 2, tr("Discount:"), DiscountCombo, 4, QStringLiteral("Discounts"));
    header->addWidget(cbNoTax, 4, 1);
    fExtraFields = new QFormLayout;
    header->addLayout(fExtraFields, 4, 2, 1, 2);

    pcDescription = new QTabWidget(panel);
    pcDescription->setObjectName(QStringLiteral("pcDescription"));
    DescriptionMemo = Memo("DescriptionMemo");
    ProdNotesMemo = Memo("ProdNotesMemo");
    pcDescription->addTab(DescriptionMemo, tr("Description"));
    pcDescription->addTab(ProdNotesMemo, tr("Production Notes"));
    pcDescription->addTab(BillToMemo, tr("Bill To"));
    pcDescription->addTab(ShipToMemo, tr("Ship To"));
    // As tall as the header beside it, never asking for more.
    pcDescription->setMinimumHeight(110);
    // Every page's tab in sight, none behind the scroll arrows.
    pcDescription->setMinimumWidth(qMax(240, pcDescription->tabBar()->sizeHint().width() + 8));
    pcDescription->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    PageControl = new QTabWidget(panel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tsItems = new QWidget;
    tsItems->setObjectName(QStringLiteral("tsItems"));
    LineItemsFrame1 = new TLineItemsFrame(tsItems);
    LineItemsFrame1->setObjectName(QStringLiteral("LineItemsFrame1"));
    auto* itemsLayout = new QVBoxLayout(tsItems);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->addWidget(LineItemsFrame1);
    tsAttachments = new QWidget;
    tsAttachments->setObjectName(QStringLiteral("tsAttachments"));
    FileAttachmentsFrame1 = new TFileAttachmentsFrame(tsAttachments);
    FileAttachmentsFrame1->setObjectName(QStringLiteral("FileAttachmentsFrame1"));
    auto* attachmentsLayout = new QVBoxLayout(tsAttachments);
    attachmentsLayout->setContentsMargins(0, 0, 0, 0);
    attachmentsLayout->addWidget(FileAttachmentsFrame1);
    PageControl->addTab(tsItems, tr("Items"));
    PageControl->addTab(tsAttachments, tr("File Attachments"));

    TotalLabel->setAutoFillBackground(true);
    lblTotal =
        kvNewLinkLabel(panel, "lblTotal", tr("Total:"), [this] { CheckHardNumbers(); }, TkvLinkKeys::MouseOnly);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Two columns of two: Subtotal and Discount, then Tax and Total.
    auto* totals = new QGridLayout;
    const auto total = [&](int aRow, int aColumn, QLabel* aCaption, QLabel* aValue) {
        aCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(aCaption, aRow, aColumn);
        totals->addWidget(aValue, aRow, aColumn + 1);
    };
    total(0, 0, new QLabel(tr("Subtotal:"), panel), SubtotalLabel);
    total(1, 0, new QLabel(tr("Discount:"), panel), DiscountLabel);
    total(0, 2, new QLabel(tr("Tax:"), panel), TaxLabel);
    total(1, 2, lblTotal, TotalLabel);
    totals->setColumnMinimumWidth(2, 60);

    PrintButton = new QToolButton(panel);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setText(tr("Print"));
    PrintButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmPrint = new QMenu(PrintButton);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    PrintButton->setMenu(pmPrint);
    PrintButton->setPopupMode(QToolButton::MenuButtonPopup);
    ConvertButton = new QPushButton(panel);
    ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    connect(PrintButton, &QToolButton::clicked, this, kvGuarded([this] { PrintButtonClick(); }));
    connect(ConvertButton, &QPushButton::clicked, this, kvGuarded([this] { ConvertButtonClick(); }));
    // The platform's Save and Print keys do what the buttons do.
    const struct
    {
        const char* Name;
        QString Text;
        QKeySequence::StandardKey Key;
        QAbstractButton* Button;
    } keys[] = {{"actSave", tr("Save"), QKeySequence::Save, SaveButton},
                {"actPrint", tr("Print"), QKeySequence::Print, PrintButton}};
    for (const auto& k : keys) {
        QAbstractButton* button = k.Button;
        QAction* action = AddCommand(QString::fromLatin1(k.Name), k.Text, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
        action->setShortcuts(k.Key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(btnEditCustomer, &QToolButton::clicked, this, kvGuarded([this] { EditCustomer(); }));

    // Two by two, no taller than the totals beside them.
    auto* buttons = new QGridLayout;
    buttons->addWidget(SaveButton, 0, 0);
    buttons->addWidget(PrintButton, 0, 1);
    buttons->addWidget(ConvertButton, 1, 0);
    buttons->addWidget(CloseButton, 1, 1);
    buttons->setRowStretch(2, 1);
    PrintButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* top = new QHBoxLayout;
    top->addWidget(EJCaptionLabel);
    top->addStretch();
    top->addWidget(lblSpellCheck);
    // The caption and the description beside the header, where the width
    // is: the lines below take the height.
    auto* aside = new QVBoxLayout;
    aside->addLayout(top);
    aside->addWidget(pcDescription, 1);
    auto* headerRow = new QHBoxLayout;
    headerRow->addLayout(header, 3);
    headerRow->addLayout(aside, 2);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(headerRow);
    layout->addWidget(PageControl, 1);
    layout->addLayout(BottomRow(buttons, totals));

    // The customer is applied by hand (its defaults reach the document);
    // the other look-ups are bound.
    fCustomerLookup = new TkvListLookup(this, CustomerCombo, QStringLiteral("Customers"), false);
    fSalespersonLookup = new TkvListLookup(this, SalespersonCombo, QStringLiteral("Salespeople"), true);
    connect(CustomerCombo, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] {
                if (!Initializing() && !fApplyingCustomer)
                    ApplyCustomer();
            }));

    TkvObjectBinding* x = Exposer();
    x->Bind(SalespersonCombo, QStringLiteral("Salesperson"), TkvPostMode::AtOnce);
    x->Bind(TermsCombo, QStringLiteral("Terms"), TkvPostMode::AtOnce);
    x->Bind(CustomerPOEdit, QStringLiteral("CustomerPO"));
    x->Bind(DescriptionMemo, QStringLiteral("Description"));
    x->Bind(ProdNotesMemo, QStringLiteral("ProductionNotes"));
    x->Bind(BillToMemo, QStringLiteral("BAddress"));
    x->Bind(ShipToMemo, QStringLiteral("SAddress"));
    x->Bind(cbNoTax, QStringLiteral("TaxExempt"), TkvPostMode::AtOnce);

    connect(NumberEdit, &QLineEdit::editingFinished, this, kvGuarded([this] { NumberEditExit(); }));
    DateEdit->installEventFilter(this);
    connect(LineItemsFrame1, &TLineItemsFrame::LinesChanged, this, kvGuarded([this] {
                UpdateTabCaptions();
                UpdateTotalColor();
                UpdateButtonStates();
            }));
    connect(FileAttachmentsFrame1, &TFileAttachmentsFrame::AttachmentsChanged, this,
            kvGuarded([this] { UpdateTabCaptions(); }));
    SetDesignSize(860, 640);
}

TEditFinDocForm::~TEditFinDocForm()
{
    if (fObservedDoc)
        fObservedDoc->RemoveChangeObserver(fDocObserver);
}

TQLboFinDoc* TEditFinDocForm::FinDoc() const
{
    return dynamic_cast<TQLboFinDoc*>(eObject());
}

void TEditFinDocForm::InitializeDefaults()
{
    TBasicEditDocumentForm::InitializeDefaults();
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    FOriginalNumber = doc->Number();
    if (TkvCachedList* customers = fCustomerLookup->List())
        customers->Refresh(false, 45);
    fCustomerLookup->Model()->Reload();
    LineItemsFrame1->SetLineItem(doc->LineItem());
    FileAttachmentsFrame1->SetOwner(doc);
    if (TQLboCustomer* customer = doc->Customer()) {
        fApplyingCustomer = true;
        const auto done = qScopeGuard([this] { fApplyingCustomer = false; });
        CustomerCombo->SetKey(customer->Id());
    }
    // A document made for a customer takes that customer's defaults.
    if (doc->IsNew() && doc->Customer())
        ApplyCustomer();
    const QString singular = doc->SingularName();
    SaveButton->setText(tr("Save %1").arg(singular));
    CloseButton->setText(tr("Close %1").arg(singular));
    if (doc->Archived()) {
        ShowArchived();
        ApplyArchivedMode();
    }
    // Totals, tab captions and colours follow every change of the document.
    if (!fObservedDoc) {
        fObservedDoc = TObjectRef<TQLboFinDoc>(doc);
        fDocObserver = doc->AddChangeObserver([this](TPersistentObject*) {
            UpdateTabCaptions();
            UpdateTotalColor();
            UpdateButtonStates();
        });
    }
    UpdateButtonStates();
    UpdateTabCaptions();
    UpdateTotalColor();
    doc->SetChanged(false);
    // The binding hears that the document counts as unchanged now.
    Exposer()->RefreshControls();
    const QString enable = kvgSettings ? kvgSettings->GetSettingValue(QStringLiteral("EnableNumberOnFinDocForm"),
                                                                      QStringLiteral("TRUE"))
                                       : QStringLiteral("TRUE");
    if (enable.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0
        && !(QApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        NumberEdit->setEnabled(false);
}

void TEditFinDocForm::FocusOnShow(bool aNew)
{
    if (CustomerCombo->isEnabled() && CustomerCombo->isVisible())
        CustomerCombo->setFocus(Qt::OtherFocusReason);
    if (!aNew && btnEditCustomer->isVisible())
        btnEditCustomer->setFocus(Qt::OtherFocusReason);
}

void TEditFinDocForm::RememberDocument()
{
    if (TQLboFinDoc* doc = FinDoc()) {
        TQLboCustomer* customer = doc->Customer();
        RememberRecent(doc->Number(), customer ? customer->UniqueListName() : QString(), doc->Description());
    }
}

void TEditFinDocForm::ApplyCustomer()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc || Exposer()->ReadOnly())
        return;
    TObjectRef<TQLboListMember> member;
    const QString key = CustomerCombo->Key();
    if (!CustomerCombo->currentText().trimmed().isEmpty() && !key.isEmpty())
        member = fCustomerLookup->List()->RetrieveListMemberByID(key);
    else if (!CustomerCombo->currentText().trimmed().isEmpty())
        member = fCustomerLookup->List()->RetrieveListMemberByName(CustomerCombo->currentText().trimmed());
    auto* customer = dynamic_cast<TQLboCustomer*>(member.Get());
    if (!customer && doc->Customer() && !CustomerCombo->currentText().trimmed().isEmpty())
        customer = doc->Customer();
    qlApplyCustomer(doc, customer);
    UpdateButtonStates();
}

void TEditFinDocForm::RecalculateDocument()
{
    if (TQLboFinDoc* doc = FinDoc())
        doc->Recalculate();
    UpdateTotalColor();
}

void TEditFinDocForm::EditCustomer()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc || !doc->Customer() || !EditFormFactory)
        return;
    const int result = EditFormFactory->EditItem(doc->Customer(), false);
    if (result != mrCancel)
        ApplyCustomer();
}

void TEditFinDocForm::SpellCheck()
{
    if (Exposer()->ReadOnly())
        return;
    QWidget* page = pcDescription->currentWidget();
    const auto restore = qScopeGuard([this, page] { pcDescription->setCurrentWidget(page); });
    pcDescription->setCurrentWidget(DescriptionMemo);
    DescriptionMemo->setFocus(Qt::OtherFocusReason);
    if (!kvSpellCheckMemo(DescriptionMemo, kvSpellChecker(), this))
        return;
    pcDescription->setCurrentWidget(ProdNotesMemo);
    ProdNotesMemo->setFocus(Qt::OtherFocusReason);
    if (!kvSpellCheckMemo(ProdNotesMemo, kvSpellChecker(), this))
        return;
    LineItemsFrame1->SpellCheckLineItems();
}

void TEditFinDocForm::NumberEditExit()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc || Exposer()->ReadOnly())
        return;
    const QString number = NumberEdit->text();
    if (number == FOriginalNumber)
        return;
    const int answer = DialogService->MessageDlg(
        tr("Did you really intend to change the number for this %1?").arg(doc->SingularName()), mtConfirmation,
        mbYes | mbNo);
    if (answer == mrYes) {
        FOriginalNumber = number;
        doc->SetAutoNumber(false);
    } else {
        NumberEdit->setText(FOriginalNumber);
    }
}

bool TEditFinDocForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == DateEdit && aEvent->type() == QEvent::KeyPress && !DateEdit->isReadOnly()) {
        const QString text = static_cast<QKeyEvent*>(aEvent)->text();
        if (text == QLatin1String("=") || text == QLatin1String("+")) {
            StepDate(1);
            return true;
        }
        if (text == QLatin1String("-") || text == QLatin1String("_")) {
            StepDate(-1);
            return true;
        }
    }
    return TBasicEditDocumentForm::eventFilter(aWatched, aEvent);
}

void TEditFinDocForm::StepDate(int aDays)
{
    // The field steps a day with the arrow keys, as typing would.
    QKeyEvent step(QEvent::KeyPress, aDays > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(DateEdit, &step);
}

void TEditFinDocForm::DocumentStored()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    if (DocumentIsNew())
        RememberDocument();
    FOriginalNumber = doc->Number();
    CSVars.Send(QStringLiteral("FinDoc after being added to the MRU"), doc->Id());
}

void TEditFinDocForm::CancelFormData()
{
    TBasicEditDocumentForm::CancelFormData();
    Exposer()->CancelChanges();
    TQLboFinDoc* doc = FinDoc();
    // Only a stored document has anything to read again.
    if (doc && doc->IsPersistent()) {
        doc->Refresh();
        Exposer()->TakeSnapshot();
    }
    UpdateButtonStates();
}

bool TEditFinDocForm::HoldsUnsavedWork()
{
    if (TBasicEditDocumentForm::HoldsUnsavedWork())
        return true;
    // A new document that already holds lines (a quick quote, a copy) is
    // priced work that exists nowhere else yet.
    TQLboFinDoc* doc = FinDoc();
    return doc && !doc->IsPersistent() && doc->LineItem()->LineItemCount() > 0;
}

QString TEditFinDocForm::SaveBeforeClosingQuestion()
{
    return tr("Would you like to save %1 before closing?").arg(windowTitle());
}

void TEditFinDocForm::UpdateFormState()
{
    TBasicEditDocumentForm::UpdateFormState();
    UpdateTabCaptions();
}

void TEditFinDocForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    TBasicEditDocumentForm::SetPermissionLevel(aLevel);
    if (SystemSettings && SystemSettings->CheckedOut())
        ConvertButton->hide();
    if (aLevel == plGeneralUser) {
        lblTotal->setText(tr("Total:"));
        lblTotal->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    UpdateTotalColor();
}

void TEditFinDocForm::UpdateButtonStates()
{
    TBasicEditDocumentForm::UpdateButtonStates();
    TQLboFinDoc* doc = FinDoc();
    const bool hasCustomer = doc && doc->Customer();
    btnEditCustomer->setVisible(hasCustomer);
    if (hasCustomer && doc->Customer()->FlashNotesIcon())
        btnEditCustomer->setStyleSheet(QStringLiteral("background-color: red;"));
    else
        btnEditCustomer->setStyleSheet(QString());
    // The discount shows as the amount it takes off.
    if (doc)
        DiscountLabel->setText(kvFormatCurrency(QString::fromLatin1(kvCentsDisplayFormat), doc->NegativeDiscountAmt()));
}

void TEditFinDocForm::UpdateTabCaptions()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    const int attachments = doc->FileAttachmentCount();
    PageControl->setTabText(PageControl->indexOf(tsAttachments),
                            attachments > 0 ? tr("File Attachments (%1)").arg(attachments) : tr("File Attachments"));
    const int lines = doc->LineItem() ? doc->LineItem()->LineItemCount() : 0;
    PageControl->setTabText(PageControl->indexOf(tsItems), lines > 0 ? tr("Items (%1)").arg(lines) : tr("Items"));
}

void TEditFinDocForm::UpdateTotalColor()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    const auto level = LoggedInPermissionLevel();
    const bool general = level && *level == plGeneralUser;
    TQLboHardNumbers* numbers = doc->LineItem() ? doc->LineItem()->HardNumbers() : nullptr;
    const bool profitable = !numbers || numbers->IsProfitable();
    QPalette palette = TotalLabel->palette();
    palette.setColor(QPalette::Window, TotalColor(general, profitable));
    TotalLabel->setPalette(palette);
}

void TEditFinDocForm::ApplyArchivedMode()
{
    for (QWidget* w : std::initializer_list<QWidget*>{SaveButton, CustomerCombo, SalespersonCombo, NumberEdit, DateEdit,
                                                      CustomerPOEdit, TermsCombo, StatusCombo, DiscountCombo,
                                                      ConvertButton, BillToMemo, ShipToMemo, DescriptionMemo,
                                                      ProdNotesMemo, lblSpellCheck, cbNoTax})
        w->setEnabled(false);
    LineItemsFrame1->SetArchivedMode(true);
}

void TEditFinDocForm::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicEditDocumentForm::ObserveEvent(aEvent);
    if (aEvent.Code() == kvecObjectStored) {
        const QString cls = aEvent.InstantObjectInfo().InstantClassName;
        if (cls == QLatin1String("TQLboTerms"))
            fTermsLookup->Reload();
        else if (cls == QLatin1String("TQLboSalesperson"))
            fSalespersonLookup->Reload();
        else if (cls == QLatin1String("TQLboDiscount"))
            fDiscountLookup->Reload();
    } else if (aEvent.Code() == kvecObjectRecalculated) {
        TQLboFinDoc* doc = FinDoc();
        if (doc && aEvent.InstantObjectInfo().InstantID == doc->Id())
            UpdateTotalColor();
    }
}

void TEditFinDocForm::CheckHardNumbers()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    fRepricedLines = 0;
    TQLboLineItem* root = doc->LineItem();
    {
        Exposer()->SuspendControls();
        const auto resume = qScopeGuard([this] { Exposer()->ResumeControls(); });
        // A check that finds every amount as it was is no change of the
        // user's: the document keeps its marks (an unchanged one is not
        // asked to be saved).
        TChangedMarkGuard keepMarks(doc);
        doc->RecalculateAll();
        fRepricedLines = kvRepriceWhenHardNumbersDrift(root, doc->Total());
        if (fRepricedLines > 0)
            doc->RecalculateAll();
        keepMarks.Finish();
    }
    if (gHardNumbersViewer) {
        gHardNumbersViewer(this);
        return;
    }
    THardNumbersDialog dialog(this);
    dialog.GoModal(root->HardNumbers(), doc);
}
