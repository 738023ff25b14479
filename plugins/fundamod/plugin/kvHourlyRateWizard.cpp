/*
 * Builds a four-tab form over a stored hourly-rate worksheet and shows the minimum rate that
 * follows from it. The constructor creates and binds the controls; the worksheet itself is fetched
 * from the host, or created, when the form is first shown. Edits reach it through the object
 * binding, the employee table model or the combo box handlers, and its change events return
 * through HandleEvent, which marks the form modified and renews the summary. Save stores it and
 * can copy the rate into two labor rates. fInitializing mutes the handlers during loading;
 * fCanClose, fModified and fDiscardAnswered decide how the form may close.
 */
#include "kvHourlyRateWizard.h"

#include "kvHelpContextIDs.h"
#include "kvIntf.h"
#include "kvUtils.h"
#include "kvuiBasicForm.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"
#include "kvuiObjectBinding.h"
#include "kvuiPartsTableModel.h"
#include "louiMessageDlgIntf.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexed by the tab index in PageChanged, so the order here has to follow the addTab calls in
// BuildPages.
const qint32 cHelpContexts[THourlyRateWizard::PageCount] = {
    kvHelpContextIDs::HC_HOURLY_RATE_WELCOME, kvHelpContextIDs::HC_HOURLY_RATE_OVERHEAD,
    kvHelpContextIDs::HC_HOURLY_RATE_WORK, kvHelpContextIDs::HC_HOURLY_RATE_SUMMARY};

// The label belongs to aParent. Bold text also grows by 1.3, so a 10 point font becomes 13 point.
// Wrapping is on by default; callers that need a one-line label switch it off afterwards.
QLabel* Text(const QString& aText, QWidget* aParent, bool aBold = false)
{
    auto* label = new QLabel(aText, aParent);
    label->setWordWrap(true);
    if (aBold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.3);
        label->setFont(font);
    }
    return label;
}

// The hours column: a spin edit from 1 to 24 that posts each change at
// once; 0 shows blank.
class THoursDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The test is made on the formatted text and wants exactly "0", so a value such as 0.5 stays
    // visible.
    QString displayText(const QVariant& aValue, const QLocale& aLocale) const override
    {
        const QString text = QStyledItemDelegate::displayText(aValue, aLocale);
        return text == QLatin1String("0") ? QString() : text;
    }
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QDoubleSpinBox(aParent);
        // Set before the signal is connected: a new spin box holds 0, and the range lifts it to 1,
        // a change that must not be posted as if the user had typed it.
        editor->setRange(1, 24);
        editor->setDecimals(2);
        // commitData is a non-const signal while createEditor is const, hence the cast. Emitting
        // it for each change makes the view write the value to the model while the editor stays
        // open, so the figures follow without leaving the cell.
        connect(editor, &QDoubleSpinBox::valueChanged, this, [this, editor] {
            const_cast<THoursDelegate*>(this)->commitData(editor);
        });
        return editor;
    }
};

// The "X" column that deletes an employee: a button-like cell.
constexpr int cDeleteColumn = 2;

class TDeleteDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell's value is ignored. BuildWorkPage binds this column to Name a second time, so
    // without this override the employee's name would appear here again.
    QString displayText(const QVariant&, const QLocale&) const override { return QStringLiteral("X"); }
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        // The base class fills the option from the model first; the alignment has to be set after
        // it or it could be overwritten.
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        aOption->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

// The order matters: BindWorksheet looks the controls up by object name, so BuildPages must have
// run, and sizeHint is meaningful only once the pages exist. No worksheet is attached yet, and
// handlers that need one return while fHRW is null.
THourlyRateWizard::THourlyRateWizard(QWidget* aParent) : TkvVisualPlugin(aParent)
{
    setObjectName(QStringLiteral("HourlyRateWizard"));
    SetHelpContext(kvHelpContextIDs::HC_HOURLY_RATE_WELCOME);
    setWindowTitle(tr("Hourly Rate Wizard"));
    fBinding = new TkvObjectBinding(this);
    fBinding->SetSubjectClass(QStringLiteral("TkvpboHRW"));
    BuildPages();
    BindWorksheet();
    // The designed 606 x 500 is a minimum: the pages need what they need.
    SetDesignedClientSize(std::max(606, sizeHint().width()), std::max(500, sizeHint().height()));
    setMinimumSize(612, 467);
}

THourlyRateWizard::~THourlyRateWizard() = default;

// The order of the addTab calls defines the page numbers used elsewhere: 0 is the welcome page and
// the last one, PageCount - 1, is the summary that UpdateSummary checks for.
void THourlyRateWizard::BuildPages()
{
    auto* layout = new QVBoxLayout(this);
    pcWizard = new QTabWidget(this);
    pcWizard->setObjectName(QStringLiteral("pcWizard"));
    pcWizard->addTab(BuildWelcomePage(), tr("Welcome"));
    pcWizard->addTab(BuildOverheadPage(), tr("Overhead Worksheet"));
    pcWizard->addTab(BuildWorkPage(), tr("Work, Profit And Taxes"));
    pcWizard->addTab(BuildSummaryPage(), tr("Summary"));
    layout->addWidget(pcWizard, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* aName, const QString& aCaption) {
        auto* b = new QPushButton(aCaption, this);
        b->setObjectName(QLatin1String(aName));
        // Push buttons in a dialog are auto-default and would take over the Enter key when
        // focused. With that off, Enter stays with Save, which is made the default below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPrev = button("btnPrev", tr("<< Prev"));
    btnNext = button("btnNext", tr("Next >>"));
    btnHelp = button("btnHelp", tr("Help"));
    buttons->addStretch(1);
    btnSave = button("btnSave", tr("Save Changes"));
    btnCancel = button("btnCancel", tr("Cancel"));
    btnSave->setDefault(true);
    layout->addLayout(buttons);

    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged, at a time when the buttons and later pages do not exist.
    connect(pcWizard, &QTabWidget::currentChanged, this, kvGuarded([this] { PageChanged(); }));
    connect(btnNext, &QPushButton::clicked, this, kvGuarded([this] { SetActivePage(ActivePage() + 1); }));
    connect(btnPrev, &QPushButton::clicked, this, kvGuarded([this] { SetActivePage(ActivePage() - 1); }));
    connect(btnHelp, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(); }));
    TBasicForm::DisableWithoutHelp(btnHelp);
    connect(btnSave, &QPushButton::clicked, this, kvGuarded([this] { Save(); }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { CancelClicked(); }));
}

QWidget* THourlyRateWizard::BuildWelcomePage()
{
    // Created without a parent: addTab in BuildPages hands the page to the tab widget, which then
    // owns it. The other page builders work the same way.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(tr("Welcome!"), page, true));
    layout->addWidget(Text(tr("Using This Wizard"), page, true));
    layout->addWidget(Text(tr("This tool will help you determine the proper hourly rate for your company. Too often, "
                              "businesses fail to charge enough for their time, basing their hourly rate on such "
                              "things as:"),
                           page));
    layout->addWidget(Text(tr("1) What the owner's friend(s) are charging in their business(es)"), page));
    layout->addWidget(Text(tr("2) What other companies in the same area / field are charging"), page));
    layout->addWidget(Text(tr("3) What \"feels right\""), page));
    layout->addWidget(Text(tr("Selection of an hourly rate based on any of these criteria (or others) can lead to "
                              "under- or over- charging for one's services or the services of one's company."),
                           page));
    layout->addWidget(Text(tr("Instead, this tool allows you to select your hourly rate based on knowledge - of your "
                              "overhead expenses, desired income, tax situation and personal needs.  Once you are "
                              "charging this way, you will have the confidence of knowing that you are charging the "
                              "proper amount for your services, and that you are making a fair profit every time you "
                              "set to work on a new project."),
                           page));
    layout->addWidget(Text(tr("Go through each page one-by-one, using the back/next buttons, or by clicking directly "
                              "on the tabs above.  Once you reach the summary page you will see what your hourly rate "
                              "needs to be!"),
                           page));
    layout->addWidget(Text(tr("It is recommended that you update this worksheet quarterly, to keep current with your "
                              "changing business environment."),
                           page));
    layout->addStretch(1);
    return page;
}

QWidget* THourlyRateWizard::BuildOverheadPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(tr("Overhead Worksheet"), page, true));
    layout->addWidget(Text(tr("Fill in the worksheet on this page to determine your complete annual expenses."), page));
    auto* step1 = new QHBoxLayout;
    auto* frequencyLabel = Text(tr("1. Select weekly, monthly or annual figures for this worksheet:"), page);
    step1->addWidget(frequencyLabel, 1);
    cbFrequency = new QComboBox(page);
    cbFrequency->setObjectName(QStringLiteral("cbFrequency"));
    // The index is cast straight to TQLHRWFrequency in FrequencyChanged and set from it in
    // OpenWizard, so the entries must keep the order of that enumeration.
    cbFrequency->addItems({tr("Weekly"), tr("Monthly"), tr("Annual")});
    frequencyLabel->setBuddy(cbFrequency);
    step1->addWidget(cbFrequency);
    layout->addLayout(step1);
    layout->addWidget(Text(tr("2. Fill in the figures below as they represent your company's overhead expenses."), page));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int n = 1; n <= TkvpboHRW::ItemCount; ++n) {
        // Items run down the grid in blocks of ten, and each block takes two grid columns,
        // description and amount. Item 34, for example, gives column 33 / 10 = 3 and row 33 % 10 =
        // 3, so its description is in grid column 6 and its amount in column 7.
        const int column = (n - 1) / 10;
        const int row = (n - 1) % 10;
        QWidget* description;
        // Items 1 to 33 have a description that is only shown; from 34 on the user can type one.
        // Both kinds get the same HRWItemCombo name pattern, so BindWorksheet can treat them
        // alike.
        if (n <= 33) {
            description = new QLabel(page);
        } else {
            auto* edit = new QLineEdit(page);
            edit->setMinimumWidth(70);
            description = edit;
        }
        description->setObjectName(QStringLiteral("HRWItemCombo%1").arg(n));
        auto* amount = new QLineEdit(page);
        amount->setObjectName(QStringLiteral("HRWItemEdit%1").arg(n));
        amount->setAlignment(Qt::AlignRight);
        amount->setMinimumWidth(70);
        // Only a label can have a buddy, so the items with an editable description are skipped
        // here.
        if (auto* label = qobject_cast<QLabel*>(description))
            label->setBuddy(amount);
        grid->addWidget(description, row, column * 2);
        grid->addWidget(amount, row, column * 2 + 1);
    }
    layout->addLayout(grid);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    auto* totalLabel = Text(tr("Your Total Annual Overhead:"), page);
    totalLabel->setWordWrap(false);
    total->addWidget(totalLabel);
    lblTotal = new QLabel(page);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    QFont font = lblTotal->font();
    font.setBold(true);
    lblTotal->setFont(font);
    total->addWidget(lblTotal);
    layout->addLayout(total);
    layout->addStretch(1);

    // Connected after addItems, since filling an empty combo box selects entry 0 and emits this
    // signal.
    connect(cbFrequency, &QComboBox::currentIndexChanged, this, kvGuarded([this](int i) { FrequencyChanged(i); }));
    return page;
}

QWidget* THourlyRateWizard::BuildWorkPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // Counts the grid rows. Controls that share a row use row as it is, and the last of them
    // advances it with row++, so a new line can be inserted without renumbering those that follow.
    int row = 0;
    auto* daysLabel = Text(tr("Enter the number of days you work in one week:"), page);
    seDays = new QSpinBox(page);
    seDays->setObjectName(QStringLiteral("seDays"));
    seDays->setRange(1, 7);
    daysLabel->setBuddy(seDays);
    layout->addWidget(daysLabel, row, 0, 1, 3);
    layout->addWidget(seDays, row++, 3);
    auto* weeksLabel = Text(tr("Enter the number of weeks you work in one year:"), page);
    seWeeks = new QSpinBox(page);
    seWeeks->setObjectName(QStringLiteral("seWeeks"));
    seWeeks->setRange(1, 52);
    weeksLabel->setBuddy(seWeeks);
    layout->addWidget(weeksLabel, row, 0, 1, 3);
    layout->addWidget(seWeeks, row++, 3);
    layout->addWidget(Text(tr("List the names or titles of the people in your company who do design and production "
                              "labor.  For each person, list the number of hours they spend daily doing these tasks - "
                              "which may differ from the number of hours they are at work each day!"),
                           page),
                      row++, 0, 1, 4);

    fEmployees = new TkvPartsTableModel(this);
    // The delegates below are attached by position: hours at column 1 and the X at cDeleteColumn,
    // which is 2. Moving a column here means changing those numbers too.
    fEmployees->SetColumns({{QStringLiteral("Name"), tr("Employee"), QString(), true},
                            {QStringLiteral("Hours"), tr("Hours"), QString(), true},
                            {QStringLiteral("Name"), tr("X"), QString(), false}});
    grdEmployees = new QTableView(page);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    grdEmployees->setModel(fEmployees);
    // The view does not take ownership of a delegate, so the grid is passed as parent to have it
    // deleted along with the grid.
    grdEmployees->setItemDelegateForColumn(1, new THoursDelegate(grdEmployees));
    grdEmployees->setItemDelegateForColumn(cDeleteColumn, new TDeleteDelegate(grdEmployees));
    grdEmployees->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdEmployees->horizontalHeader()->resizeSection(cDeleteColumn, 28);
    grdEmployees->verticalHeader()->hide();
    grdEmployees->setMinimumHeight(90);
    layout->addWidget(grdEmployees, row, 0, 1, 3);
    btnAddEmployee = new QPushButton(tr("Add New Employee >>"), page);
    btnAddEmployee->setObjectName(QStringLiteral("btnAddEmployee"));
    btnAddEmployee->setAutoDefault(false);
    layout->addWidget(btnAddEmployee, row++, 3, Qt::AlignTop);

    layout->addWidget(Text(tr("Profit"), page, true), row++, 0, 1, 4);
    layout->addWidget(Text(tr("Indicate here the amount of profit you would like to see from your efforts, after "
                              "taxes."),
                           page),
                      row++, 0, 1, 4);
    auto* profit = new QHBoxLayout;
    auto* netLabel = Text(tr("I want to net"), page);
    netLabel->setWordWrap(false);
    profit->addWidget(netLabel);
    cbProfitModel = new QComboBox(page);
    cbProfitModel->setObjectName(QStringLiteral("cbProfitModel"));
    // The order must match TQLHRWProfitModel, because ProfitModelChanged casts the index to it.
    // The same holds for the period list below and TQLHRWFrequency.
    cbProfitModel->addItems({tr("A Percentage"), tr("A Specific Amount")});
    netLabel->setBuddy(cbProfitModel);
    profit->addWidget(cbProfitModel);
    profit->addWidget(new QLabel(tr("of"), page));
    // Range, prefix and suffix are left out here because they depend on the profit model;
    // ShowProfitModel sets them.
    edProfitAmount = new QDoubleSpinBox(page);
    edProfitAmount->setObjectName(QStringLiteral("edProfitAmount"));
    edProfitAmount->setDecimals(2);
    edProfitAmount->setAccessibleName(tr("Profit"));
    edProfitAmount->setMinimumWidth(100);
    profit->addWidget(edProfitAmount);
    cbProfitFrequency = new QComboBox(page);
    cbProfitFrequency->setObjectName(QStringLiteral("cbProfitFrequency"));
    cbProfitFrequency->addItems({tr("Weekly"), tr("Monthly"), tr("Annually")});
    profit->addWidget(cbProfitFrequency);
    profit->addWidget(new QLabel(tr("after taxes."), page));
    profit->addStretch(1);
    layout->addLayout(profit, row++, 0, 1, 4);

    layout->addWidget(Text(tr("Taxes"), page, true), row++, 0, 1, 4);
    layout->addWidget(Text(tr("Fill in the amount of federal income tax you pay (your \"tax bracket\").  If you also "
                              "pay state and / or local taxes, you can (optionally) choose to add this percentage to "
                              "the amount you enter here."),
                           page),
                      row++, 0, 1, 4);
    auto* taxLabel = Text(tr("Federal Income Tax"), page);
    edIncomeTax = new QDoubleSpinBox(page);
    edIncomeTax->setObjectName(QStringLiteral("edIncomeTax"));
    edIncomeTax->setDecimals(2);
    edIncomeTax->setSuffix(QStringLiteral("%"));
    // At 100 % nothing is left after tax: the formulas have no result.
    edIncomeTax->setRange(0, TkvpboHRW::MaxPercent);
    taxLabel->setBuddy(edIncomeTax);
    layout->addWidget(taxLabel, row, 0);
    layout->addWidget(edIncomeTax, row++, 1);
    // row now points past the last line used; stretching that empty row makes it take the spare
    // height and keeps the controls together at the top.
    layout->setRowStretch(row, 1);

    connect(btnAddEmployee, &QPushButton::clicked, this, kvGuarded([this] { AddEmployee(); }));
    // The grid reports clicks for whichever cell was hit, so the column decides: a click on the
    // name or hours must not delete anything.
    connect(grdEmployees, &QTableView::clicked, this, kvGuarded([this](const QModelIndex& aIndex) {
                if (aIndex.column() == cDeleteColumn)
                    DeleteEmployee(aIndex.row());
            }));
    connect(cbProfitModel, &QComboBox::currentIndexChanged, this, kvGuarded([this](int i) { ProfitModelChanged(i); }));
    connect(cbProfitFrequency, &QComboBox::currentIndexChanged, this,
            kvGuarded([this](int i) { ProfitFrequencyChanged(i); }));
    return page;
}

QWidget* THourlyRateWizard::BuildSummaryPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(tr("Summary"), page, true));
    layout->addWidget(Text(tr("OK! Now it's time to see just what you should be charging your customers for your "
                              "time."),
                           page));
    // Label i shows entry i - 1 of the text list in UpdateSummary, so a sentence added there needs
    // a label here. The gaps after 2, 5 and 7 split the sentences into groups: overhead and hours,
    // cost and profit wanted, the extra charge, and the total.
    for (int i = 1; i <= 9; ++i) {
        auto* label = Text(QString(), page);
        label->setObjectName(QStringLiteral("lblSummary%1").arg(i));
        fSummaryLabels.append(label);
        layout->addWidget(label);
        if (i == 2 || i == 5 || i == 7)
            layout->addSpacing(8);
    }
    layout->addSpacing(12);
    layout->addWidget(Text(tr("Your Minimum Hourly Rate Should Be:"), page, true));
    lblHourlyRate = new QLabel(page);
    lblHourlyRate->setObjectName(QStringLiteral("lblHourlyRate"));
    QFont font = lblHourlyRate->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 2.2);
    lblHourlyRate->setFont(font);
    layout->addWidget(lblHourlyRate);
    // Without billable hours there is no rate to work out: say why it is 0.
    lblNoHours = Text(tr("No billable hours are entered, so no hourly rate can be worked out: list the people who do "
                         "design and production labor, with their daily hours, on the \"Work, Profit And Taxes\" "
                         "page."),
                      page);
    lblNoHours->setObjectName(QStringLiteral("lblNoHours"));
    lblNoHours->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Hidden until UpdateSummary finds zero billable hours.
    lblNoHours->hide();
    layout->addWidget(lblNoHours);
    layout->addStretch(1);
    return page;
}

// Connects controls to worksheet properties by path. findChild searches the whole widget tree, so
// the names must match those given in BuildOverheadPage. The three combo boxes are not bound:
// OpenWizard sets them and their own handlers write back, since a change there can involve a
// question or a new range for another field.
void THourlyRateWizard::BindWorksheet()
{
    // The 80 item controls, by name.
    for (int n = 1; n <= TkvpboHRW::ItemCount; ++n) {
        const QString item = QStringLiteral("HRWItem%1").arg(n);
        fBinding->Bind(findChild<QWidget*>(QStringLiteral("HRWItemCombo%1").arg(n)), item + QStringLiteral(".Description"),
                       TkvPostMode::AtOnce);
        fBinding->Bind(findChild<QWidget*>(QStringLiteral("HRWItemEdit%1").arg(n)), item + QStringLiteral(".Amount"),
                       TkvPostMode::AtOnce, QStringLiteral(",0.00;(,0.00)"));
    }
    // Posting at once keeps the worksheet in step with the screen, so the summary page can read
    // its figures without an apply step first.
    fBinding->Bind(seDays, QStringLiteral("DaysInAWeek"), TkvPostMode::AtOnce);
    fBinding->Bind(seWeeks, QStringLiteral("WeeksInAYear"), TkvPostMode::AtOnce);
    fBinding->Bind(edProfitAmount, QStringLiteral("ProfitAmount"), TkvPostMode::AtOnce);
    fBinding->Bind(edIncomeTax, QStringLiteral("IncomeTax"), TkvPostMode::AtOnce);
    fBinding->Bind(lblHourlyRate, QStringLiteral("HourlyRate"), TkvPostMode::OnApply, QStringLiteral("$,0.00"));
}

void THourlyRateWizard::showEvent(QShowEvent* aEvent)
{
    TkvVisualPlugin::showEvent(aEvent);
    // fOpened is set inside OpenWizard, so a later show, after hiding for instance, neither
    // reloads the worksheet nor resizes a form the user may have resized.
    if (!fOpened) {
        kvRunGuarded([this] { OpenWizard(); });
        // The worksheet's descriptions and figures are in their controls
        // now: the wizard takes the room its pages need with them.
        FitDesignedClientSize(QSize(612, 500));
    }
}

// Loads the worksheet once and tells whether the user was let in. A repeated call does no work and
// just reports the earlier decision through fRefused.
bool THourlyRateWizard::OpenWizard()
{
    if (fOpened)
        return !fRefused;
    // Set before the error box and the host calls, so that a show event arriving while one of them
    // runs cannot start a second opening.
    fOpened = true;
    IQLHostServices* host = GetHostServices();
    // Shop-wide rates: refused below the management level, whoever opened
    // the wizard.
    if (!host || host->UserPermissionLevel() < plManager) {
        fRefused = true;
        fCanClose = true;
        DialogService->ShowError(tr("Only a manager or an administrator can change the shop's hourly rates."));
        FireCancel();
        return false;
    }
    // Setting the combo boxes below emits the same signals as a user's choice. While this flag is
    // set, their handlers and HandleEvent return at once, so loading neither writes values back
    // nor marks the worksheet as modified.
    fInitializing = true;
    {
        // Also when the worksheet cannot be opened: the wizard never goes on
        // ignoring what the user does.
        const auto opened = qScopeGuard([this] { fInitializing = false; });
        fCanClose = true;
        setWindowTitle(tr("Hourly Rate Wizard"));
        try {
            // The host hands over the one reference it returns.
            const TPersistentObjectRef stored =
                TPersistentObjectRef::Adopt(host->RetrievePluginObject(HourlyRateWizardID, HourlyRateWizardObjectID));
            // A null result is not an error: it leads to the creation of a new worksheet below. An
            // exception, from here or from the trimming of the employees, goes to the catch block
            // and ends up at the same place.
            fHRW = kvObjectAs<TkvpboHRW>(stored, "hourly-rate worksheet");
            if (fHRW)
                fHRW->DropTrailingEmptyEmployees();
        } catch (const std::exception&) {
            // A stored worksheet that cannot be rebuilt is replaced, silently.
            host->DeletePluginObject(HourlyRateWizardID, HourlyRateWizardObjectID);
            // The exception may have come after fHRW was assigned, so the reference is cleared;
            // otherwise the check below would keep the worksheet that has just been deleted from
            // the host.
            fHRW = {};
        }
        if (!fHRW) {
            fHRW = kvObjectAs<TkvpboHRW>(TPersistentObject::Create(QStringLiteral("TkvpboHRW")),
                                         "hourly-rate worksheet");
            // HandleEvent compares the ID in an event with fHRW->Id(), so the new object gets the
            // ID it is stored under before it is handed to the host.
            fHRW->SetId(HourlyRateWizardObjectID);
            host->StorePluginObject(HourlyRateWizardID, HourlyRateWizardObjectID, fHRW.Get());
        }
        fEmployees->SetContainer(fHRW.Get(), QStringLiteral("Employees"));
        fBinding->SetSubject(fHRW.Get());
        cbFrequency->setCurrentIndex(fHRW->HRWItemsFrequency());
        cbProfitFrequency->setCurrentIndex(fHRW->ProfitFrequency());
        cbProfitModel->setCurrentIndex(fHRW->ProfitModel());
        // Must come before the controls are refreshed. A double spin box starts with a maximum of
        // 99.99, so a fixed amount of 500 would be cut down to that if it were shown before the
        // range is widened.
        ShowProfitModel(fHRW->ProfitModel());
        fBinding->RefreshControls();
    }
    ApplyHostState();
    // fInitializing is false again at this point, so a change event from the recalculation can set
    // fModified. That is why the flag is cleared after this call and not before it: opening the
    // form is not an edit.
    fHRW->Recalculate();
    if (fEmployees->rowCount() > 0)
        grdEmployees->setCurrentIndex(fEmployees->index(0, 0));
    fModified = false;
    UpdateSummary();
    return true;
}

int THourlyRateWizard::ActivePage() const
{
    return pcWizard->currentIndex();
}

void THourlyRateWizard::SetActivePage(int aPage)
{
    // Limits the page to the existing ones, so Next and Prev can add or subtract 1 without a
    // check: on page 3, Next asks for 4 and stays on 3; on page 0, Prev asks for -1 and stays on
    // 0.
    pcWizard->setCurrentIndex(std::clamp(aPage, 0, PageCount - 1));
}

void THourlyRateWizard::HandleEvent(const TkvEvent& aEvent)
{
    TkvVisualPlugin::HandleEvent(aEvent);
    // Passes on changes of this worksheet only. Events with another code or for another object's
    // ID must not set fModified, or the user would be asked to discard changes never made here.
    // The code is tested before the object information is read.
    if (fInitializing || !fHRW || aEvent.Code() != kvecPluginObjectChanged ||
        aEvent.InstantObjectInfo().InstantID != fHRW->Id())
        return;
    fModified = true;
    ApplyHostState();
    UpdateSummary();
}

void THourlyRateWizard::RefreshControls()
{
    TkvVisualPlugin::RefreshControls();
    btnPrev->setEnabled(ActivePage() != 0);
    btnNext->setEnabled(ActivePage() != PageCount - 1);
    // The total has no binding, so it is read from the worksheet again here; without a worksheet
    // it is blank.
    lblTotal->setText(fHRW ? kvCurrencyString(fHRW->AnnualOverhead()) : QString());
}

void THourlyRateWizard::PageChanged()
{
    // The current index is -1 when a tab widget has no page, so it is clamped before it is used as
    // an array index.
    SetHelpContext(cHelpContexts[std::clamp(ActivePage(), 0, PageCount - 1)]);
    ApplyHostState();
    UpdateSummary();
}

// Returns what the labels show at the moment, without working anything out. The texts are empty
// until the summary page has been active with a worksheet loaded, and date from the last time
// UpdateSummary filled them.
QStringList THourlyRateWizard::SummaryTexts() const
{
    QStringList texts;
    for (const QLabel* label : fSummaryLabels)
        texts.append(label->text());
    return texts;
}

// Works only while the summary page is the active one. Changes made on other pages are skipped
// here without loss, because PageChanged calls this again when the user gets to the summary.
void THourlyRateWizard::UpdateSummary()
{
    if (!fHRW || ActivePage() != PageCount - 1)
        return;
    const Currency overhead = fHRW->AnnualOverhead();
    const qint32 hours = fHRW->BillableHoursPerYear();
    // Zero hours must not reach the division below, so the profit share is then 0. Otherwise it
    // comes from the unrounded overhead: with a rate of 40, an overhead of 10000 and 1500 hours,
    // it is 40 - 6.66666... = 33.3333. Taking the overhead per hour already rounded could shift
    // the last digit.
    const Currency overheadPerHour = kvHRWOverheadPerHour(overhead, hours);
    // round4(rate - overhead / hours): the rate less the exact overhead per
    // hour, rounded once.
    const Currency profitPerHour =
        hours == 0 ? Currency()
                   : Currency::FromDouble(fHRW->HourlyRate().ToLongDouble() -
                                          overhead.ToLongDouble() / static_cast<long double>(hours));
    // Amounts in the user's currency format, to cents, as the worksheet's
    // total shows them.
    const auto money = [](Currency aValue) { return kvCurrencyString(aValue); };
    // One entry for each label of BuildSummaryPage, in the same order. Entries six and seven form
    // one sentence, as do eight and nine, so they have to be reworded or translated together.
    const QStringList texts = {
        tr("Your annual overhead is %1").arg(money(overhead)),
        tr("You can bill your customers %1 hours per year").arg(hours),
        tr("This means you must charge your customers %1 per hour to meet your overhead.").arg(money(overheadPerHour)),
        tr("However - you indicated that you'd like to earn profits of %1 after taxes.").arg(money(fHRW->AnnualProfit())),
        tr("With a tax rate of %1 percent, you must then earn an additional %2 per year.")
            .arg(QLocale().toString(fHRW->IncomeTax(), 'f', 2))
            .arg(money(fHRW->PreTaxProfit())),
        tr("If we add this %1 to your overhead, then you must charge your customers an").arg(money(fHRW->PreTaxProfit())),
        tr("additional %1 per hour to earn your desired profits.").arg(money(profitPerHour)),
        tr("So for your business to cover %1 in overhead and earn %2 after taxes,")
            .arg(money(overhead), money(fHRW->AnnualProfit())),
        tr("you have to charge your customers a grand total of %1 per hour to meet your goals.")
            .arg(money(fHRW->HourlyRate())),
    };
    // value returns an empty string for an index past the end, so a label without a text is
    // blanked instead of reading outside the list.
    for (int i = 0; i < fSummaryLabels.size(); ++i)
        fSummaryLabels[i]->setText(texts.value(i));
    lblHourlyRate->setText(money(fHRW->HourlyRate()));
    lblNoHours->setVisible(hours == 0);
}

void THourlyRateWizard::FrequencyChanged(int aIndex)
{
    // An index of -1 means no selection and must not be cast to the enumeration. The comparison
    // with the stored frequency avoids a question when nothing would change.
    if (fInitializing || !fHRW || aIndex < 0 || aIndex == fHRW->HRWItemsFrequency())
        return;
    // Both answers change the frequency: No is not a way to cancel. The answer is passed on as the
    // flag that says whether the figures are to be adjusted.
    const bool adjust = DialogService->MessageDlg(tr("Adjust figures to match new frequency?"), mtConfirmation,
                                                  mbYes | mbNo) == mrYes;
    fHRW->ChangeItemsFrequency(TQLHRWFrequency(aIndex), adjust);
    // The amounts may have been converted inside the worksheet, so the edit fields are filled from
    // it again.
    fBinding->RefreshControls();
    ApplyHostState();
}

// Prepares the profit field for a percentage or a fixed amount. It changes how the field looks and
// what it accepts, not the worksheet, so both callers refresh the controls afterwards to show the
// stored amount.
void THourlyRateWizard::ShowProfitModel(TQLHRWProfitModel aModel)
{
    const bool fixed = aModel == pmFixedAmount;
    // A period goes with a fixed sum, such as 500 a week; a percentage has none, so the box is
    // hidden.
    cbProfitFrequency->setVisible(fixed);
    // A percentage of 100 or more leaves no total to take a share of. The
    // amount itself is not converted: the range only limits what is typed.
    const QSignalBlocker quiet(edProfitAmount);
    // A fixed amount carries the user's currency sign where the locale puts
    // it ("$500.00", "500,00 €"); a percentage its "%".
    const TkvCurrencyAffixes currency = kvCurrencyAffixes();
    edProfitAmount->setPrefix(fixed ? currency.Prefix : QString());
    edProfitAmount->setSuffix(fixed ? currency.Suffix : QStringLiteral("%"));
    // Lowering the maximum clips the value shown: 500 as a fixed amount drops to MaxPercent when
    // the field turns into a percentage. With the signals blocked, that clipped number is not
    // announced as an edit, which the binding would post at once over ProfitAmount.
    edProfitAmount->setRange(0, fixed ? 999999999.99 : TkvpboHRW::MaxPercent);
}

void THourlyRateWizard::ProfitModelChanged(int aIndex)
{
    if (fInitializing || !fHRW || aIndex < 0)
        return;
    const auto model = TQLHRWProfitModel(aIndex);
    // The worksheet learns of the model first, then the field gets its new limits, and the refresh
    // comes last so that it fills a field that already has the right range.
    fHRW->SetProfitModel(model);
    ShowProfitModel(model);
    fBinding->RefreshControls();
}

void THourlyRateWizard::ProfitFrequencyChanged(int aIndex)
{
    // As in the other combo box handlers, the changes made during loading and the index -1 stop
    // here, before the cast.
    if (fInitializing || !fHRW || aIndex < 0)
        return;
    fHRW->SetProfitFrequency(TQLHRWFrequency(aIndex));
}

void THourlyRateWizard::AddEmployee()
{
    if (!fHRW)
        return;
    // Post the grid's pending edit first (its editor holds the focus).
    QWidget* editor = QApplication::focusWidget();
    // Only a widget inside the grid can be an open cell editor. The grid itself may hold the focus
    // with no cell being edited, and a focus elsewhere means there is nothing to post.
    if (editor && editor != grdEmployees && grdEmployees->isAncestorOf(editor)) {
        // commitData and closeEditor are protected slots of the view, so they are invoked by name.
        // The commit has to come first: closing the editor alone would drop the text typed so far.
        // NoHint keeps the view from opening the next cell.
        QMetaObject::invokeMethod(grdEmployees, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(grdEmployees, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    auto created = TPersistentObject::Create(QStringLiteral("TkvpboHRWEmployee"));
    // Add returns the row of the new employee, which is then made current so that the user can go
    // on typing there.
    const int row = fEmployees->Add(created.Get());
    grdEmployees->setCurrentIndex(fEmployees->index(row, 0));
}

void THourlyRateWizard::DeleteEmployee(int aRow)
{
    // Checked before the question is asked, so a stale row number does not lead to a confirmation
    // that deletes nothing.
    if (!fHRW || aRow < 0 || aRow >= fEmployees->rowCount())
        return;
    if (DialogService->MessageDlg(tr("Delete selected employee?"), mtConfirmation, mbOK | mbCancel) == mrOk)
        fEmployees->Remove(aRow);
}

// Stores the worksheet first and then offers to copy the rate, so a No to that question still
// keeps the worksheet. The same goes for an error during the copying: the worksheet is already
// stored, but FireOK is not reached.
void THourlyRateWizard::Save()
{
    IQLHostServices* host = GetHostServices();
    if (!fHRW || !host || fRefused)
        return;
    // Values bound with OnApply are handed over here, and this must precede the recalculation so
    // that the stored rate rests on the current input.
    fBinding->ApplyChanges();
    // The rate of what is on screen; hours no count holds raise here, and
    // nothing is stored.
    fHRW->Recalculate();
    host->StorePluginObject(HourlyRateWizardID, HourlyRateWizardObjectID, fHRW.Get());
    fModified = false;
    const Currency rate = fHRW->HourlyRate();
    const QString question = tr("Would you also like to update your Design and Production hourly rates with the "
                                "calculated hourly rate of %1 ?")
                                 .arg(kvCurrencyString(rate));
    if (DialogService->MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes) {
        const auto lists = host->GetListManager();
        const auto design = kvQuery<IkvLaborRate>(
            lists->RetrieveItemByID(QStringLiteral("LaborRates_AcctLink"), QStringLiteral("qSystem - Design Labor Rate")));
        const auto production = kvQuery<IkvLaborRate>(lists->RetrieveItemByID(
            QStringLiteral("LaborRates_AcctLink"), QStringLiteral("qSystem - Production Labor Rate")));
        // Both rates are looked up before either is changed, so a missing one stops the update
        // without leaving the other half done.
        if (!design || !production)
            throw EkvError(tr("The built-in design and production labor rates were not found."));
        // The list copies the two references, not the objects behind them, so the values set in
        // the loop are the ones stored by the StoreMe calls below.
        for (const auto& laborRate : {design, production}) {
            laborRate->SetBaseRate(rate);
            laborRate->SetBaseRateInterval(briHour);
        }
        // Worked out from the same rate, overhead and hours as the saved worksheet, and before the
        // first StoreMe, so an exception here leaves the settings and both labor rates unstored.
        const double percentage =
            kvHRWProfitLaborPercentage(rate, fHRW->AnnualOverhead(), fHRW->BillableHoursPerYear());
        const auto settings = host->GetSystemSettings();
        settings->SetProfitLaborPercentage(percentage);
        settings->StoreMe();
        design->StoreMe();
        production->StoreMe();
    }
    FireOK();
    fCanClose = true;
}

void THourlyRateWizard::CancelClicked()
{
    // Asked once, and only when there is something to lose.
    if (fModified && !fRefused && !kvAskDiscardChanges()) {
        // The user chose to keep editing. CloseQuery refuses to close while this is false.
        fCanClose = false;
        return;
    }
    // Both flags are set before FireCancel, because closing the form can lead to CloseQuery, which
    // would otherwise ask the same question a second time.
    fDiscardAnswered = true;
    fCanClose = true;
    FireCancel();
}

void THourlyRateWizard::CloseQuery(bool& CanClose)
{
    TkvVisualPlugin::CloseQuery(CanClose);
    // The base class may already have refused; that refusal stands, and no question is asked then.
    CanClose = CanClose && fCanClose;
    // Closed some other way than the buttons with changes unsaved: the one
    // question.
    if (CanClose && fModified && !fDiscardAnswered && !fRefused) {
        CanClose = kvAskDiscardChanges();
        // Remembers a Yes, so a repeated close query goes through without asking again. After a No
        // the flag stays false and the next attempt to close asks anew.
        fDiscardAnswered = CanClose;
    }
}
