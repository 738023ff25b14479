#include "kvuiHardNumbersDialog.h"

#include "dmHardNumbers.h"
#include "kvHelpContextIDs.h"
#include "kvUtils.h"
#include "kvuiGuard.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const char* const kMaroon = "color: #800000;";

// The grand total acts as OK when clicked.
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* aEvent) override
    {
        QLabel::mouseReleaseEvent(aEvent);
        if (aEvent->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

} // namespace

THardNumbersDialog::THardNumbersDialog(QWidget* aParent)
    : TBasicDialog(aParent)
    , FReportSettings(std::make_unique<TQLHardNumbersReportSettings>())
{
    SetHelpContext(kvHelpContextIDs::HC_HARD_NUMBERS);
    FReportDM = new THardNumbersReportDM(this);
    FReportDM->SetDialogParent(this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int row = 0;
    const auto add = [&](const QString& aCaption, QLabel* aValue) {
        auto* caption = new QLabel(aCaption, MainPanel());
        caption->setTextFormat(Qt::PlainText);
        grid->addWidget(caption, row, 0);
        grid->addWidget(aValue, row, 1);
        ++row;
    };
    const auto heading = [&](const QString& aText) {
        auto* label = new QLabel(aText, MainPanel());
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        grid->addWidget(label, row++, 0, 1, 2);
    };
    heading(tr("Expenses"));
    add(tr("Material Costs:"), lblMatCost = MoneyLabel("lblMatCost"));
    add(tr("Overhead Labor (Production):"), lblOverheadLaborProduction = MoneyLabel("lblOverheadLaborProduction"));
    add(tr("Overhead Labor (Design):"), lblOverheadLaborDesign = MoneyLabel("lblOverheadLaborDesign"));
    add(tr("Expenses"), lblExpensesTotal = MoneyLabel("lblExpensesTotal"));
    add(QString(), lblExpensesPercent = MoneyLabel("lblExpensesPercent"));
    heading(tr("Profits"));
    add(tr("Material Markups:"), lblMatMarkup = MoneyLabel("lblMatMarkup"));
    add(tr("Profit Labor (Production):"), lblProfitLaborProduction = MoneyLabel("lblProfitLaborProduction"));
    add(tr("Profit Labor (Design):"), lblProfitLaborDesign = MoneyLabel("lblProfitLaborDesign"));
    add(tr("Misc. Adjustments:"), lblMiscAdjustments = MoneyLabel("lblMiscAdjustments"));
    add(tr("Quantity & Job Discounting:"), lblDiscounting = MoneyLabel("lblDiscounting"));
    add(tr("Market Level Adjustment:"), lblMarketLvl2 = MoneyLabel("lblMarketLvl2"));
    add(tr("Shop Workload Adjustment:"), lblWorkload2 = MoneyLabel("lblWorkload2"));
    add(tr("\"Margin\" Adjustment:"), lblMargin = MoneyLabel("lblMargin"));
    add(tr("Overridden Price Adjustment:"), lblOverrideAdj = MoneyLabel("lblOverrideAdj"));
    add(tr("Profits"), lblProfitsTotal = MoneyLabel("lblProfitsTotal"));
    add(QString(), lblProfitsPercent = MoneyLabel("lblProfitsPercent"));

    shpTotal = new QFrame(MainPanel());
    shpTotal->setObjectName(QStringLiteral("shpTotal"));
    shpTotal->setFrameShape(QFrame::Box);
    auto* totalLayout = new QVBoxLayout(shpTotal);
    auto* totalCaption = new QLabel(tr("The Hard Numbers\n(Expenses And Profits)"), shpTotal);
    totalCaption->setAlignment(Qt::AlignCenter);
    auto* total = new TClickLabel(shpTotal);
    total->OnClick = [this] { done(mrOk); };
    lblTotal = total;
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignCenter);
    QFont big = lblTotal->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTotal->setFont(big);
    lblTotal->setCursor(Qt::PointingHandCursor);
    totalLayout->addWidget(totalCaption);
    totalLayout->addWidget(lblTotal);

    OKButton = NewButton(QStringLiteral("OKButton"), tr("OK"), MainPanel());
    OKButton->setDefault(true);
    PrintButton = NewButton(QStringLiteral("PrintButton"), tr("Print..."), MainPanel());
    PreviewButton = NewButton(QStringLiteral("PreviewButton"), tr("Preview..."), MainPanel());
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(PrintButton, &QPushButton::clicked, this, kvGuarded([this] { PrintButtonClick(); }));
    connect(PreviewButton, &QPushButton::clicked, this, kvGuarded([this] { PreviewButtonClick(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addLayout(grid);
    layout->addWidget(shpTotal);
    layout->addLayout(buttons);
}

THardNumbersDialog::~THardNumbersDialog() = default;

QString THardNumbersDialog::GetFormCaption()
{
    return tr("Hard Numbers");
}

QLabel* THardNumbersDialog::MoneyLabel(const char* aName)
{
    auto* label = new QLabel(MainPanel());
    label->setObjectName(QString::fromLatin1(aName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    return label;
}

QString THardNumbersDialog::MoneyText(const Currency& aValue)
{
    // Negative amounts put the minus sign before the currency symbol,
    // whatever the locale's own negative pattern.
    const Currency cents = aValue.RoundedToCentsHalfAwayFromZero();
    if (cents < Currency())
        return QStringLiteral("-") + kvCurrencyString(-cents);
    return kvCurrencyString(cents);
}

void THardNumbersDialog::SetMoney(QLabel* aLabel, const Currency& aValue)
{
    aLabel->setText(MoneyText(aValue));
    aLabel->setStyleSheet(aValue < Currency() ? QString::fromLatin1(kMaroon) : QString());
}

void THardNumbersDialog::SetPercent(QLabel* aLabel, qint32 aValue)
{
    aLabel->setText(QStringLiteral("%1%").arg(aValue));
    aLabel->setStyleSheet(aValue < 0 ? QString::fromLatin1(kMaroon) : QString());
}

int THardNumbersDialog::GoModal(IkvHardNumbers* aHardNumbers, TQLboFinDoc* aFinDoc)
{
    fHardNumbers = TkvIntfPtr<IkvHardNumbers>(aHardNumbers);
    fFinDoc = aFinDoc;
    return TBasicDialog::GoModal(poScreenCenter, false);
}

void THardNumbersDialog::FormShow()
{
    TBasicDialog::FormShow();
    ShowHardNumbers(fHardNumbers.Get(), fFinDoc);
}

void THardNumbersDialog::ShowHardNumbers(IkvHardNumbers* aHardNumbers, TQLboFinDoc* aFinDoc)
{
    fHardNumbers = TkvIntfPtr<IkvHardNumbers>(aHardNumbers);
    fFinDoc = aFinDoc;
    IkvHardNumbers* h = aHardNumbers;
    if (!h)
        return;
    SetMoney(lblMatCost, h->GetMaterialCost());
    SetMoney(lblMatMarkup, h->GetMaterialMarkup());
    SetMoney(lblOverheadLaborProduction, h->OverheadProductionLabor());
    SetMoney(lblOverheadLaborDesign, h->OverheadDesignLabor());
    SetMoney(lblProfitLaborProduction, h->ProfitProductionLabor());
    SetMoney(lblProfitLaborDesign, h->ProfitDesignLabor());
    SetMoney(lblMiscAdjustments, h->GetMiscAdjustments());
    SetMoney(lblDiscounting, h->GetQuantityDiscount() + h->GetJobDiscount());
    SetMoney(lblMarketLvl2, h->GetMarketLevelAdjustment());
    SetMoney(lblWorkload2, h->GetShopWorkloadAdjustment());
    SetMoney(lblMargin, h->GetMarginAdjustment());
    SetMoney(lblOverrideAdj, h->GetOverriddenPriceAdjustment());
    SetMoney(lblExpensesTotal, h->ExpenseAmount());
    SetMoney(lblProfitsTotal, h->ProfitAmount());
    SetMoney(lblTotal, h->ExpenseAmount() + h->ProfitAmount());
    SetPercent(lblExpensesPercent, h->ExpensePercentage());
    SetPercent(lblProfitsPercent, h->ProfitPercentage());
    const bool profitable = h->IsProfitable();
    shpTotal->setProperty("kvLoss", !profitable);
    shpTotal->setStyleSheet(profitable ? QString()
                                       : QStringLiteral("QFrame#shpTotal { border: 2px solid red; background: #ffd0d0; }"));
    if (!profitable)
        lblTotal->setStyleSheet(QStringLiteral("color: red;"));
}

QString THardNumbersDialog::ReportTitle(TQLboFinDoc* aFinDoc)
{
    QString title = tr("Hard Numbers Report");
    if (!aFinDoc)
        return title;
    title += aFinDoc->ClassName() == QLatin1String("TQLboJob") ? tr(": Job #") : tr(": Estimate #");
    title += aFinDoc->Number();
    if (TQLboCustomer* customer = aFinDoc->Customer())
        title += QStringLiteral(" - ") + customer->UniqueListName();
    return title;
}

void THardNumbersDialog::PrepareReport()
{
    FReportSettings->ReportTitle = ReportTitle(fFinDoc);
    FReportSettings->HardNumbers = fHardNumbers.Get();
}

void THardNumbersDialog::PreviewButtonClick()
{
    PrepareReport();
    FReportDM->ShowReport(FReportSettings.get());
}

void THardNumbersDialog::PrintButtonClick()
{
    PrepareReport();
    FReportDM->PrintReport(FReportSettings.get());
}
