#pragma once

// "Hard Numbers": the cost and profit breakdown of a document's root line,
// a group or any line, with its report in preview or print. Money shows in
// the user's currency format (a minus sign before a negative amount, which
// turns maroon), shares as whole percentages; a breakdown at a loss frames
// its total in red.

#include "kvuiBasicDialog.h"

#include "kvIntf.h"

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class THardNumbersReportDM;
class TQLHardNumbersReportSettings;
class TQLboFinDoc;

class THardNumbersDialog : public TBasicDialog
{
    Q_OBJECT
public:
    explicit THardNumbersDialog(QWidget* aParent = nullptr);
    ~THardNumbersDialog() override;

    // Keeps both (aFinDoc may be null: a group's or a line's numbers) and
    // shows the dialog modally; the modal result.
    int GoModal(IkvHardNumbers* aHardNumbers, TQLboFinDoc* aFinDoc);
    using TBasicDialog::GoModal;
    // Fills the labels (also done when shown).
    void ShowHardNumbers(IkvHardNumbers* aHardNumbers, TQLboFinDoc* aFinDoc);

    // "Hard Numbers Report", then ": Job #" or ": Estimate #" and the number
    // with a document, then " - " and its customer's name when it has one.
    static QString ReportTitle(TQLboFinDoc* aFinDoc);
    // An amount in the user's currency format, a negative one with the minus
    // sign in front.
    static QString MoneyText(const Currency& aValue);

    void PreviewButtonClick();
    void PrintButtonClick();

protected:
    QString GetFormCaption() override;
    void FormShow() override;

private:
    QLabel* MoneyLabel(const char* aName);
    void SetMoney(QLabel* aLabel, const Currency& aValue);
    void SetPercent(QLabel* aLabel, qint32 aValue);
    void PrepareReport();

    TkvIntfPtr<IkvHardNumbers> fHardNumbers;
    TQLboFinDoc* fFinDoc = nullptr;
    THardNumbersReportDM* FReportDM = nullptr;
    std::unique_ptr<TQLHardNumbersReportSettings> FReportSettings;

    QLabel* lblMatCost;
    QLabel* lblMatMarkup;
    QLabel* lblOverheadLaborProduction;
    QLabel* lblOverheadLaborDesign;
    QLabel* lblProfitLaborProduction;
    QLabel* lblProfitLaborDesign;
    QLabel* lblMiscAdjustments;
    QLabel* lblDiscounting;
    QLabel* lblMarketLvl2;
    QLabel* lblWorkload2;
    QLabel* lblMargin;
    QLabel* lblOverrideAdj;
    QLabel* lblExpensesTotal;
    QLabel* lblProfitsTotal;
    QLabel* lblTotal;
    QLabel* lblExpensesPercent;
    QLabel* lblProfitsPercent;
    QFrame* shpTotal;
    QPushButton* OKButton;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
};
