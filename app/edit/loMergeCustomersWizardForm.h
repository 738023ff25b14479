#pragma once

// "Merge Customers": joins two customer records that stand for the same
// customer (two spellings of one company's name). The documents of the
// customer merged are moved to the customer kept, in one transaction; the
// emptied customer is then made inactive (its archived documents stay with
// it) or, when archived documents move too, deleted. The two choices must
// differ, and the merge runs once: afterwards only Finish is left.

#include "PersistentObject.h"
#include "kvuiBasicWizard.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TkvListLookup;
class TkvLookupCombo;
class TQLboCustomer;

class TMergeCustomersWizardForm : public TBasicWizard
{
    Q_OBJECT
public:
    explicit TMergeCustomersWizardForm(QWidget* aParent = nullptr);
    ~TMergeCustomersWizardForm() override;

    // Opens the wizard modally, centred on the screen, with aCustomer as the
    // one to keep; the modal result.
    int GoModal(TQLboCustomer* aCustomer);
    using TBasicWizard::GoModal;
    // The customer the wizard opens for (before it is shown).
    void SetIncomingCustomer(TQLboCustomer* aCustomer);

    // First page: two different customers chosen; summary: merged.
    bool CanAdvance() override;
    // "Merge Customers Now".
    void MergeNow();
    bool Merged() const { return fMerged; }

    QString KeepID() const;
    QString MergeID() const;

    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TkvLookupCombo* cbKeep;
    TkvLookupCombo* cbMerge;
    QCheckBox* cbMergeArchives;
    QLabel* lblSameCustomer;
    QLabel* lblKeep;
    QLabel* lblMerge;
    QLabel* lblArchives;
    QPushButton* btnMergeNow;
    QLabel* lblMergeComplete;

protected:
    QString GetFormCaption() override { return tr("Merge Customers"); }
    void InitializeDefaults() override;
    void UpdateFormState() override;

private:
    void TabSheet2Show();
    bool SameCustomerChosen() const;
    static TObjectRef<TQLboCustomer> RetrieveCustomer(const QString& aID);

    TObjectRef<TQLboCustomer> fIncomingCustomer;
    TkvListLookup* fKeepLookup = nullptr;
    TkvListLookup* fMergeLookup = nullptr;
    bool fMerged = false;
};
