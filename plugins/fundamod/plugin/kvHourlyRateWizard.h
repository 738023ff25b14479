#pragma once

// The hourly-rate wizard: four pages that walk the user through the shop's
// overhead expenses, the people who do billable work, the desired profit and
// the income tax, and show how the hourly rate follows from them. Saving
// stores the worksheet in the host's plug-in object store and, on request,
// makes the rate the base rate of the design and production labour rates,
// with the share of profit in it written to the system settings.
//
// The wizard writes shop-wide rates: it opens only for a manager or an
// administrator, whoever opens it (the management menu, the welcome wizard).

#include "kvHRWModel.h"
#include "kvPlugin.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TkvObjectBinding;
class TkvPartsTableModel;

class THourlyRateWizard : public TkvVisualPlugin
{
    Q_OBJECT
public:
    static constexpr int PageCount = 4;

    explicit THourlyRateWizard(QWidget* aParent = nullptr);
    ~THourlyRateWizard() override;

    QString GetPluginID() override { return HourlyRateWizardID; }
    bool GetAlwaysModal() override { return true; }
    void HandleEvent(const TkvEvent& aEvent) override;
    void RefreshControls() override;
    void CloseQuery(bool& CanClose) override;

    TkvpboHRW* HRWObject() const { return fHRW.Get(); }
    // The opening sequence; runs once, when the wizard is first shown. False
    // (and nothing loaded or stored) when the user may not change rates.
    bool OpenWizard();
    // The page shown, from 0; each page sets its own help context.
    int ActivePage() const;
    void SetActivePage(int aPage);
    // The nine sentences of the summary page.
    QStringList SummaryTexts() const;
    bool Refused() const { return fRefused; }

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void BuildPages();
    QWidget* BuildWelcomePage();
    QWidget* BuildOverheadPage();
    QWidget* BuildWorkPage();
    QWidget* BuildSummaryPage();
    void BindWorksheet();

    void PageChanged();
    void FrequencyChanged(int aIndex);
    void ProfitModelChanged(int aIndex);
    void ProfitFrequencyChanged(int aIndex);
    void ShowProfitModel(TQLHRWProfitModel aModel);
    void AddEmployee();
    void DeleteEmployee(int aRow);
    void Save();
    void CancelClicked();
    void UpdateSummary();

    TObjectRef<TkvpboHRW> fHRW;
    TkvObjectBinding* fBinding = nullptr;
    TkvPartsTableModel* fEmployees = nullptr;
    bool fInitializing = false;
    bool fCanClose = true;
    bool fOpened = false;
    bool fRefused = false;
    // Set by every change of the worksheet after it opened; cleared by Save.
    bool fModified = false;
    // The discard question was answered Yes by the Cancel button.
    bool fDiscardAnswered = false;

    QTabWidget* pcWizard = nullptr;
    QComboBox* cbFrequency = nullptr;
    QLabel* lblTotal = nullptr;
    QSpinBox* seDays = nullptr;
    QSpinBox* seWeeks = nullptr;
    QTableView* grdEmployees = nullptr;
    QPushButton* btnAddEmployee = nullptr;
    QComboBox* cbProfitModel = nullptr;
    QDoubleSpinBox* edProfitAmount = nullptr;
    QComboBox* cbProfitFrequency = nullptr;
    QDoubleSpinBox* edIncomeTax = nullptr;
    QList<QLabel*> fSummaryLabels;
    QLabel* lblHourlyRate = nullptr;
    QLabel* lblNoHours = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};
