#include "kvuiContactConduitWizard.h"

#include "kvContactPreviewModel.h"
#include "kvEvents.h"
#include "kvHelpContextIDs.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The rows of the map: caption, and the category they sit under.
struct TMapRow
{
    const char* Caption;
    bool Address;
};

// In the order of TkvContactMap::Entries().
constexpr TMapRow cMapRows[22] = {
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Company"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Contact"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "First Name"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Last Name"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Salutation"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Phone"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Alt Phone"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Fax"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "E-mail"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Website"), false},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing Addr 1"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing Addr 2"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing City"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing State"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing Country"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Billing Zip"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping Addr 1"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping Addr 2"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping City"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping State"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping Country"), true},
    {QT_TRANSLATE_NOOP("TContactConduitWizard", "Shipping Zip"), true},
};

QLabel* Text(const QString& aText, QWidget* aParent, const char* aName = nullptr)
{
    auto* label = new QLabel(aText, aParent);
    if (aName)
        label->setObjectName(QString::fromLatin1(aName));
    return label;
}

QPushButton* LinkButton(const char* aName, const QString& aText, QWidget* aParent)
{
    auto* button = new QPushButton(aText, aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Reading a large file and splitting it again after a change of settings
// take a moment: the cursor says so meanwhile.
template <class F>
void WithWaitCursor(F aWork)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    aWork();
}

} // namespace

TContactConduitWizard::TContactConduitWizard(QWidget* aParent)
    : TBasicWizard(aParent)
{
    setWindowTitle(tr("Import Contacts"));
    SetHelpContext(kvHelpContextIDs::HC_CONTACT_IMPORT);
    resize(760, 560);
    OKButton->setText(tr("OK"));
    ShowStepOnBand(QColor(128, 0, 0));

    fPreviewModel = new TContactPreviewModel(&fConduit2, this);
    AddPage(BuildStartPage(), tr("Select Contacts To Import"));
    AddPage(BuildMapPage(), tr("Map Fields"));
    AddPage(BuildReviewPage(), tr("Review and Import"));

    connect(fPreviewModel, &TContactPreviewModel::CheckChanged, this,
            kvGuarded([this](bool aChecked) { CheckChanged(aChecked); }));
    connect(PageControl, &QTabWidget::currentChanged, this,
            kvGuarded([this](int aIndex) { PageShown(PageControl->widget(aIndex)); }));
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        CSVars.Send(QStringLiteral("Contact Map"), fConduit2.ContactMap().Text());
    });
}

TContactConduitWizard::~TContactConduitWizard()
{
    // The dialog hides itself on the way out, after the conduit is gone;
    // the grid must not ask the table for its header then.
    grdPreview->setModel(nullptr);
}

QWidget* TContactConduitWizard::BuildStartPage()
{
    StartPage = new QWidget;
    StartPage->setObjectName(QStringLiteral("StartPage"));
    auto* layout = new QVBoxLayout(StartPage);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Text(tr("Select the file you wish to import contacts from."), StartPage));
    auto* selectFile = NewButton(QStringLiteral("btnSelectFile"), tr("Select File"), StartPage);
    fileRow->addWidget(selectFile);
    fileRow->addStretch();
    layout->addLayout(fileRow);

    FileDetailsPanel = new QWidget(StartPage);
    FileDetailsPanel->setObjectName(QStringLiteral("FileDetailsPanel"));
    auto* details = new QVBoxLayout(FileDetailsPanel);
    details->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QHBoxLayout;
    cbDelimiter = new QComboBox(FileDetailsPanel);
    cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    cbDelimiter->addItems({tr("Comma"), tr("Tab"), tr("Custom")});
    edCustomDelimiter = new QLineEdit(QStringLiteral(","), FileDetailsPanel);
    edCustomDelimiter->setObjectName(QStringLiteral("edCustomDelimiter"));
    edCustomDelimiter->setMaxLength(1);
    edCustomDelimiter->setMaximumWidth(40);
    edCustomDelimiter->hide();
    edSeparator = new QLineEdit(QStringLiteral("\""), FileDetailsPanel);
    edSeparator->setObjectName(QStringLiteral("edSeparator"));
    edSeparator->setMaxLength(1);
    edSeparator->setMaximumWidth(40);
    cbHeaderRow = new QCheckBox(tr("First row is header row"), FileDetailsPanel);
    cbHeaderRow->setObjectName(QStringLiteral("cbHeaderRow"));
    cbHeaderRow->setChecked(true);
    auto* delimiterLabel = Text(tr("&Delimiter:"), FileDetailsPanel);
    delimiterLabel->setBuddy(cbDelimiter);
    auto* separatorLabel = Text(tr("&Separator:"), FileDetailsPanel);
    separatorLabel->setBuddy(edSeparator);
    settings->addWidget(delimiterLabel);
    settings->addWidget(cbDelimiter);
    settings->addWidget(edCustomDelimiter);
    settings->addSpacing(12);
    settings->addWidget(separatorLabel);
    settings->addWidget(edSeparator);
    settings->addSpacing(12);
    settings->addWidget(cbHeaderRow);
    settings->addStretch();
    details->addLayout(settings);

    grdPreview = new QTableView(FileDetailsPanel);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setModel(fPreviewModel);
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview->horizontalHeader()->setMinimumHeight(24);
    // Column widths fit the contents of the first 25 rows: measuring more
    // of a wide file's rows would keep the user waiting.
    grdPreview->horizontalHeader()->setResizeContentsPrecision(25);
    grdPreview->verticalHeader()->setDefaultSectionSize(grdPreview->fontMetrics().height() + 6);
    details->addWidget(grdPreview, 1);

    auto* links = new QHBoxLayout;
    auto* selectAll = LinkButton("lnkSelectAll", tr("Select All"), FileDetailsPanel);
    auto* selectNone = LinkButton("lnkSelectNone", tr("Select None"), FileDetailsPanel);
    auto* invert = LinkButton("lnkInvertSelection", tr("Invert Selection"), FileDetailsPanel);
    for (QPushButton* b : {selectAll, selectNone, invert})
        links->addWidget(b);
    links->addStretch();
    details->addLayout(links);
    details->addWidget(Text(tr("Adjust the settings until the grid looks right, then select the contacts you wish "
                               "to import and click Next."),
                            FileDetailsPanel));
    lblStartHint = Text(QString(), FileDetailsPanel, "lblStartHint");
    details->addWidget(lblStartHint);
    lblEncoding = Text(tr("The file is not UTF-8 text, so it was read as Windows-1252; check that accented "
                          "letters look right."),
                       FileDetailsPanel, "lblEncoding");
    lblEncoding->setWordWrap(true);
    lblEncoding->hide();
    details->addWidget(lblEncoding);
    lblSkippedLines = Text(QString(), FileDetailsPanel, "lblSkippedLines");
    lblSkippedLines->setWordWrap(true);
    lblSkippedLines->hide();
    details->addWidget(lblSkippedLines);
    FileDetailsPanel->hide();
    layout->addWidget(FileDetailsPanel, 1);
    layout->addStretch();

    connect(selectFile, &QPushButton::clicked, this, kvGuarded([this] { ChooseFile(); }));
    connect(cbDelimiter, &QComboBox::currentIndexChanged, this, kvGuarded([this] { DelimiterChosen(); }));
    connect(edCustomDelimiter, &QLineEdit::textChanged, this, kvGuarded([this](const QString& aText) {
                // An emptied box keeps the delimiter the table was split with.
                if (!aText.isEmpty())
                    WithWaitCursor([&] { fConduit2.SetDelimiter(aText.at(0)); });
            }));
    connect(edSeparator, &QLineEdit::textChanged, this, kvGuarded([this](const QString& aText) {
                WithWaitCursor([&] { fConduit2.SetSeparator(aText.isEmpty() ? QChar() : aText.at(0)); });
            }));
    connect(cbHeaderRow, &QCheckBox::toggled, this, kvGuarded([this](bool aChecked) {
                WithWaitCursor([&] { fConduit2.SetImportFirstRow(!aChecked); });
            }));
    connect(selectAll, &QPushButton::clicked, this, kvGuarded([this] { SelectAll(); }));
    connect(selectNone, &QPushButton::clicked, this, kvGuarded([this] { SelectNone(); }));
    connect(invert, &QPushButton::clicked, this, kvGuarded([this] { InvertSelection(); }));
    return StartPage;
}

QWidget* TContactConduitWizard::BuildMapPage()
{
    tsMapFields = new QWidget;
    tsMapFields->setObjectName(QStringLiteral("tsMapFields"));
    auto* layout = new QVBoxLayout(tsMapFields);
    layout->addWidget(Text(tr("Select the fields from the drop down boxes on the right that you wish to map to each\n"
                              "field in the customer list, then click Next to review before importing."),
                           tsMapFields));
    grdMap = new QTreeWidget(tsMapFields);
    grdMap->setObjectName(QStringLiteral("grdMap"));
    grdMap->setColumnCount(2);
    grdMap->setHeaderHidden(true);
    grdMap->setRootIsDecorated(false);
    grdMap->setSelectionMode(QAbstractItemView::NoSelection);
    grdMap->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grdMap->header()->setMinimumSectionSize(105);
    grdMap->header()->setStretchLastSection(true);
    QTreeWidgetItem* categories[2] = {new QTreeWidgetItem(grdMap, {tr("Contact Info")}),
                                      new QTreeWidgetItem(grdMap, {tr("Addresses")})};
    for (QTreeWidgetItem* category : categories) {
        QFont bold = category->font(0);
        bold.setBold(true);
        category->setFont(0, bold);
        category->setFirstColumnSpanned(true);
        category->setFlags(Qt::ItemIsEnabled);
    }
    const auto& entries = TkvContactMap::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QTreeWidgetItem(categories[cMapRows[i].Address ? 1 : 0], {tr(cMapRows[i].Caption)});
        item->setFlags(Qt::ItemIsEnabled);
        auto* combo = new QComboBox(grdMap);
        combo->setObjectName(QStringLiteral("cb%1").arg(QLatin1String(entries[i].Property)));
        combo->setAccessibleName(tr(cMapRows[i].Caption));
        grdMap->setItemWidget(item, 1, combo);
        fMapCombos.append(combo);
        const auto column = entries[i].Column;
        connect(combo, &QComboBox::activated, this, kvGuarded([this, combo, column] {
                    // Entry 0 leaves the field out; entry k is data column k.
                    fConduit2.ContactMap().*column = combo->currentIndex() > 0 ? combo->currentIndex() : -1;
                    if (column == &TkvContactMap::CompanyCol)
                        ApplyPermissions();
                }));
    }
    grdMap->expandAll();
    layout->addWidget(grdMap, 1);
    return tsMapFields;
}

QWidget* TContactConduitWizard::BuildReviewPage()
{
    tsImpReview = new QWidget;
    tsImpReview->setObjectName(QStringLiteral("tsImpReview"));
    auto* layout = new QVBoxLayout(tsImpReview);
    lblImpReview = Text(QString(), tsImpReview, "lblImpReview");
    layout->addWidget(lblImpReview);
    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = Text(tr("Import these contacts &as:"), tsImpReview);
    ImpTypeCombo = new QComboBox(tsImpReview);
    ImpTypeCombo->setObjectName(QStringLiteral("ImpTypeCombo"));
    ImpTypeCombo->addItems({tr("Customers"), tr("Vendors")});
    typeLabel->setBuddy(ImpTypeCombo);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(ImpTypeCombo);
    typeRow->addStretch();
    layout->addLayout(typeRow);
    ImportBtn = NewButton(QStringLiteral("ImportBtn"), tr("Import Now"), tsImpReview);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(ImportBtn);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    ProgressBar = new QProgressBar(tsImpReview);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    ProgressLabel = Text(tr("Ready..."), tsImpReview, "ProgressLabel");
    layout->addWidget(ProgressLabel);
    layout->addStretch();

    connect(ImpTypeCombo, &QComboBox::currentIndexChanged, this, kvGuarded([this](int aIndex) {
                fConduit2.SetImportType(aIndex == 1 ? ctVendor : ctCustomer);
            }));
    connect(ImportBtn, &QPushButton::clicked, this, kvGuarded([this] { ImportNow(); }));
    return tsImpReview;
}

void TContactConduitWizard::ChooseFile()
{
    const QString fileName = DialogService->OpenFileName(
        tr("Select File"), QString(), tr("Text Files (*.txt *.csv);;All Files (*)"));
    if (!fileName.isEmpty())
        LoadFile(fileName);
}

void TContactConduitWizard::LoadFile(const QString& aFileName)
{
    WithWaitCursor([&] {
        const TkvContactFileText file = kvReadContactFile(aFileName);
        fFileName = aFileName;
        fWindows1252 = file.Windows1252;
        // A table that cannot be built leaves the settings open to try
        // another delimiter or quote character.
        const auto shown = qScopeGuard([this] {
            FileDetailsPanel->show();
            ApplyPermissions();
        });
        fConduit2.SetRawText(file.Text);
    });
}

void TContactConduitWizard::DelimiterChosen()
{
    edCustomDelimiter->hide();
    switch (cbDelimiter->currentIndex()) {
    case 1:
        edCustomDelimiter->setText(QStringLiteral("\t"));
        break;
    case 2:
        edCustomDelimiter->setText(QStringLiteral(","));
        edCustomDelimiter->show();
        edCustomDelimiter->setFocus();
        break;
    default:
        edCustomDelimiter->setText(QStringLiteral(","));
        break;
    }
}

void TContactConduitWizard::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicWizard::ObserveEvent(aEvent);
    if (aEvent.Code() == kvecContactImportTableRebuilding) {
        fPreviewModel->BeginRebuild();
    } else if (aEvent.Code() == kvecContactImportTableRebuilt) {
        fPreviewModel->EndRebuild();
        // A new table starts with nothing checked.
        fCheckCount = 0;
        grdPreview->resizeColumnsToContents();
        ApplyPermissions();
    }
}

void TContactConduitWizard::CheckChanged(bool aChecked)
{
    fCheckCount += aChecked ? 1 : -1;
    ApplyPermissions();
}

void TContactConduitWizard::SelectAll()
{
    fPreviewModel->SetAllChecks([](bool) { return true; });
    fCheckCount = fConduit2.GetMemTable().RowCount();
    ApplyPermissions();
}

void TContactConduitWizard::SelectNone()
{
    fPreviewModel->SetAllChecks([](bool) { return false; });
    fCheckCount = 0;
    ApplyPermissions();
}

void TContactConduitWizard::InvertSelection()
{
    fPreviewModel->SetAllChecks([](bool aChecked) { return !aChecked; });
    fCheckCount = qMax(0, fConduit2.SelectedContactCount());
    ApplyPermissions();
}

void TContactConduitWizard::PageShown(QWidget* aPage)
{
    if (aPage == tsMapFields) {
        FillMapCombos();
    } else if (aPage == tsImpReview) {
        lblImpReview->setText(tr("You have selected to import %1 contacts.  When you are ready press \"Import Now\" "
                                 "to import them.")
                                  .arg(fConduit2.SelectedContactCount()));
    }
}

void TContactConduitWizard::FillMapCombos()
{
    const TkvContactTable& table = fConduit2.GetMemTable();
    QStringList names{QString()};
    for (qint32 column = 1; column < table.ColumnCount(); ++column)
        names.append(table.ColumnName(column));
    const auto& entries = TkvContactMap::Entries();
    for (qsizetype i = 0; i < fMapCombos.size(); ++i) {
        QComboBox* combo = fMapCombos.at(i);
        qint32& mapped = fConduit2.ContactMap().*(entries[size_t(i)].Column);
        // A column the table no longer has is mapped no more.
        if (mapped >= table.ColumnCount())
            mapped = -1;
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(qMax(0, mapped));
    }
}

void TContactConduitWizard::ImportNow()
{
    if (fImported)
        return;
    const auto finished = qScopeGuard([this] {
        fImported = true;
        ImportBtn->setEnabled(false);
        ApplyPermissions();
    });
    fConduit2.ImportCheckedContacts([this](qint32 aCurrent, qint32 aTotal, qint32 aAdded, qint32 aSkipped, qint32) {
        ShowImportProgress(aCurrent, aTotal, aAdded, aSkipped);
    });
}

void TContactConduitWizard::ShowImportProgress(qint32 aCurrent, qint32 aTotal, qint32 aAdded, qint32 aSkipped)
{
    if (ProgressBar->maximum() != aTotal)
        ProgressBar->setRange(0, aTotal);
    ProgressBar->setValue(aCurrent);
    ProgressLabel->setText(tr("%1 Added, %2 Skipped").arg(aAdded).arg(aSkipped));
    ProgressLabel->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TContactConduitWizard::StartHint() const
{
    if (fFileName.isEmpty())
        return QString();
    if (fConduit2.GetMemTable().RowCount() == 0)
        return tr("The file holds no rows to import.");
    if (fCheckCount <= 0)
        return tr("Check the rows you wish to import to go on.");
    return QString();
}

QString TContactConduitWizard::LineNoticesText() const
{
    // A few notices are enough to find the faults in the file; the rest
    // are counted.
    constexpr qsizetype cShown = 5;
    const QList<TkvSkippedLine>& skipped = fConduit2.SkippedLines();
    const QList<TkvLineSpan>& joined = fConduit2.JoinedLines();
    QStringList lines;
    qsizetype s = 0;
    qsizetype j = 0;
    // In line order.
    while (s + j < cShown && (s < skipped.size() || j < joined.size())) {
        if (j == joined.size() || (s < skipped.size() && skipped.at(s).Line < joined.at(j).First)) {
            lines.append(LeftOutText(skipped.at(s++)));
        } else {
            const TkvLineSpan span = joined.at(j++);
            lines.append(tr("Lines %1 to %2 were read as one row.").arg(span.First).arg(span.Last));
        }
    }
    if (skipped.size() - s == 1)
        lines.append(tr("1 more line was left out."));
    else if (skipped.size() - s > 1)
        lines.append(tr("%1 more lines were left out.").arg(skipped.size() - s));
    if (joined.size() - j == 1)
        lines.append(tr("1 more row was read from several lines."));
    else if (joined.size() - j > 1)
        lines.append(tr("%1 more rows were read from several lines.").arg(joined.size() - j));
    return lines.join(QLatin1Char('\n'));
}

QString TContactConduitWizard::LeftOutText(const TkvSkippedLine& aLine) const
{
    switch (aLine.Reason) {
    case srNulByte:
        return tr("Line %1 was left out: it holds a NUL character.").arg(aLine.Line);
    case srUnclosedQuote:
        return tr("Line %1 was left out: its quote is never closed.").arg(aLine.Line);
    case srLongCell:
        break;
    }
    return tr("Line %1 was left out: a cell holds more than %2 characters.")
        .arg(aLine.Line)
        .arg(cMaxContactCellLength);
}

bool TContactConduitWizard::CanAdvance()
{
    if (PageControl->currentWidget() == StartPage)
        return !fFileName.isEmpty() && fConduit2.GetMemTable().ColumnCount() > 1 && fCheckCount > 0;
    if (PageControl->currentWidget() == tsMapFields)
        return fConduit2.ContactMap().CompanyCol >= 0;
    return fImported;
}

void TContactConduitWizard::UpdateFormState()
{
    TBasicWizard::UpdateFormState();
    // The base asks while the pages are still being added.
    if (!ImportBtn)
        return;
    lblStartHint->setText(StartHint());
    lblStartHint->setVisible(!lblStartHint->text().isEmpty());
    lblEncoding->setVisible(!fFileName.isEmpty() && fWindows1252);
    lblSkippedLines->setText(LineNoticesText());
    lblSkippedLines->setVisible(!lblSkippedLines->text().isEmpty());
    ImportBtn->setEnabled(!fImported);
    ImportBtn->setDefault(!fImported && PageControl->currentWidget() == tsImpReview);
    ImpTypeCombo->setEnabled(!fImported);
    // One wizard imports once: there is no way back afterwards.
    BackBtn->setVisible(!fImported);
    if (fImported)
        NextBtn->setEnabled(false);
}
