/*
 * Carries one document window through editing, saving and closing. The constructor makes the
 * shared controls and binds some of them; the layout helpers then let a descendant place them.
 * Changes arrive through the binding's Changed signal or FormDataChanged and end in
 * UpdateButtonStates. The Save button, SaveFormData and a Yes to the closing question all go
 * through SaveDocument. CloseQuery decides whether the window may close, and fDropAgreed carries a
 * No over to CloseAgreed or CloseAbandoned when the close was merely asked about.
 */
#include "kvuiBasicEditDocumentForm.h"

#include "Notepad.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboRecentDocuments.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// Shared by all document editors of the program and empty until SetListBrowser is called, so it
// has to be tested before a call.
TBasicEditDocumentForm::TListBrowser gListBrowser;

} // namespace

void TBasicEditDocumentForm::SetListBrowser(TListBrowser aBrowser)
{
    gListBrowser = std::move(aBrowser);
}

const TBasicEditDocumentForm::TListBrowser& TBasicEditDocumentForm::ListBrowser()
{
    return gListBrowser;
}

TBasicEditDocumentForm::TBasicEditDocumentForm(const QString& aSubjectClass, const char* aPartyComboName,
                                               QWidget* aParent)
    : TBasicEditForm(aParent)
{
    Exposer()->SetSubjectClass(aSubjectClass);
    Notepad = new TNotepad;
    // Must come before the controls, which take MainPanel() as their parent.
    SetMainPanel(Notepad);
    QWidget* panel = MainPanel();

    EJCaptionLabel = new QLabel(panel);
    EJCaptionLabel->setObjectName(QStringLiteral("EJCaptionLabel"));
    QFont big = EJCaptionLabel->font();
    // A 10-point default font gives an 18-point caption.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    EJCaptionLabel->setFont(big);
    // Qt's tab order follows creation, so this has to stay ahead of NumberEdit and the other input
    // fields; the label made before it takes no focus.
    PartyCombo = LookupCombo(aPartyComboName);

    NumberEdit = new QLineEdit(panel);
    NumberEdit->setObjectName(QStringLiteral("NumberEdit"));
    DateEdit = new TkvDateEdit(panel);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    TermsCombo = LookupCombo("TermsCombo");
    DiscountCombo = LookupCombo("DiscountCombo");
    StatusCombo = LookupCombo("StatusCombo");
    // The memos have no parent yet, so nothing deletes them until a descendant places them in the
    // window.
    BillToMemo = Memo("BillToMemo");
    ShipToMemo = Memo("ShipToMemo");

    SubtotalLabel = MoneyLabel("SubtotalLabel");
    DiscountLabel = MoneyLabel("DiscountLabel");
    TaxLabel = MoneyLabel("TaxLabel");
    TotalLabel = MoneyLabel("TotalLabel");
    QFont bold = TotalLabel->font();
    bold.setBold(true);
    TotalLabel->setFont(bold);

    SaveButton = new QPushButton(panel);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    CloseButton = new QPushButton(panel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(SaveButton, &QPushButton::clicked, this, kvGuarded([this] { SaveWithWaitCursor(); }));
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    fTermsLookup = new TkvListLookup(this, TermsCombo, QStringLiteral("Terms"), true);
    fDiscountLookup = new TkvListLookup(this, DiscountCombo, QStringLiteral("Discounts"), false);
    fStatusLookup = new TkvListLookup(this, StatusCombo, QStringLiteral("JobStatusFlags"), true);

    TkvObjectBinding* x = Exposer();
    x->Bind(NumberEdit, QStringLiteral("Number"));
    x->Bind(DateEdit, QStringLiteral("Date"));
    // Discount and status use AtOnce, so a choice does not wait for the edits to be applied as a
    // whole.
    x->Bind(DiscountCombo, QStringLiteral("Discount"), TkvPostMode::AtOnce);
    x->Bind(StatusCombo, QStringLiteral("Status"), TkvPostMode::AtOnce);
    const QString money = QString::fromLatin1(kvCentsDisplayFormat);
    // A label takes no input, so OnApply has nothing to post here; it is spelled out to reach the
    // format argument behind it.
    x->Bind(SubtotalLabel, QStringLiteral("Subtotal"), TkvPostMode::OnApply, money);
    x->Bind(TaxLabel, QStringLiteral("SalesTaxAmount"), TkvPostMode::OnApply, money);
    x->Bind(TotalLabel, QStringLiteral("Total"), TkvPostMode::OnApply, money);
    connect(x, &TkvObjectBinding::Changed, this, kvGuarded([this] { UpdateButtonStates(); }));
}

TBasicEditDocumentForm::~TBasicEditDocumentForm() = default;

TkvLookupCombo* TBasicEditDocumentForm::LookupCombo(const char* aName)
{
    auto* combo = new TkvLookupCombo(MainPanel());
    combo->setObjectName(QString::fromLatin1(aName));
    combo->setMinimumWidth(180);
    return combo;
}

// The list name is captured by value because the click comes long after this call. BrowseList is
// virtual, so a descendant can handle the click in its own way.
QToolButton* TBasicEditDocumentForm::ListButton(int aIndex, const QString& aList)
{
    auto* button = new QToolButton(MainPanel());
    button->setObjectName(QStringLiteral("ListEditButton%1").arg(aIndex));
    button->setText(QStringLiteral("..."));
    button->setToolTip(tr("Edit list"));
    connect(button, &QToolButton::clicked, this, kvGuarded([this, aList] { BrowseList(aList); }));
    return button;
}

QLabel* TBasicEditDocumentForm::Caption(const QString& aText, QWidget* aBuddy)
{
    auto* label = new QLabel(aText, MainPanel());
    label->setBuddy(aBuddy);
    return label;
}

void TBasicEditDocumentForm::AddComboRow(QGridLayout* aGrid, int aRow, int aColumn, const QString& aCaption,
                                         TkvLookupCombo* aCombo, int aButton, const QString& aList)
{
    auto* row = new QHBoxLayout;
    // The combo takes the spare width, while the button keeps its own size.
    row->addWidget(aCombo, 1);
    row->addWidget(ListButton(aButton, aList));
    aGrid->addWidget(Caption(aCaption, aCombo), aRow, aColumn);
    aGrid->addLayout(row, aRow, aColumn + 1);
}

// The caller has to place the returned grid, which has no parent. Rows 0 to 2 of columns 2 and 3
// are taken; AddComboRow with column 0 fills columns 0 and 1 beside them.
QGridLayout* TBasicEditDocumentForm::HeaderGrid(const QString& aNumberCaption, const QString& aFieldCaption,
                                                QWidget* aField)
{
    auto* grid = new QGridLayout;
    grid->addWidget(Caption(aNumberCaption, NumberEdit), 0, 2);
    grid->addWidget(NumberEdit, 0, 3);
    grid->addWidget(Caption(tr("Date:"), DateEdit), 1, 2);
    grid->addWidget(DateEdit, 1, 3);
    grid->addWidget(Caption(aFieldCaption, aField), 2, 2);
    grid->addWidget(aField, 2, 3);
    // Just the field columns stretch, so the caption columns stay as wide as their texts.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

// Both layouts become children of the row and must not belong to another layout already. The
// stretch between them pushes them to the two ends.
QHBoxLayout* TBasicEditDocumentForm::BottomRow(QLayout* aButtons, QLayout* aTotals)
{
    auto* row = new QHBoxLayout;
    row->addLayout(aButtons);
    row->addStretch();
    row->addLayout(aTotals);
    return row;
}

QPlainTextEdit* TBasicEditDocumentForm::Memo(const char* aName)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromLatin1(aName));
    memo->setTabChangesFocus(true);
    return memo;
}

QLabel* TBasicEditDocumentForm::MoneyLabel(const char* aName)
{
    auto* label = new QLabel(MainPanel());
    label->setObjectName(QString::fromLatin1(aName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    return label;
}

void TBasicEditDocumentForm::BrowseList(const QString& aListName)
{
    // Without a browser the click does nothing. The list opens modal when this editor is modal
    // itself, since a modal window would block a modeless list opened from it.
    if (gListBrowser)
        gListBrowser(aListName, !IsModeless());
}

void TBasicEditDocumentForm::AfterShow()
{
    TBasicEditForm::AfterShow();
    TQLboObject* document = eObject();
    if (!document)
        return;
    // The flag is set here but not cleared, so a value given earlier through SetDocumentIsNew
    // survives, and a new document still counts as new after its first save.
    if (!document->IsPersistent())
        fDocumentIsNew = true;
    FocusOnShow(fDocumentIsNew);
    if (document->IsPersistent())
        RememberDocument();
}

// Does nothing without a document or while no function is installed to remember it. The entry is
// identified by the document's class name and id.
void TBasicEditDocumentForm::RememberRecent(const QString& aNumber, const QString& aParty,
                                            const QString& aDescription)
{
    TQLboObject* document = eObject();
    const auto& remember = qlRememberRecentDocument();
    if (document && remember)
        remember(document->ClassName(), document->Id(), aNumber, aParty, aDescription);
}

// The suffix is appended to the present text, so the caption must be set before, and a second call
// would add it twice. Read-only also makes SaveDocument return false and lets CloseQuery pass
// without a question.
void TBasicEditDocumentForm::ShowArchived()
{
    EJCaptionLabel->setText(EJCaptionLabel->text() + tr(" - Archived"));
    Exposer()->SetReadOnly(true);
}

bool TBasicEditDocumentForm::SaveDocument()
{
    if (!eObject() || Exposer()->ReadOnly())
        return false;
    if (!PostObject())
        return false;
    // Called by its qualified name: this class's own SaveFormData calls SaveDocument and would
    // recurse without end. A refused PostObject returns before this point, so DocumentStored does
    // not run either.
    TBasicEditForm::SaveFormData();
    DocumentStored();
    ApplyFormCaption();
    UpdateButtonStates();
    return true;
}

// The result is dropped here; a caller that must know whether the save succeeded calls
// SaveDocument.
void TBasicEditDocumentForm::SaveFormData()
{
    SaveDocument();
}

void TBasicEditDocumentForm::SaveWithWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back on every way out, an exception included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    SaveDocument();
}

bool TBasicEditDocumentForm::HoldsUnsavedWork()
{
    return FormDataHasChanged() || Exposer()->IsModified();
}

bool TBasicEditDocumentForm::CloseQuery()
{
    // Once the user has agreed to drop the work, a further query passes without asking again.
    if (fDropAgreed || !HoldsUnsavedWork() || Exposer()->ReadOnly())
        return true;
    const int answer = DialogService->MessageDlg(SaveBeforeClosingQuestion(), mtConfirmation, mbYes | mbNo | mbCancel);
    // A refused save returns false, so the window stays open with the edits.
    if (answer == mrYes)
        return SaveDocument();
    if (answer == mrNo) {
        // While the close is only being asked about it may still be called off, so the work is
        // kept and just marked; otherwise it is dropped now.
        if (OnlyAskedToClose())
            fDropAgreed = true;
        else
            CancelFormData();
        return true;
    }
    return false;
}

// Does nothing unless No was answered to such a question, so a close after Yes or without changes
// cancels nothing.
void TBasicEditDocumentForm::CloseAgreed()
{
    if (!fDropAgreed)
        return;
    fDropAgreed = false;
    CancelFormData();
}

// With the mark gone, the next CloseQuery asks about the unsaved work again.
void TBasicEditDocumentForm::CloseAbandoned()
{
    fDropAgreed = false;
}

void TBasicEditDocumentForm::FormDataChanged()
{
    TBasicEditForm::FormDataChanged();
    UpdateButtonStates();
}

void TBasicEditDocumentForm::UpdateFormState()
{
    TBasicEditForm::UpdateFormState();
    UpdateButtonStates();
}

void TBasicEditDocumentForm::UpdateButtonStates()
{
    // The first two conditions match those SaveDocument checks at its start; without a document
    // the test stops before HoldsUnsavedWork is asked.
    SaveButton->setEnabled(eObject() && !Exposer()->ReadOnly() && HoldsUnsavedWork());
}
