#pragma once

// The options dialogs of the work order ("Work Order"), the job manifest
// ("Job Manifest Report") and the purchase order ("Purchase Order").

#include "frmBaseReport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TQLboJob;
class TQLboPurchaseOrder;

// Four options, all checked each time the dialog opens.
class TWorkOrderReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TWorkOrderReportForm(QWidget* aParent = nullptr);

    QCheckBox* cbTimes = nullptr;
    QCheckBox* cbPostProductionNotes = nullptr;
    QCheckBox* cbProofImages = nullptr;
    QCheckBox* cbProofOverlay = nullptr;

protected:
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;

private:
    TQLboJob* Job() const;
};

class TJobManifestReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TJobManifestReportForm(QWidget* aParent = nullptr);

protected:
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;

private:
    TQLboJob* Job() const;
};

// Title, "Append # to title", "Print Using Today's Date" and where the notes
// print; remembered before Preview, Print and Email (Close keeps nothing).
class TPurchaseOrderReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TPurchaseOrderReportForm(QWidget* aParent = nullptr);

    QLineEdit* edTitle = nullptr;
    QCheckBox* cbAppendNumberToTitle = nullptr;
    QCheckBox* cbTodaysDate = nullptr;
    QComboBox* cbHeaderFooter = nullptr;

protected:
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
    void StoreOptions() override;
    bool StoresOptionsOnClose() const override { return false; }

private:
    TQLboPurchaseOrder* Order() const;
};
