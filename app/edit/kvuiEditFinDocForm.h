#pragma once

// The editor that estimates and jobs share: the header (customer,
// salesperson, number, date, terms, status, discount, No Tax, texts and
// addresses), the totals, the lines on the tab "Items" and the attachments
// on "File Attachments". It applies a chosen customer's defaults, asks
// before a number is changed by hand, saves without closing, asks before
// closing with unsaved changes, re-prices every line through its plug-in
// when the hard numbers no longer add up to the total, and shows an
// archived document read-only. The estimate and job editors derive from it.

#include "kvuiBasicEditDocumentForm.h"

#include <QColor>

#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QCheckBox;
class QTabWidget;
class QToolButton;
class TFileAttachmentsFrame;
class TkvListLookup;
class TkvLookupCombo;
class TLineItemsFrame;
class TQLboFinDoc;
class TQLboLineItem;

class TEditFinDocForm : public TBasicEditDocumentForm
{
    Q_OBJECT
public:
    explicit TEditFinDocForm(QWidget* aParent = nullptr);
    ~TEditFinDocForm() override;

    TQLboFinDoc* FinDoc() const;

    // Puts the document back as it was stored (a document never stored
    // stays as it was attached).
    void CancelFormData() override;

    // The hard numbers after re-pricing every top-level line through its
    // plug-in when they no longer add up to the total (within a cent).
    void CheckHardNumbers();
    // The number of lines re-priced by the last CheckHardNumbers.
    int RepricedLineCount() const { return fRepricedLines; }

    // Where the hard numbers are shown (the program's dialog unless set).
    using THardNumbersViewer = std::function<void(TEditFinDocForm* aForm)>;
    static void SetHardNumbersViewer(THardNumbersViewer aViewer);

    void ApplyCustomer();
    void RecalculateDocument();
    // Checks the description, then the production notes.
    void SpellCheck();
    void UpdateTotalColor();

    // The colours of the total: light yellow for a general user, money
    // green while the numbers are profitable, light red otherwise.
    static QColor TotalColor(bool aGeneralUser, bool aProfitable);

protected:
    void InitializeDefaults() override;
    void ObserveEvent(const TkvEvent& aEvent) override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;
    void UpdateFormState() override;
    // Changes, or a new document that already holds lines.
    bool HoldsUnsavedWork() override;
    QString SaveBeforeClosingQuestion() override;
    void DocumentStored() override;
    void FocusOnShow(bool aNew) override;
    void RememberDocument() override;
    void UpdateButtonStates() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    virtual void ApplyArchivedMode();
    virtual void ConvertButtonClick() {}
    virtual void PrintButtonClick() {}
    // Rows for the derived editors' own fields, beside the header.
    QFormLayout* ExtraFields() const { return fExtraFields; }
    QMenu* PrintMenu() const { return pmPrint; }
    QString OriginalNumber() const { return FOriginalNumber; }
    void SetOriginalNumber(const QString& aNumber) { FOriginalNumber = aNumber; }

    QLabel* lblCustomer;
    TkvLookupCombo* CustomerCombo;
    QToolButton* btnEditCustomer;
    TkvLookupCombo* SalespersonCombo;
    QLineEdit* CustomerPOEdit;
    QTabWidget* pcDescription;
    QPlainTextEdit* DescriptionMemo;
    QPlainTextEdit* ProdNotesMemo;
    QCheckBox* cbNoTax;
    QLabel* lblTotal;
    QLabel* lblSpellCheck;
    QToolButton* PrintButton;
    QMenu* pmPrint;
    QPushButton* ConvertButton;
    QTabWidget* PageControl;
    QWidget* tsItems;
    QWidget* tsAttachments;
    TLineItemsFrame* LineItemsFrame1;
    TFileAttachmentsFrame* FileAttachmentsFrame1;
    TkvListLookup* fCustomerLookup;
    TkvListLookup* fSalespersonLookup;

private:
    void NumberEditExit();
    void StepDate(int aDays);
    void UpdateTabCaptions();
    void EditCustomer();

    QString FOriginalNumber;
    bool fApplyingCustomer = false;
    int fRepricedLines = 0;
    QFormLayout* fExtraFields = nullptr;
    TObjectRef<TQLboFinDoc> fObservedDoc;
    int fDocObserver = 0;
};
