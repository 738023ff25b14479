#pragma once

// The base of the editors of a priced document (an estimate, a job, a
// purchase order): the big caption, the number, date, terms, discount and
// status with their look-ups and list buttons, the bill-to and ship-to
// addresses, the money labels of the totals and the Save and Close
// buttons. Saving keeps the window open; a document already stored goes on
// the recent documents when shown. Closing with unsaved work asks first.
// The descendants place the controls and add their own, on a sheet of
// paper painted behind them.

#include "kvuiBasicEditForm.h"

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TkvDateEdit;
class TNotepad;
class TkvListLookup;
class TkvLookupCombo;

class TBasicEditDocumentForm : public TBasicEditForm
{
    Q_OBJECT
public:
    // aSubjectClass: the model class of the documents edited;
    // aPartyComboName: the object name of the look-up of the customer or
    // vendor, the window's first control (see PartyCombo).
    TBasicEditDocumentForm(const QString& aSubjectClass, const char* aPartyComboName, QWidget* aParent);
    ~TBasicEditDocumentForm() override;

    // Stores the document and keeps the window open; false (the reason
    // shown, the user's edits kept) when it was refused.
    bool SaveDocument();
    void SaveFormData() override;

    // Opens a named list for editing ("Customers", "Salespeople"...); the
    // program installs the shell's browsers.
    using TListBrowser = std::function<void(const QString& aListName, bool aModal)>;
    static void SetListBrowser(TListBrowser aBrowser);
    // The one installed (empty without a shell).
    static const TListBrowser& ListBrowser();

    // No at the save question of a close that was only asked about drops
    // the unsaved work here, or keeps it when the close is abandoned.
    void CloseAgreed() override;
    void CloseAbandoned() override;

protected:
    void AfterShow() override;
    void UpdateFormState() override;
    void FormDataChanged() override;
    bool CloseQuery() override;

    // Changes not stored yet.
    virtual bool HoldsUnsavedWork();
    // What closing with unsaved work asks.
    virtual QString SaveBeforeClosingQuestion() = 0;
    // After the document was stored by SaveDocument, before the caption
    // and buttons follow.
    virtual void DocumentStored() {}
    // Gives the focus to where the user starts; aNew: the document was
    // never stored.
    virtual void FocusOnShow(bool aNew) = 0;
    // Puts the document on the recent-documents list.
    virtual void RememberDocument() = 0;
    // Opens a list through the installed browser.
    virtual void BrowseList(const QString& aListName);
    // Save is enabled while there is unsaved work the user may store.
    virtual void UpdateButtonStates();

    // Adds the document's recent-documents entry under aParty (a customer,
    // a vendor).
    void RememberRecent(const QString& aNumber, const QString& aParty, const QString& aDescription);
    // The caption says "Archived" and the binding refuses edits.
    void ShowArchived();
    // Runs SaveDocument under the wait cursor (the Save button's click).
    void SaveWithWaitCursor();
    // The document was never stored when the window was shown.
    bool DocumentIsNew() const { return fDocumentIsNew; }
    void SetDocumentIsNew(bool aNew) { fDocumentIsNew = aNew; }

    // A look-up combo of the header (object name aName).
    TkvLookupCombo* LookupCombo(const char* aName);
    // The "..." button (object name "ListEditButton<aIndex>") that opens
    // aList.
    QToolButton* ListButton(int aIndex, const QString& aList);
    // A caption label whose buddy is aBuddy.
    QLabel* Caption(const QString& aText, QWidget* aBuddy);
    // The captioned combo with its list button at aRow, aColumn (the
    // combo in the column after).
    void AddComboRow(QGridLayout* aGrid, int aRow, int aColumn, const QString& aCaption, TkvLookupCombo* aCombo,
                     int aButton, const QString& aList);
    // A text field where Tab moves on; without a parent until it is placed.
    static QPlainTextEdit* Memo(const char* aName);
    // The header's grid with the number (captioned aNumberCaption), the
    // date and aField in its right half; the left half (columns 0 and 1)
    // is the descendant's. Both halves stretch alike.
    QGridLayout* HeaderGrid(const QString& aNumberCaption, const QString& aFieldCaption, QWidget* aField);
    // The row below the lines: the buttons left, the totals right.
    static QHBoxLayout* BottomRow(QLayout* aButtons, QLayout* aTotals);
    // An amount of the totals (object name aName), right-aligned.
    QLabel* MoneyLabel(const char* aName);

    // The sheet of paper behind the controls (the main panel): a yellow
    // ruled pad unless a descendant chooses another.
    TNotepad* Notepad;
    QLabel* EJCaptionLabel;
    // Made before every other control: an editor opened in the main
    // window's area takes the focus on it before it is shown, and no
    // field is left (and so written) when the focus moves on.
    TkvLookupCombo* PartyCombo;
    QLineEdit* NumberEdit;
    TkvDateEdit* DateEdit;
    TkvLookupCombo* TermsCombo;
    TkvLookupCombo* DiscountCombo;
    TkvLookupCombo* StatusCombo;
    QPlainTextEdit* BillToMemo;
    QPlainTextEdit* ShipToMemo;
    QLabel* SubtotalLabel;
    QLabel* DiscountLabel;
    QLabel* TaxLabel;
    QLabel* TotalLabel;
    QPushButton* SaveButton;
    QPushButton* CloseButton;
    // Terms and status flags are offered whether active or not.
    TkvListLookup* fTermsLookup = nullptr;
    TkvListLookup* fDiscountLookup = nullptr;
    TkvListLookup* fStatusLookup = nullptr;

private:
    bool fDocumentIsNew = false;
    // No was the answer to a close only asked about: the unsaved work goes
    // when the close goes ahead.
    bool fDropAgreed = false;
};
