#pragma once

// The purchase order the shop sends to a vendor: page header with logo,
// title and date; vendor and ship-to blocks with the account number;
// contact rows; the notes in the header or the footer; every line with
// part number, prices and a taxable box; the totals, with discount and
// sales-tax rows only above a cent; the terms.

#include "dmBaseReport.h"

class TQLboPurchaseOrder;

class TQLPurchaseOrderReportSettings : public TQLReportSettings
{
public:
    QString Title;
    bool AppendNumberToTitle = true;
    bool PrintNotesInFooter = false;
    bool PrintUsingTodaysDate = true;
};

class TPurchaseOrderReportDM : public TBaseReportDM
{
    Q_OBJECT
public:
    using TBaseReportDM::TBaseReportDM;

    void Initialize(TQLboPurchaseOrder* aOrder) { fOrder = aOrder; }
    TQLboPurchaseOrder* Order() const { return fOrder; }

protected:
    void PrepareReportData() override;
    void ApplySettingsToReport() override;
    TkvReport BuildReport() override;
    TkvPdfInfo PdfInfo() const override;
    TkvReportMail MailMessage() const override;

private:
    TQLPurchaseOrderReportSettings* Settings() const;
    QString TitleLine() const;
    void AddNotes(TkvReport& aReport);

    TQLboPurchaseOrder* fOrder = nullptr;
};
