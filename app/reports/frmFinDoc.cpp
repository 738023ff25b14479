/*
 * Runs the print options dialog for estimates, invoices and packing slips, with the kind given to
 * the constructor deciding which pages and options exist. The grids hold no data of their own: a
 * small table model reads and writes the document through callbacks and has to be reloaded after
 * rows are added or removed. InitializeDefaults loads the document and the remembered choices and
 * switches the document to a special recalculation mode, which FormClose switches back. Edits to
 * line items, messages, proofs and the cover letter go straight into the document, while the
 * remaining choices reach the report through ApplyUIToSettings and are kept by StoreOptions.
 */
#include "frmFinDoc.h"

#include "Broker.h"
#include "NewObject.h"
#include "kvHooks.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvRichText.h"
#include "kvWordProcessingFrame.h"
#include "kvuiDialogService.h"
#include "kvuiEllipsisDelegate.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiMembersCombo.h"
#include "kvuiMenuUtils.h"
#include "kvuiShowProofImageForm.h"
#include "qlboCoverLetter.h"
#include "qlboCustomMessage.h"
#include "qlboFinDoc.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboLineItem.h"
#include "qlboProofImage.h"
#include "qlboSystemSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One registry section serves the three kinds of dialog; RegistryValueName adds a prefix that
// keeps their values apart.
const QString kFinDocSection = QStringLiteral("FinDocReportSettings");
const QString kPackingSlipTitle = QStringLiteral("Packing Slip Title");

// Shared setup for the grids: whole rows, one at a time, which is what SelectedRow and the remove
// commands expect. The last column takes up the spare width.
QTableView* Grid(QWidget* aParent, const char* aName, QAbstractItemModel* aModel)
{
    auto* grid = new QTableView(aParent);
    grid->setObjectName(QString::fromLatin1(aName));
    grid->setModel(aModel);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(true);
    return grid;
}

QCheckBox* OptionCheck(QWidget* aParent, const char* aName, const QString& aText, bool aChecked)
{
    auto* box = new QCheckBox(aText, aParent);
    box->setObjectName(QString::fromLatin1(aName));
    box->setChecked(aChecked);
    return box;
}

// A list of the open database; none while no database is open.
TkvCachedList* ListNamed(const QString& aName)
{
    return kvgListRegistry && TBroker::Default() ? kvgListRegistry->FindList(aName) : nullptr;
}

// Prefers the selected row and falls back to the current cell, since a grid can have a current
// cell without a selection. Returns -1 when there is neither, which callers test before they use
// the row as a document index.
int SelectedRow(QTableView* aGrid)
{
    const QModelIndexList rows = aGrid->selectionModel() ? aGrid->selectionModel()->selectedRows() : QModelIndexList();
    if (!rows.isEmpty())
        return rows.first().row();
    return aGrid->currentIndex().isValid() ? aGrid->currentIndex().row() : -1;
}

} // namespace

// ---------------------------------------------------------------------------

TkvCheckRowsModel::TkvCheckRowsModel(TSource aSource, QStringList aHeaders, QObject* aParent)
    : QAbstractTableModel(aParent), fSource(std::move(aSource)), fHeaders(std::move(aHeaders))
{
}

// A valid parent has no rows because the table is flat. A source without a Count callback also
// counts as empty, so the model works before it is wired up.
int TkvCheckRowsModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() || !fSource.Count ? 0 : fSource.Count();
}

int TkvCheckRowsModel::columnCount(const QModelIndex& aParent) const
{
    // With check boxes, column 0 holds the box and column 1 the text. Without them the text is
    // alone in column 0.
    return aParent.isValid() ? 0 : (HasCheck() ? 2 : 1);
}

QVariant TkvCheckRowsModel::data(const QModelIndex& aIndex, int aRole) const
{
    // The row is compared with a fresh count because the document may have lost rows since the
    // view last asked. The callbacks below use the row as an index without testing it.
    if (!aIndex.isValid() || aIndex.row() >= rowCount())
        return {};
    const bool checkColumn = HasCheck() && aIndex.column() == 0;
    // The check column answers the check state role alone, so no text appears beside the box.
    if (checkColumn)
        return aRole == Qt::CheckStateRole ? QVariant(fSource.Checked(aIndex.row()) ? Qt::Checked : Qt::Unchecked)
                                           : QVariant();
    // The tooltip repeats the cell text, so a description that is cut off in a narrow column can
    // still be read.
    if (aRole == Qt::DisplayRole || aRole == Qt::ToolTipRole)
        return fSource.Text(aIndex.row());
    return {};
}

// Returns false, and so leaves the box as it was, for cells other than the check column, for other
// roles and for sources that have no SetChecked callback.
bool TkvCheckRowsModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    if (!aIndex.isValid() || !HasCheck() || aIndex.column() != 0 || aRole != Qt::CheckStateRole || !fSource.SetChecked)
        return false;
    // Qt::Checked alone counts as on; a partially checked value would be stored as off.
    fSource.SetChecked(aIndex.row(), aValue.toInt() == Qt::Checked);
    emit dataChanged(aIndex, aIndex, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TkvCheckRowsModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the standard delegate would draw the box but ignore clicks on it.
    if (HasCheck() && aIndex.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TkvCheckRowsModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole && aSection >= 0 && aSection < fHeaders.size())
        return fHeaders[aSection];
    return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
}

// Nothing happens between the two calls because no rows are cached; the reset only makes views ask
// the callbacks again. Views also lose their selection and current cell, so a row number needed
// later must be read before calling this.
void TkvCheckRowsModel::Reload()
{
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------------------

TFinDocReportForm::TFinDocReportForm(TKind aKind, QWidget* aParent) : TBaseReportForm(aParent), fKind(aKind)
{
    // The pages are built once, for the kind given here. A packing slip gets neither the cover
    // page nor the proof images, which is why later code tests those widgets for null before using
    // them.
    setWindowTitle(aKind == TFinDocReportDM::Estimate  ? tr("Print Estimate")
                   : aKind == TFinDocReportDM::Invoice ? tr("Print Invoice")
                                                       : tr("Print Packing Slip"));
    resize(640, 500);
    PageControl = new QTabWidget(OptionsPanel());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    kvFitTabsToCaptions(PageControl);
    // The builders return pages without a parent, and addTab gives them to the tab widget, which
    // then owns them.
    PageControl->addTab(BuildPrintOptions(), tr("Print Options"));
    PageControl->addTab(BuildItemsToInclude(), tr("Items To Include"));
    PageControl->addTab(BuildCustomMessages(), tr("Custom Messages"));
    if (aKind != TFinDocReportDM::PackingSlip) {
        PageControl->addTab(BuildCoverPage(), tr("Cover Page"));
        PageControl->addTab(BuildProofImages(), tr("Proof Images"));
    }
    auto* layout = new QVBoxLayout(OptionsPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
}

TFinDocReportForm::~TFinDocReportForm() = default;

// Gives each kind its own subject name. The packing slip leaves the switch and takes the last
// return, so the function has a result on every path.
QString TFinDocReportForm::FormStateSubject() const
{
    switch (fKind) {
    case TFinDocReportDM::Estimate:
        return QStringLiteral("Estimate");
    case TFinDocReportDM::Invoice:
        return QStringLiteral("Invoice");
    case TFinDocReportDM::PackingSlip:
        break;
    }
    return QStringLiteral("PackingSlip");
}

// Null when the form holds no object or one that is not a financial document. It is looked up
// again at each use, so the model callbacks follow the form's current object.
TQLboFinDoc* TFinDocReportForm::Document() const
{
    return dynamic_cast<TQLboFinDoc*>(QLboObject());
}

// The title, the number and the date options exist for each kind. Price suppression and the
// options group are left out for packing slips, and the boxes inside the group differ between
// estimate and invoice.
QWidget* TFinDocReportForm::BuildPrintOptions()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrintOptions"));
    edTitle = new QLineEdit(page);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(255);
    cbAppendNumberToTitle = OptionCheck(page, "cbAppendNumberToTitle", tr("Append # to title"), true);
    cbTodaysDate = OptionCheck(page, "cbTodaysDate", tr("Print Using Today's Date"), true);
    auto* form = new QFormLayout;
    form->addRow(tr("Title"), edTitle);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(cbAppendNumberToTitle);
    layout->addWidget(cbTodaysDate);
    if (fKind != TFinDocReportDM::PackingSlip) {
        cbSuppressIndividualItemPrices =
            OptionCheck(page, "cbSuppressIndividualItemPrices", tr("Suppress Individual Item Prices"), false);
        layout->addWidget(cbSuppressIndividualItemPrices);
        gbPrintOptions = new QGroupBox(fKind == TFinDocReportDM::Estimate ? tr("Estimate Options") : tr("Invoice Options"),
                                       page);
        gbPrintOptions->setObjectName(QStringLiteral("gbPrintOptions"));
        auto* options = new QVBoxLayout(gbPrintOptions);
        if (fKind == TFinDocReportDM::Estimate) {
            cbIncludeSignatureLine =
                OptionCheck(gbPrintOptions, "cbIncludeSignatureLine", tr("Include Signature Line on Estimate"), true);
            cbIncludeDeliveryTime =
                OptionCheck(gbPrintOptions, "cbIncludeDeliveryTime", tr("Include Delivery Time on Estimate"), true);
            cbPrintTotals = OptionCheck(gbPrintOptions, "cbPrintTotals", tr("Print Totals On Estimate"), true);
            options->addWidget(cbIncludeSignatureLine);
            options->addWidget(cbIncludeDeliveryTime);
            options->addWidget(cbPrintTotals);
        } else {
            cbDueDate = OptionCheck(gbPrintOptions, "cbDueDate", tr("Include Due Date On Invoice"), true);
            options->addWidget(cbDueDate);
        }
        layout->addWidget(gbPrintOptions);
    }
    layout->addStretch();
    return page;
}

QWidget* TFinDocReportForm::BuildItemsToInclude()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsItemsToInclude"));
    TkvCheckRowsModel::TSource source;
    // Does not test for a document. That is sufficient because Count returns 0 without one, and
    // the model then asks for no rows.
    auto line = [this](int aRow) { return Document()->LineItem()->GetLineItems(aRow); };
    source.Count = [this] { return Document() ? Document()->LineItem()->LineItemCount() : 0; };
    source.Text = [line](int aRow) { return line(aRow)->Description(); };
    source.Checked = [line](int aRow) { return line(aRow)->Print(); };
    source.SetChecked = [this, line](int aRow, bool aPrint) {
        line(aRow)->SetPrint(aPrint);
        // Changing which lines print can change the totals, so the document is recalculated at
        // once. InitializeDefaults has by then set it to ignore non-printing lines when
        // recalculating.
        Document()->Recalculate();
    };
    fLines = new TkvCheckRowsModel(source, {tr("Print"), tr("Description")}, this);
    LineItemsGrid = Grid(page, "LineItemsGrid", fLines);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(LineItemsGrid);
    return page;
}

QWidget* TFinDocReportForm::BuildCustomMessages()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCustomMessages"));
    TkvCheckRowsModel::TSource source;
    // This source has no Checked or SetChecked callback, so the grid is for reading only and needs
    // a single header.
    source.Count = [this] { return Document() ? Document()->CustomMessageCount() : 0; };
    source.Text = [this](int aRow) {
        const TQLboFinDocCustomMessage* m = Document()->GetCustomMessages(aRow);
        // The title and the message share one cell, with the title on the first line.
        return m->Title() + QLatin1Char('\n') + m->Message();
    };
    fMessages = new TkvCheckRowsModel(source, {tr("Custom Message")}, this);
    CustomMessagesGrid = Grid(page, "CustomMessagesGrid", fMessages);
    // Lets rows grow to fit the title and a wrapped message; at the default height the text below
    // the title would be cut off. The header does this sizing even though it is hidden.
    CustomMessagesGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cbCustomMessages = new TkvMembersCombo(page);
    cbCustomMessages->setObjectName(QStringLiteral("cbCustomMessages"));
    cbCustomMessages->setMinimumContentsLength(20);
    cbCustomMessages->SetMembers([] {
        QList<TkvMembersCombo::TMember> members;
        TkvCachedList* list = ListNamed(QStringLiteral("CustomMessages"));
        // With no database open the combo simply offers nothing.
        if (!list)
            return members;
        list->Refresh(false, 45);
        QStringList pairs;
        list->GetUniqueListNames(pairs, true, true);
        for (const QString& pair : std::as_const(pairs)) {
            // Splits at the last "=" because a title may contain one itself: "Terms=30 days=17"
            // gives "Terms=30 days" and "17". AddCustomMessage later looks up the chosen key as an
            // ID.
            const qsizetype split = pair.lastIndexOf(QLatin1Char('='));
            members.append({pair.left(split), pair.mid(split + 1)});
        }
        return members;
    });
    auto* add = new QPushButton(tr("Add Message"), page);
    add->setObjectName(QStringLiteral("AddMessageButton"));
    auto* remove = new QPushButton(tr("Remove Msg"), page);
    remove->setObjectName(QStringLiteral("RemoveMessageButton"));
    cbMessagesInFooter = OptionCheck(page, "cbMessagesInFooter", tr("Print custom messages in footer rather than header"), false);
    auto* row = new QHBoxLayout;
    row->addWidget(cbCustomMessages, 1);
    row->addWidget(add);
    row->addWidget(remove);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(CustomMessagesGrid, 1);
    layout->addWidget(cbMessagesInFooter);
    connect(add, &QPushButton::clicked, this, kvGuarded([this] { AddCustomMessage(); }));
    connect(remove, &QPushButton::clicked, this, kvGuarded([this] { RemoveCustomMessage(); }));
    // Writes to the document at once. When InitializeDefaults changes the box, this handler also
    // runs and writes back the value just read.
    connect(cbMessagesInFooter, &QCheckBox::toggled, this, kvGuarded([this](bool aOn) {
                if (Document())
                    Document()->SetPrintCustomMessagesInFooter(aOn);
            }));
    return page;
}

QWidget* TFinDocReportForm::BuildCoverPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCoverPage"));
    cbPrintCoverPage = OptionCheck(page, "cbPrintCoverPage", tr("Print Cover Page"), false);
    SavedCoverLetters = new QToolButton(page);
    SavedCoverLetters->setObjectName(QStringLiteral("SavedCoverLetters"));
    SavedCoverLetters->setText(tr("Saved Cover Letters"));
    // A click anywhere on the button opens the menu, as the button has no action of its own.
    SavedCoverLetters->setPopupMode(QToolButton::InstantPopup);
    fCoverLetterMenu = new QMenu(SavedCoverLetters);
    fCoverLetterMenu->setObjectName(QStringLiteral("CoverLetterMenu"));
    // This action and the separator after it must stay the first two entries. BuildCoverLetterMenu
    // addresses the separator as index 1 and deletes everything from index 2 on.
    QAction* save = fCoverLetterMenu->addAction(tr("Save this cover letter..."));
    save->setObjectName(QStringLiteral("SaveCoverLetterAction"));
    fCoverLetterMenu->addSeparator();
    SavedCoverLetters->setMenu(fCoverLetterMenu);
    // The letters stored as the menu opens, also those saved, renamed or
    // removed meanwhile elsewhere.
    connect(fCoverLetterMenu, &QMenu::aboutToShow, this, kvGuarded([this] { BuildCoverLetterMenu(); }));
    CoverLetterFrame = new TWordProcessingFrame(page);
    auto* row = new QHBoxLayout;
    row->addWidget(cbPrintCoverPage);
    row->addStretch();
    row->addWidget(SavedCoverLetters);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(CoverLetterFrame, 1);
    connect(save, &QAction::triggered, this, kvGuarded([this] { SaveCoverLetter(); }));
    connect(cbPrintCoverPage, &QCheckBox::toggled, this, kvGuarded([this](bool aOn) {
                if (Document())
                    Document()->SetPrintCoverLetter(aOn);
            }));
    // Changes reported while the frame is updating are skipped, so that text loaded by the program
    // is not taken for an edit by the user. Code that loads a new letter must therefore set it on
    // the document itself, as ChooseSavedCoverLetter does.
    connect(CoverLetterFrame, &TWordProcessingFrame::TextChanged, this, kvGuarded([this] {
                if (Document() && !CoverLetterFrame->Updating())
                    Document()->SetCoverLetter(CoverLetterFrame->Text());
            }));
    return page;
}

QWidget* TFinDocReportForm::BuildProofImages()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsProofImages"));
    TkvCheckRowsModel::TSource source;
    auto proof = [this](int aRow) { return Document()->GetProofImages(aRow); };
    source.Count = [this] { return Document() ? Document()->ProofImageCount() : 0; };
    source.Text = [proof](int aRow) { return proof(aRow)->FileName(); };
    source.Checked = [proof](int aRow) { return proof(aRow)->Print(); };
    // Unlike the line items, a proof image needs no recalculation, since only its own print mark
    // changes.
    source.SetChecked = [proof](int aRow, bool aPrint) { proof(aRow)->SetPrint(aPrint); };
    fProofs = new TkvCheckRowsModel(source, {tr("Print"), tr("File Name / Description")}, this);
    auto* add = new QPushButton(tr("Add Image"), page);
    add->setObjectName(QStringLiteral("AddImageButton"));
    auto* remove = new QPushButton(tr("Remove Image"), page);
    remove->setObjectName(QStringLiteral("RemoveImageButton"));
    ProofImagesGrid = Grid(page, "ProofImagesGrid", fProofs);
    auto* preview = new TkvEllipsisDelegate(ProofImagesGrid);
    // Column 1 is the file name. A click reported by this delegate opens the preview of that row,
    // while column 0 keeps the ordinary check box.
    ProofImagesGrid->setItemDelegateForColumn(1, preview);
    cbShowProofOverlay = OptionCheck(page, "cbShowProofOverlay", tr("Show proof overlay"), false);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(ProofImagesGrid, 1);
    layout->addWidget(cbShowProofOverlay);
    connect(add, &QPushButton::clicked, this, kvGuarded([this] { AddProofImage(); }));
    connect(remove, &QPushButton::clicked, this, kvGuarded([this] { RemoveProofImage(); }));
    connect(preview, &TkvEllipsisDelegate::Clicked, this,
            kvGuarded([this](const QModelIndex& aIndex) { ShowProofImage(aIndex.row()); }));
    return page;
}

// ---------------------------------------------------------------------------

TBaseReportDM* TFinDocReportForm::CreateReportDM()
{
    // The data module receives the same kind as the dialog, so it has to agree with the settings
    // class chosen in CreateSettings.
    auto* dm = new TFinDocReportDM(fKind, this);
    dm->Initialize(Document());
    return dm;
}

// The class chosen here decides which branches of ApplyUIToSettings run, because that method tests
// the type of the settings and not the kind.
TQLReportSettings* TFinDocReportForm::CreateSettings()
{
    switch (fKind) {
    case TFinDocReportDM::Estimate:
        return new TQLEstimateReportSettings;
    case TFinDocReportDM::Invoice:
        return new TQLInvoiceReportSettings;
    case TFinDocReportDM::PackingSlip:
        break;
    }
    return new TQLPackingSlipReportSettings;
}

// Lists the boxes kept in the registry, leaving out those that this kind of dialog did not create.
// The boxes for the cover page and for messages in the footer are absent on purpose, as their
// state belongs to the document.
QList<QCheckBox*> TFinDocReportForm::RememberedBoxes() const
{
    QList<QCheckBox*> boxes;
    for (QCheckBox* box : {cbAppendNumberToTitle, cbTodaysDate, cbSuppressIndividualItemPrices, cbShowProofOverlay,
                           cbIncludeSignatureLine, cbIncludeDeliveryTime, cbPrintTotals, cbDueDate})
        if (box)
            boxes << box;
    return boxes;
}

// Each dialog keeps its own values in the shared section, so that the
// estimate's choices do not become the invoice's.
QString TFinDocReportForm::RegistryValueName(const QCheckBox* aBox) const
{
    // The due date box of an invoice is stored as "Invoice.cbDueDate.Checked". Object names are
    // thus part of the stored format, and renaming a box loses its remembered state.
    const QString prefix = fKind == TFinDocReportDM::Estimate  ? QStringLiteral("Estimate")
                           : fKind == TFinDocReportDM::Invoice ? QStringLiteral("Invoice")
                                                               : QStringLiteral("PackingSlip");
    return prefix + QLatin1Char('.') + aBox->objectName() + QStringLiteral(".Checked");
}

void TFinDocReportForm::LoadOptions()
{
    TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr;
    if (!reg)
        return;
    // The present state is the fallback, so a box without a stored value keeps the default given
    // when it was built.
    for (QCheckBox* box : RememberedBoxes())
        box->setChecked(reg->ReadBool(kFinDocSection, RegistryValueName(box), box->isChecked()));
}

// Fills the dialog for the current document. The base defaults come first, then the remembered
// options, then the values held by the document, and the grids are reloaded last so that they show
// the document in its final mode.
void TFinDocReportForm::InitializeDefaults()
{
    TBaseReportForm::InitializeDefaults();
    TQLboFinDoc* doc = Document();
    if (fKind == TFinDocReportDM::PackingSlip)
        edTitle->setText(kvgSettings ? kvgSettings->GetSettingValue(kPackingSlipTitle, QStringLiteral("Packing Slip"))
                                     : QStringLiteral("Packing Slip"));
    else if (SystemSettings)
        edTitle->setText(fKind == TFinDocReportDM::Estimate ? SystemSettings->DefaultEstimateTitle()
                                                            : SystemSettings->DefaultJobTitle());
    if (CoverLetterFrame) {
        // Without a document the editor is emptied, so a letter from earlier use does not remain
        // in it.
        CoverLetterFrame->SetText(doc ? doc->CoverLetter() : QString());
        CoverLetterFrame->Initialize();
        BuildCoverLetterMenu();
    }
    LoadOptions();
    if (doc) {
        // These two boxes come from the document and not from the registry, so they differ from
        // one document to the next.
        cbMessagesInFooter->setChecked(doc->PrintCustomMessagesInFooter());
        if (cbPrintCoverPage)
            cbPrintCoverPage->setChecked(doc->PrintCoverLetter());
        // Records that the mode was switched, so that FormClose undoes only what was done here.
        fIgnoringNonPrinting = true;
        // Created before the mode is switched and released in FormClose after it is switched back,
        // so both changes fall within the guard's lifetime.
        fKeepChangedMarks = std::make_unique<TChangedMarkGuard>(doc);
        doc->SetIgnoreNonPrintingLineItemsWhenRecalculating(true);
    }
    ReloadGrids();
    PageControl->setCurrentIndex(0);
}

// Undoes the document changes made by InitializeDefaults. Clearing the flag and the guard makes a
// second call harmless, and a dialog opened without a document skips the switch.
void TFinDocReportForm::FormClose()
{
    TBaseReportForm::FormClose();
    if (fIgnoringNonPrinting && Document())
        Document()->SetIgnoreNonPrintingLineItemsWhenRecalculating(false);
    fIgnoringNonPrinting = false;
    // Must come after the mode has been restored, so that the guard still covers that change.
    fKeepChangedMarks.reset();
}

// Keeps the choices for the next time. The cover letter goes to the document, the boxes to the
// registry, and the title to a place that depends on the kind.
void TFinDocReportForm::StoreOptions()
{
    TQLboFinDoc* doc = Document();
    // Takes the editor's text once more, so the document has the latest letter even if no change
    // signal delivered it.
    if (doc && CoverLetterFrame)
        doc->SetCoverLetter(CoverLetterFrame->Text());
    if (TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr)
        for (QCheckBox* box : RememberedBoxes())
            reg->WriteBool(kFinDocSection, RegistryValueName(box), box->isChecked());
    // The packing slip title has its own setting, while the estimate and the invoice use system
    // settings. The invoice title is stored as the default job title, matching what
    // InitializeDefaults reads.
    if (fKind == TFinDocReportDM::PackingSlip) {
        if (kvgSettings)
            kvgSettings->UpdateSetting(kPackingSlipTitle, edTitle->text());
    } else if (SystemSettings) {
        if (fKind == TFinDocReportDM::Estimate)
            SystemSettings->SetDefaultEstimateTitle(edTitle->text());
        else
            SystemSettings->SetDefaultJobTitle(edTitle->text());
    }
    // The setters above change only the object in memory; this call stores it, and is skipped when
    // no database is open.
    if (SystemSettings && TBroker::Default())
        SystemSettings->StoreMe();
}

void TFinDocReportForm::ApplyUIToSettings()
{
    // Yields null if the settings are missing or of another family, and nothing is copied then.
    auto* s = dynamic_cast<TQLFinDocReportSettings*>(ReportSettings());
    if (!s)
        return;
    s->Title = edTitle->text();
    s->AppendNumberToTitle = cbAppendNumberToTitle->isChecked();
    s->PrintUsingTodaysDate = cbTodaysDate->isChecked();
    // The pointer is tested first because a packing slip does not have this box; a missing box
    // counts as off. The cover page and proof overlay below follow the same rule.
    s->SuppressIndividualItemPrices = cbSuppressIndividualItemPrices && cbSuppressIndividualItemPrices->isChecked();
    s->PrintCoverPage = cbPrintCoverPage && cbPrintCoverPage->isChecked();
    s->PrintProofOverlay = cbShowProofOverlay && cbShowProofOverlay->isChecked();
    s->ShopEmail = kvFinDocShopEmail(Document());
    // The boxes are used here without null tests because CreateSettings makes this class for
    // estimates only, and BuildPrintOptions creates these boxes for that kind.
    if (auto* e = dynamic_cast<TQLEstimateReportSettings*>(s)) {
        e->IncludeSignatureLine = cbIncludeSignatureLine->isChecked();
        e->IncludeDeliveryTime = cbIncludeDeliveryTime->isChecked();
        e->IncludeTotals = cbPrintTotals->isChecked();
        // The letter without its formatting becomes the e-mail text, whether or not the cover page
        // is printed.
        e->EmailBody = CoverLetterFrame->PlainText();
    }
    if (auto* i = dynamic_cast<TQLInvoiceReportSettings*>(s))
        i->PrintDueDate = cbDueDate->isChecked();
}

// Brings the grids and the message combo into line with the document. Pages that were not built
// have null models and grids, which are skipped.
void TFinDocReportForm::ReloadGrids()
{
    for (TkvCheckRowsModel* model : {fLines, fMessages, fProofs})
        if (model)
            model->Reload();
    // Fits the narrow check column to its content. The count test leaves out a grid whose only
    // column is the text, which should keep the full width.
    for (QTableView* grid : {LineItemsGrid, ProofImagesGrid})
        if (grid && grid->model()->columnCount() > 1)
            grid->resizeColumnToContents(0);
    if (cbCustomMessages)
        cbCustomMessages->Refill();
}

// ---------------------------------------------------------------------------
// Commands

void TFinDocReportForm::AddCustomMessage()
{
    TkvCachedList* list = ListNamed(QStringLiteral("CustomMessages"));
    if (!list || cbCustomMessages->Key().isEmpty() || !Document())
        return;
    // Holds the list member while it is copied; the pointer taken from it below must not be used
    // after this reference is gone.
    const TObjectRef<TQLboListMember> member = list->RetrieveListMemberByID(cbCustomMessages->Key());
    auto* stored = dynamic_cast<TQLboCustomMessage*>(member.Get());
    if (!stored)
        return;
    const auto message = NewObject<TQLboFinDocCustomMessage>("TQLboFinDocCustomMessage");
    // The document gets a message of its own, filled from the stored one, so the object from the
    // list is not itself attached to the document.
    message->CopyFrom(*stored);
    Document()->AddCustomMessage(message.Get());
    fMessages->Reload();
}

void TFinDocReportForm::RemoveCustomMessage()
{
    // The row is read before the question is asked, and it serves directly as the message index
    // because the grid shows the messages in document order.
    const int row = SelectedRow(CustomMessagesGrid);
    if (row < 0 || !Document())
        return;
    if (DialogService->MessageDlg(tr("Remove selected custom message from the list?"), mtConfirmation, mbOK | mbCancel)
        != mrOk)
        return;
    Document()->DeleteCustomMessage(row);
    fMessages->Reload();
}

// Checks the file, then adds it as a proof marked for printing. Expects a document to be present,
// which AddProofImage tests before calling; a rejected file raises EkvError and leaves the
// document unchanged.
void TFinDocReportForm::AddProofImageFile(const QString& aFileName)
{
    const QFileInfo info(aFileName);
    // A file of exactly the limit is refused too. A file that does not exist has size 0, passes
    // this test and is caught by the next one.
    if (info.size() >= kvMaxProofImageBytes)
        throw EkvError(tr("Proof images cannot exceed 2mb in size."));
    QImageReader reader(aFileName);
    // Checks whether the format can be read without decoding the whole picture, so it is a cheap
    // test before the image is loaded.
    if (!reader.canRead())
        throw EkvError(tr("The file \"%1\" is not a picture that can be read.").arg(info.fileName()));
    const auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
    proof->LoadImageFile(aFileName);
    proof->SetPrint(true);
    Document()->AddProofImage(proof.Get());
    fProofs->Reload();
}

void TFinDocReportForm::AddProofImage()
{
    const QString file = DialogService->OpenFileName(
        tr("Add Image"), QString(),
        tr("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;"
           "PNG Image File (*.png)"));
    // An empty name means that the user cancelled the file dialog.
    if (!file.isEmpty() && Document())
        AddProofImageFile(file);
}

void TFinDocReportForm::RemoveProofImage()
{
    const int row = SelectedRow(ProofImagesGrid);
    if (row < 0 || !Document())
        return;
    // Fetched before the question because the prompt shows the file name. The pointer should not
    // be used after the deletion below.
    TQLboProofImage* proof = Document()->GetProofImages(row);
    if (DialogService->MessageDlg(tr("Remove proof image %1 from the list?").arg(proof->FileName()), mtConfirmation,
                                  mbOK | mbCancel)
        != mrOk)
        return;
    Document()->DeleteProofImage(row);
    fProofs->Reload();
}

void TFinDocReportForm::ShowProofImage(int aRow)
{
    // The row comes from a click in the grid, so it is checked against the present count before it
    // is used as an index.
    if (!Document() || aRow < 0 || aRow >= Document()->ProofImageCount())
        return;
    TShowProofImageForm preview(this);
    preview.GoModal(Document()->GetProofImages(aRow));
}

// ---------------------------------------------------------------------------
// Saved cover letters

void TFinDocReportForm::BuildCoverLetterMenu()
{
    // Rebuilds the entries below the separator. The loop walks a copy of the action list, so
    // deleting an action, which also takes it out of the menu, does not disturb the indexes.
    const QList<QAction*> actions = fCoverLetterMenu->actions();
    for (int i = 2; i < actions.size(); ++i)
        delete actions[i];
    QStringList names;
    if (TkvCachedList* list = ListNamed(QStringLiteral("CoverLetters"))) {
        list->Refresh(false, 45);
        list->GetUniqueListNames(names, true, false);
        names.sort();
    }
    // The separator below "Save this cover letter..." stands above letters only.
    actions.at(1)->setVisible(!names.isEmpty());
    for (const QString& name : std::as_const(names)) {
        QAction* entry = kvAddNameEntry(fCoverLetterMenu, name);
        // The name is read from the entry when it is chosen and the letter is then looked up
        // again, so the menu does not keep any letter objects.
        connect(entry, &QAction::triggered, this, kvGuarded([this, entry] { ChooseSavedCoverLetter(kvEntryName(entry)); }));
    }
}

void TFinDocReportForm::ChooseSavedCoverLetter(const QString& aName)
{
    TkvCachedList* list = ListNamed(QStringLiteral("CoverLetters"));
    if (!list || !Document())
        return;
    // The letter may have been removed since the menu was built. The cast then gives null and the
    // command ends without changing anything.
    const TObjectRef<TQLboListMember> member = list->RetrieveListMemberByName(aName);
    auto* letter = dynamic_cast<TQLboCoverLetter*>(member.Get());
    if (!letter)
        return;
    // Asks only when there is visible text to lose. A letter that holds nothing but formatting or
    // blanks is replaced without a question.
    if (!kvRichTextToPlainText(Document()->CoverLetter()).trimmed().isEmpty()
        && DialogService->MessageDlg(tr("Replace cover letter with \"%1\"?").arg(aName), mtConfirmation, mbYes | mbNo)
               != mrYes)
        return;
    // Both copies are set here, because the editor's change handler ignores text that arrives
    // while the frame is updating.
    Document()->SetCoverLetter(letter->CoverLetterText());
    CoverLetterFrame->SetText(letter->CoverLetterText());
}

// Stores the editor's text under a name given by the user. A name already in the list is
// overwritten after a confirmation; a new name creates a new letter.
void TFinDocReportForm::SaveCoverLetter()
{
    TkvCachedList* list = ListNamed(QStringLiteral("CoverLetters"));
    if (!list || !Document())
        return;
    QString name;
    // Cancelling the prompt ends the command before anything is looked up or created.
    if (!DialogService->InputQuery(tr("Cover letter title"), tr("Please name your cover letter"), name))
        return;
    TObjectRef<TQLboListMember> member = list->RetrieveListMemberByName(name);
    if (member) {
        if (DialogService->MessageDlg(tr("Overwrite %1 with new text?").arg(name), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    } else {
        // Created under the cover letter class name but held as a plain list member, so that new
        // and existing letters share the code below.
        member = NewObject<TQLboListMember>("TQLboCoverLetter");
        member->SetUniqueListName(name);
    }
    auto* letter = dynamic_cast<TQLboCoverLetter*>(member.Get());
    letter->SetCoverLetterText(CoverLetterFrame->Text());
    letter->StoreMe();
    // Makes the new name appear at once. This is possible while the save action is still being
    // handled, because the rebuild does not delete the first two entries.
    BuildCoverLetterMenu();
}
