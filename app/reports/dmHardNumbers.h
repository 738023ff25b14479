#pragma once

// The hard-numbers report: the cost and profit breakdown of one line item
// or document on one page. The hard-numbers dialog fills the settings (the
// title and the breakdown) and asks for the preview or the printout.

#include "dmBaseReport.h"
#include "kvCurrency.h"

class IkvHardNumbers;

class TQLHardNumbersReportSettings : public TQLReportSettings
{
public:
    IkvHardNumbers* HardNumbers = nullptr; // not owned
};

// The one row the report prints, every amount in whole cents.
struct TkvHardNumbersRow
{
    Currency MatCost, MatMarkup, OverheadLaborProduction, OverheadLaborDesign, ProfitLaborProduction,
        ProfitLaborDesign, MiscAdjustments, Discounting, MarketLevel, ShopWorkload, Margin, Overrides,
        ExpensesTotal, ProfitsTotal, Total;
    qint32 ProfitsPercent = 0;
    qint32 ExpensesPercent = 0;
};

class THardNumbersReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    const TkvHardNumbersRow& DetailRow() const { return fRow; }

protected:
    void FillData() override;
    void BuildBody(TkvReport& aReport) override;

private:
    TkvHardNumbersRow fRow;
};
