#pragma once

// What the customer and vendor editors share: the name and category on top,
// the contact and address page, the notes and the file attachments of the
// company, and the rules between them (the name fills an empty company
// name, Tab from the top fields goes on to the company name, the billing
// address copied to the shipping address, the counts in the page captions).

#include "kvuiBasicEditListObjectForm.h"

class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TContactNotesFrame;
class TFileAttachmentsFrame;

class TBasicEditCompanyForm : public TBasicEditListObjectForm
{
    Q_OBJECT
public:
    TBasicEditCompanyForm(const QString& aClassName, QWidget* aParent = nullptr);

    QTabWidget* PageControl() const { return fPageControl; }
    TContactNotesFrame* NotesFrame() const { return fNotesFrame; }
    TFileAttachmentsFrame* AttachmentsFrame() const { return fAttachmentsFrame; }
    void CopyAddressClick();
    // "Notes (3)", "File Attachments (1)"; the bare captions with none.
    void UpdatePageCaptions();

protected:
    void InitializeDefaults() override;
    void AfterShow() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    // A field on top (name, category, account number): leaving it fills an
    // empty company name, Tab goes on to the contact page.
    void AddTopField(QLineEdit* aField);
    QFormLayout* TopLayout() const { return fTop; }
    QWidget* NotesPage() const { return fNotesPage; }
    QWidget* ContactPage() const { return fContactPage; }
    // The help contexts of the contact and notes pages.
    void SetPageHelp(qint32 aContact, qint32 aNotes);
    virtual qint32 PageHelpContext(int aPage) const;

    QLineEdit* edName;
    QLineEdit* edCategory;
    QLineEdit* edCompany;

private:
    QLineEdit* AddressLine(QFormLayout* aForm, const QString& aCaption, const QString& aPath, const char* aName);
    QGroupBox* AddressGroup(const QString& aTitle, const QString& aPrefix);
    void FillEmptyCompanyName();

    QFormLayout* fTop;
    QTabWidget* fPageControl;
    QWidget* fContactPage;
    QWidget* fNotesPage;
    QWidget* fAttachmentsPage;
    TContactNotesFrame* fNotesFrame;
    TFileAttachmentsFrame* fAttachmentsFrame;
    QPushButton* btnCopyAddress;
    qint32 fContactHelp = 0;
    qint32 fNotesHelp = 0;
};
