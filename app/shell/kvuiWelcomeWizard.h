#pragma once

// "Welcome To Quillary": the first data a new shop needs, the design and
// production labour rates and the sales taxes. Finishing marks the wizard
// completed in the system settings.

#include "PersistentObject.h"
#include "kvuiBasicWizard.h"

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QTableView;
class TkvMemTableModel;
class TQLboLaborRate;
class TQLboSalesTax;

class TWelcomeWizard : public TBasicWizard
{
    Q_OBJECT
public:
    explicit TWelcomeWizard(QWidget* aParent = nullptr);

    // Opens a sales tax in its editor; true when the user confirmed (then
    // the editor has stored it). By default the small "Sales Tax" dialog
    // asks its name and percentage.
    std::function<bool(TPersistentObject* aSalesTax)> EditSalesTax;
    // The "(optional) Hourly Rate Wizard" link: runs the plug-in of that
    // name (the program installs it; nothing by default).
    std::function<void(const QString& aPluginName)> RunVisualPlugin;

    void AddSalesTax();
    void MakeDefaultSalesTaxIfNone(TQLboSalesTax* aTax);
    void EditSelectedSalesTax();
    void DeleteSelectedSalesTax();
    void RefreshSalesTaxes();
    int SalesTaxCount() const;

protected:
    void InitializeDefaults() override;
    void UpdateFormState() override;

public:
    void done(int aModalResult) override;

private:
    // The stored rates, read again, in their editors.
    void ShowRates();
    TQLboLaborRate* RateOf(const QDoubleSpinBox* aEditor) const;
    // Stores a rate as soon as the user changed it.
    void PostRate(QDoubleSpinBox* aEditor);
    // Hands over what is still being typed in a rate editor.
    void PostPendingRates();
    QString SelectedSalesTaxId() const;
    bool DefaultEditSalesTax(TPersistentObject* aSalesTax);

    TObjectRef<TPersistentObject> fDesignRate;
    TObjectRef<TPersistentObject> fProductionRate;
    QDoubleSpinBox* edtDesignRate;
    QDoubleSpinBox* edtProductionRate;
    QTableView* grdSalesTaxes;
    TkvMemTableModel* fSalesTaxes;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
};
