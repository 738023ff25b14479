/*
 * Builds windows filled with sample data, shows them one at a time, grabs them into numbered PNG
 * files and collects the layout problems found on the way. RenderAll runs the steps in a fixed
 * order; a step builds and fills its window and hands it to Save, which picks the file name, takes
 * the picture and runs the checks. A window that belongs in the main window's workspace can be
 * judged only once that workspace is measured, so Save queues its smallest size and
 * CheckChildWindows works through the queue at the end. The steps share the list of files, the
 * list of problems and that queue. The classes in the first anonymous namespace are made-up
 * windows, assembled from the program's own bases, list models and bindings.
 */
#include "GalleryWindows.h"

#include "GalleryCheck.h"
#include "GallerySample.h"

#include "Attribute.h"
#include "Notepad.h"
#include "QuillaryEdit.h"
#include "ShadeLine.h"
#include "kvHelpContextIDs.h"
#include "kvLists.h"
#include "kvProgress.h"
#include "kvUtils.h"
#include "kvuiBasicWizard.h"
#include "kvuiLoginDlg.h"
#include "kvuiNewDatabaseForm.h"
#include "kvuiSelectMultiUserServerDlg.h"
#include "louiForceNewSessionDlg.h"
#include "kvuiServerAccessDlg.h"
#include "qlboUser.h"
#include "kvuiDM_Assets.h"
#include "kvuiDisplayFormats.h"
#include "kvuiListModel.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "kvuiPartsTableModel.h"
#include "kvuiSortFilterProxyModel.h"
#include "loDateRangePickerFrame.h"
#include "louiMessageDlg.h"
#include "qlboListMember.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The gallery's own sample texts, translated like the program's, so that
// a pseudo-translation lengthens them too.
QString Tx(const char* aText)
{
    // The lookup happens at run time in the context "Gallery", so texts kept in arrays can be
    // passed too. A text without a translation in that context comes back unchanged.
    return QCoreApplication::translate("Gallery", aText);
}

// A wizard of three steps, as the program's wizards look.
class TSampleWizard : public TBasicWizard
{
    Q_OBJECT
public:
    TSampleWizard()
    {
        setWindowTitle(Tx("Welcome to Quillary"));
        SetHelpContext(kvHelpContextIDs::HC_GENERAL);
        // Word wrap lets a longer translation grow downwards instead of widening the wizard, and
        // the stretch below the label keeps the text at the top of the page.
        const auto page = [this](const QString& aCaption, const QString& aText) {
            auto* widget = new QWidget;
            auto* label = new QLabel(aText, widget);
            label->setWordWrap(true);
            auto* layout = new QVBoxLayout(widget);
            layout->addWidget(label);
            layout->addStretch();
            AddPage(widget, aCaption);
        };
        page(Tx("Welcome"), Tx("This wizard sets up your shop in a few steps."));
        page(Tx("Your Shop"), Tx("Enter your shop's name and address as they should print on estimates and invoices."));
        page(Tx("Finished"), Tx("Your shop is ready."));
    }
};

// A list member's editor, as the list editors look: a page of properties,
// "Active", the last change and OK, Cancel and Help.
class TSampleEditor : public TBasicDialog
{
    Q_OBJECT
public:
    // The member is read here just for the title and the date of its last change. The caller adds
    // its rows to Form first and then passes the member to Binding.SetSubject itself.
    TSampleEditor(TQLboListMember* aMember, const QString& aPageCaption)
    {
        setWindowTitle(aMember->UniqueListName());
        SetHelpContext(kvHelpContextIDs::HC_TERMS);
        auto* pages = new QTabWidget(MainPanel());
        pages->setObjectName(QStringLiteral("BasePageControl"));
        // Page starts without a parent; addTab hands it to the tab widget, which then owns it and
        // the controls the callers put on it.
        Page = new QWidget;
        Form = new QFormLayout(Page);
        pages->addTab(Page, aPageCaption);
        auto* active = new QCheckBox(tr("Active"), MainPanel());
        active->setObjectName(QStringLiteral("cbActive"));
        auto* lastEdited = new QLabel(Tx("Last Edited:\n%1")
                                          .arg(kvFormatDate(aMember->ModifiedDateTime().date())),
                                      MainPanel());
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(active);
        buttons->addWidget(lastEdited);
        buttons->addStretch();
        for (const char* text : {"OK", "Cancel", "Help"})
            buttons->addWidget(new QPushButton(Tx(text), MainPanel()));
        auto* layout = new QVBoxLayout(MainPanel());
        layout->addWidget(pages);
        layout->addLayout(buttons);
        // The check box posts at once, while the lines from AddLine post on apply, so one editor
        // has both modes in use.
        Binding.Bind(active, QStringLiteral("Active"), TkvPostMode::AtOnce);
    }
    // Adds a captioned line and binds it to the property aPath. The colon is appended here, so
    // pass "Name" and not "Name:"; rows added straight to Form bring their own colon. aFormat is
    // for values that need a display format, such as the discount's percentage.
    QLineEdit* AddLine(const QString& aCaption, const QString& aPath, const QString& aFormat = QString())
    {
        auto* edit = new QLineEdit(Page);
        Form->addRow(aCaption + QLatin1Char(':'), edit);
        Binding.Bind(edit, aPath, TkvPostMode::OnApply, aFormat);
        return edit;
    }
    void AddDescription()
    {
        auto* memo = new QPlainTextEdit(Page);
        memo->setMaximumHeight(70);
        Form->addRow(Tx("Description:"), memo);
        // The empty caption puts the note in the field column, right under the memo it explains.
        Form->addRow(QString(), new QLabel(Tx("This description is what prints on reports."), Page));
        Binding.Bind(memo, QStringLiteral("Description"));
    }
    // Page and Form are open to the callers because some rows, such as the terms type or the grid
    // of taxes, need controls that AddLine doesn't make.
    QWidget* Page;
    QFormLayout* Form;
    // As a member it is destroyed before the base class deletes the child controls it was bound
    // to.
    TkvObjectBinding Binding;
};

// A list in a grid: name, category and the active mark.
class TSampleListWindow : public TBasicChildForm
{
    Q_OBJECT
public:
    // The rows travel from the cached list through Source, Model and Proxy to the grid. The list
    // is kept as a plain pointer, so it must outlive the window.
    TSampleListWindow(TkvCachedList* aList, const QString& aFilter = QString())
        : Source(aList)
        , Model(&Source)
    {
        setWindowTitle(aList->DisplayNamePlural());
        SetHelpContext(aList->HelpContext());
        Proxy.setSourceModel(&Model);
        Model.SetColumnCaption(QStringLiteral("UniqueListName"), QStringLiteral("Name"));
        Proxy.sort(Model.ColumnIndex(QStringLiteral("UniqueListName")));
        auto* filter = new QLineEdit(aFilter, MainPanel());
        filter->setPlaceholderText(Tx("Find"));
        filter->setAccessibleName(QStringLiteral("Find"));
        // The column list narrows the filter to the name, so a filter such as "net" isn't compared
        // with categories or descriptions.
        Proxy.SetFilterText(aFilter, {Model.ColumnIndex(QStringLiteral("UniqueListName"))});
        auto* grid = new QTableView(MainPanel());
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setModel(&Proxy);
        // Turning sorting on sorts at once by whatever column the header indicates; the next call
        // then settles it on the name, ascending, and sets the header's arrow to match.
        grid->setSortingEnabled(true);
        grid->sortByColumn(Model.ColumnIndex(QStringLiteral("UniqueListName")), Qt::AscendingOrder);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Columns are hidden, not removed, so the indexes found in Model stay usable on the grid.
        // That relies on Proxy keeping the columns in the model's order.
        for (int c = 0; c < Model.columnCount(); ++c) {
            const QString name = Model.Table().ColumnName(c);
            grid->setColumnHidden(c, name != QLatin1String("UniqueListName") && name != QLatin1String("Category")
                                         && name != QLatin1String("Active"));
        }
        const int name = Model.ColumnIndex(QStringLiteral("UniqueListName"));
        // moveSection takes visual positions, hence the visualIndex call, while
        // setSectionResizeMode takes the logical index. If the name is column 2 in the model, it
        // is shown first after the move but is still column 2 for the next line.
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(name), 0);
        grid->horizontalHeader()->setSectionResizeMode(name, QHeaderView::Stretch);
        grid->selectRow(0);
        // setModel gives the view a new selection model, so it has to be fetched after that call;
        // one taken earlier would not be the one the grid uses.
        UpdateStateOn(grid->selectionModel());
        auto* layout = new QVBoxLayout(MainPanel());
        layout->addWidget(filter);
        layout->addWidget(grid);
    }
    // The order of these three matters. Model is constructed with the address of Source, and
    // destruction runs backwards: Proxy goes before the Model it reads, and Model before its
    // Source.
    TCachedListSource Source;
    TkvListModel Model;
    TkvSortFilterProxyModel Proxy;
};

} // namespace

// The sample is held by reference and must outlive this object. The folder is only named here;
// QDir doesn't create it.
TGalleryWindows::TGalleryWindows(const TGallerySample& aSample, const QString& aFolder)
    : fSample(aSample)
    , fFolder(aFolder)
{
}

// The order of the steps decides the file names, because Save numbers the files as they come. A
// step inserted in the middle shifts the numbers of the files after it.
QStringList TGalleryWindows::RenderAll()
{
    // Save takes the next number from the size of this list, so clearing it starts the numbering
    // at 01 again.
    fWritten.clear();
    {
        // The editing services run for the first windows; each window of
        // plug-ins below starts them afresh (a plug-in host loads its
        // libraries once) and stops them again, so the windows between
        // those open without them, as they always have.
        TkvStartup editing{QuillaryEditLibrary};
        MessageDialogs();
        ProgressWindow();
        Wizard();
        DateRangePicker();
        ListWindows();
        TermsEditor();
        DiscountEditor();
        SalesTaxGroup();
        Notepads();
        LiveSpelling();
        ShadeLines();
        ClassGlyphs();
        ShellWindows();
        ReportWindows();
        GeneralReportWindows();
        DatabaseLifeWindows();
        HelpWindow();
    }
    PricingWindows();
    FundamodWindows();
    LedgerbridgeWindows();
    Editors();
    BrowseWindows();
    OpenListWindows();
    CheckoutWindows();
    DocumentEditors();
    LineItemWindows();
    TimerAndMergeWindows();
    PurchaseOrderWindows();
    FollowUpWindows();
    ContactImportWindows();
    FirstGenImportWindows();
    // Last: it logs in and out of the sample database and leaves it closed.
    MainWindows();
    // Has to follow MainWindows, which measures the workspace, and the other steps, whose calls to
    // Save fill the queue.
    CheckChildWindows();
    return fWritten;
}

namespace {

// The windows the main window opens inside its workspace (the document
// editors, the dashboards, the lists and the other windows it opens
// modeless); dialogs open on the screen.
bool OpensInWorkspace(const QWidget* aWindow)
{
    // inherits compares class names along the whole chain of base classes, so an editor derived
    // from TBasicEditDocumentForm matches as well. The names are plain strings: after renaming one
    // of these classes the entry simply stops matching, and its windows drop out of the workspace
    // check without an error.
    for (const char* kind : {"TBasicEditDocumentForm", "TBasicDashboardForm", "TBasicBrowseListForm",
                             "TNewFinDocOpenListForm", "TPurchaseOrderOpenListForm", "TSearchForm",
                             "TOpenEstimatesFollowUpForm", "TManageAllTemplatesForm", "TJobTimerForm"})
        if (aWindow->inherits(kind))
            return true;
    return false;
}

} // namespace

void TGalleryWindows::CheckChildWindows()
{
    // Without a screen there is nothing to fit into, and Save queues no window either.
    if (!fScreen.isValid())
        return;
    // A default QSize is (-1, -1) and counts as empty. Reporting it as a problem keeps a run in
    // which the workspace check couldn't be made from looking like one that passed it.
    if (fWorkspace.isEmpty()) {
        fProblems << QStringLiteral("The main window's workspace was not measured");
        return;
    }
    for (const TChildWindow& child : std::as_const(fChildWindows))
        if (const QString problem = kvGalleryOversizeChild(child.Window, child.Least, fSubWindowFrame, fWorkspace);
            !problem.isEmpty())
            fProblems << QStringLiteral("%1: %2").arg(child.File, problem);
}

void TGalleryWindows::Settle(QWidget* aWindow, int aAtLeastMs)
{
    // The timers are looked up afresh on each call, so one created during the set-up is noticed
    // too. Repeating timers are left out: they stay active and would hold the loop until the
    // ten-second limit.
    const auto pending = [aWindow] {
        const QList<QTimer*> timers = aWindow->findChildren<QTimer*>();
        return std::any_of(timers.cbegin(), timers.cend(),
                           [](const QTimer* aTimer) { return aTimer->isSingleShot() && aTimer->isActive(); });
    };
    QElapsedTimer settling;
    settling.start();
    // With aAtLeastMs at 300 the loop runs for 300 ms whatever the timers do, then goes on only
    // while a one-shot timer is active and less than 10000 ms have passed in total. processEvents
    // returns as soon as no events are left, so the condition is polled often; the 50 ms limit
    // keeps a flood of events from delaying it.
    while (settling.elapsed() < aAtLeastMs || (pending() && settling.elapsed() < 10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace {

// The window in a frame as a window manager draws one: the style's title
// bar (the caption and the buttons the window asks for) above it, thin
// borders around it. The offscreen screen has no window manager to draw it.
QPixmap Framed(QWidget* aWindow)
{
    // The grabbed pixmap is measured in device pixels; its ratio is carried over to the framed
    // picture so that both have the same sharpness.
    const QPixmap client = aWindow->grab();
    const qreal ratio = client.devicePixelRatio();
    QStyleOptionTitleBar bar;
    // initFrom copies the window's state, rectangle and palette into the option, so it has to come
    // before the lines that override some of them.
    bar.initFrom(aWindow);
    bar.text = aWindow->windowTitle();
    bar.icon = aWindow->windowIcon();
    bar.titleBarFlags = aWindow->windowFlags();
    // The bar is drawn as that of the active window, whether or not the window has the focus at
    // this moment.
    bar.titleBarState = int(aWindow->windowState()) | QStyle::State_Active;
    bar.state |= QStyle::State_Active;
    bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarSysMenu | QStyle::SC_TitleBarMinButton
                    | QStyle::SC_TitleBarMaxButton | QStyle::SC_TitleBarCloseButton;
    QStyle* style = aWindow->style();
    const int border = 4;
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, aWindow);
    // The frame adds a border on the left, right and bottom, and the title bar on top. A 400 x 300
    // window with a title height of 24 gives 408 x 328; at a ratio of 2 the pixmap has 816 x 656
    // device pixels, and the painter still works in the logical 408 x 328.
    const QSize size = aWindow->size() + QSize(2 * border, title + border);
    QPixmap framed(size * ratio);
    framed.setDevicePixelRatio(ratio);
    framed.fill(aWindow->palette().color(QPalette::Window));
    QPainter painter(&framed);
    // Replaces the rectangle initFrom took from the window: the bar spans the full width, borders
    // included. It can be set only now because its height comes from the style.
    bar.rect = QRect(0, 0, size.width(), title);
    style->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, aWindow);
    painter.drawPixmap(QPoint(border, title), client);
    painter.setPen(aWindow->palette().color(QPalette::Dark));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk by one; otherwise the right and bottom edges would fall outside the
    // pixmap.
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    return framed;
}

} // namespace

// The window is still the caller's afterwards: it is hidden, not closed, so the caller may show
// it, change it and save it again, as Wizard does.
void TGalleryWindows::Save(const QString& aName, QWidget* aWindow, bool aFramed)
{
    aWindow->show();
    // Lets the pending layout and paint events run, so that the picture and the checks below see
    // the geometry the window settles on.
    QCoreApplication::processEvents();
    // The number is padded to two digits: the first file is "01-message-backup-reminder.png", and
    // the hundredth would start with "100-".
    const QString file = fFolder.filePath(QStringLiteral("%1-%2.png").arg(fWritten.size() + 1, 2, 10, QLatin1Char('0')).arg(aName));
    (aFramed ? Framed(aWindow) : aWindow->grab()).save(file);
    QStringList problems = kvGalleryLayoutProblems(aWindow) + kvGalleryCutTextProblems(aWindow);
    if (fScreen.isValid())
        if (const QString oversize = kvGalleryOversize(aWindow, fScreen); !oversize.isEmpty())
            problems << oversize;
    // Only values are queued, not the window, because a step's window is usually a local that is
    // gone by the time of the check. The least size takes the larger figure in each direction: a
    // hint of 600 x 400 and a minimum of 500 x 450 give 600 x 450.
    if (fScreen.isValid() && OpensInWorkspace(aWindow))
        fChildWindows << TChildWindow{QFileInfo(file).fileName(), QString::fromLatin1(aWindow->metaObject()->className()),
                                      aWindow->minimumSizeHint().expandedTo(aWindow->minimumSize())};
    for (const QString& problem : std::as_const(problems))
        fProblems << QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), problem);
    // The file joins the list last, since the list's size was the base of its number.
    aWindow->hide();
    fWritten << file;
}

void TGalleryWindows::MessageDialogs()
{
    // The texts stay plain literals in this table and are translated in the loop, just before use.
    const struct
    {
        const char* Name;
        const char* Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char* Key;
    } messages[] = {
        {"message-backup-reminder",
         "[Back up your data?]It has been 9 days since the last backup of this database.||Would you like to back it "
         "up now?",
         mtConfirmation, mbYes | mbNo, "DB_BACKUP_NOTICE"},
        {"message-copy-archived", "When copying an archived estimate, the copy will have today's date.", mtInformation,
         mbOK, ""},
        {"message-error", "[Cannot save Terms]Name is required.|Each item must be unique.", mtError, mbOK | mbCancel, ""},
        {"message-warning", "The link you have selected will launch a website in your internet browser.  Proceed?",
         mtWarning, mbOK | mbCancel, ""},
    };
    for (const auto& m : messages) {
        // A new dialog for each message, so no text, icon or button carries over from the one
        // before.
        TDontShowThisMessageAgainDlg dialog;
        dialog.Prepare(Tx(m.Text), m.Type, m.Buttons, 0, QString::fromLatin1(m.Key));
        Save(QString::fromLatin1(m.Name), &dialog);
    }
}

void TGalleryWindows::ProgressWindow()
{
    // ProgressDialog isn't created here but shared, so what is set on it outlasts this method.
    ProgressDialog->Reset(Tx("Backing up the database..."));
    ProgressDialog->UpdateProgress(Tx("Copying Customers..."), 45);
    Save(QStringLiteral("progress"), ProgressDialog);
    // A long report on its way to a file, with Cancel.
    ProgressDialog->SetCancellable(true);
    ProgressDialog->Reset(Tx("Writing page 2,778 of 5,556"));
    // Half of the bar, in step with the text: page 2,778 of 5,556.
    ProgressDialog->UpdateProgress(QString(), 50);
    Save(QStringLiteral("progress-cancel"), ProgressDialog);
    // Takes Cancel away again, so that the next user of the shared dialog finds it as it was for
    // the first picture.
    ProgressDialog->SetCancellable(false);
}

void TGalleryWindows::Wizard()
{
    TSampleWizard wizard;
    wizard.show();
    wizard.Next();
    Save(QStringLiteral("mockup-wizard-step"), &wizard);
    // Save has hidden the wizard, so it is shown again before moving on. The first Next led from
    // "Welcome" to "Your Shop", this one leads to "Finished".
    wizard.show();
    wizard.Next();
    Save(QStringLiteral("mockup-wizard-finish"), &wizard);
}

void TGalleryWindows::DateRangePicker()
{
    TBasicDialog dialog;
    dialog.setWindowTitle(Tx("Transactions By Date Report"));
    auto* frame = new TDateRangePickerFrame(dialog.MainPanel());
    // A fixed clock keeps the picture the same whatever day it is rendered. It is set before the
    // range, because the current quarter depends on it: 15 May 2024 lies in the quarter from April
    // to June.
    frame->SetClock([] { return QDateTime(QDate(2024, 5, 15), QTime(10, 30)); });
    frame->SetRange(drCurrentQuarter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const char* text : {"Preview", "Print", "Close"})
        buttons->addWidget(new QPushButton(Tx(text), dialog.MainPanel()));
    auto* layout = new QVBoxLayout(dialog.MainPanel());
    layout->addWidget(frame);
    layout->addStretch();
    layout->addLayout(buttons);
    Save(QStringLiteral("mockup-date-range-picker"), &dialog);
}

void TGalleryWindows::ListWindows()
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Quillary"));
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1000, 640);
    // The area is a static setting of the child forms, so it must be in place before a form goes
    // modeless.
    TBasicChildForm::SetMainMdiArea(area);
    main.show();
    auto* taxes = kvNewForm<TSampleListWindow>(fSample.List(QStringLiteral("SalesTaxes")));
    taxes->GoModeless(poDefaultPosOnly, true);
    // Once the form is modeless its parent is the sub-window in the area; the geometry is set
    // there because it includes the sub-window's frame.
    taxes->parentWidget()->setGeometry(10, 10, 460, 300);
    auto* terms = kvNewForm<TSampleListWindow>(fSample.List(QStringLiteral("Terms")), QStringLiteral("net"));
    terms->GoModeless(poDefaultPosOnly, true);
    // The first window covers 10 to 470 across and 10 to 310 down, so this one at (300, 200)
    // overlaps it by 170 x 110 and the picture shows windows stacked in the workspace.
    terms->parentWidget()->setGeometry(300, 200, 460, 300);
    Save(QStringLiteral("mockup-lists-in-main-window"), &main);
    area->closeAllSubWindows();
    // The area dies with the local main window, so the static pointer is cleared before it would
    // dangle.
    TBasicChildForm::SetMainMdiArea(nullptr);
    // Closed forms may be waiting for a deferred delete, which processEvents doesn't necessarily
    // carry out. Sending those events here finishes the deletion while the main window still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TGalleryWindows::TermsEditor()
{
    // Held in a local declared before the editor, so the member outlives the editor and the
    // binding that works on it. The name must be one the sample database is filled with.
    auto member = fSample.List(QStringLiteral("Terms"))->RetrieveListMemberByName(QStringLiteral("Net 30"));
    TSampleEditor editor(member.Get(), Tx("Terms Properties"));
    editor.AddLine(Tx("Name"), QStringLiteral("UniqueListName"));
    editor.AddLine(Tx("Category"), QStringLiteral("Category"));
    auto* type = new QComboBox(editor.Page);
    type->addItems({Tx("Estimate Terms"), Tx("Invoice Terms")});
    type->setAccessibleName(QStringLiteral("Terms Type"));
    editor.Form->addRow(Tx("Terms Type:"), type);
    editor.Binding.Bind(type, QStringLiteral("TermsType"));
    editor.AddDescription();
    // One call serves all the controls bound above; it comes after the last Bind, as in the other
    // editors here.
    editor.Binding.SetSubject(member.Get());
    Save(QStringLiteral("mockup-terms-editor"), &editor);
}

void TGalleryWindows::DiscountEditor()
{
    auto member = fSample.List(QStringLiteral("Discounts"))->RetrieveListMemberByName(QStringLiteral("Non-profit"));
    TSampleEditor editor(member.Get(), Tx("Discount Properties"));
    editor.AddLine(Tx("Name"), QStringLiteral("UniqueListName"));
    editor.AddLine(Tx("Percentage"), QStringLiteral("Percentage"), QString::fromLatin1(kvPercentDisplayFormat));
    editor.AddDescription();
    editor.Binding.SetSubject(member.Get());
    editor.Binding.SetReadOnly(true);
    // The constructor has set the title to the member's name, so this gives "Non-profit - Read
    // Only".
    editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" - Read Only"));
    Save(QStringLiteral("mockup-discount-editor-read-only"), &editor);
}

// Shows the taxes twice: the lookup offers the whole cached list through a sorted model, while the
// grid holds just the taxes that belong to this group.
void TGalleryWindows::SalesTaxGroup()
{
    auto group = fSample.List(QStringLiteral("SalesTaxes"))->RetrieveListMemberByName(QStringLiteral("State + County"));
    TSampleEditor editor(group.Get(), Tx("Sales Tax Properties"));
    editor.AddLine(Tx("Name"), QStringLiteral("UniqueListName"));
    TCachedListSource taxesSource(fSample.List(QStringLiteral("SalesTaxes")));
    TkvListModel taxes(&taxesSource);
    TkvSortFilterProxyModel sorted;
    sorted.setSourceModel(&taxes);
    sorted.sort(taxes.ColumnIndex(QStringLiteral("UniqueListName")));
    auto* add = new TkvLookupCombo(editor.Page);
    add->setAccessibleName(QStringLiteral("Add a tax"));
    // The first column is the one shown, the second the key. SetKey therefore needs an ID, which
    // the next line looks up from the tax's name.
    add->SetList(&sorted, taxes.ColumnIndex(QStringLiteral("UniqueListName")), taxes.ColumnIndex(QStringLiteral("ID")));
    add->SetKey(fSample.List(QStringLiteral("SalesTaxes"))->ListMemberIDForName(QStringLiteral("City Tax")));
    editor.Form->addRow(Tx("Add a tax:"), add);
    TkvPartsTableModel members;
    // Each entry starts with the property, its caption and its display format; of the three
    // columns only the rate is formatted.
    members.SetColumns({{QStringLiteral("UniqueListName"), QStringLiteral("Tax"), QString(), false},
                        {QStringLiteral("Percentage"), QStringLiteral("Rate"), QString::fromLatin1(kvPercentDisplayFormat), false},
                        {QStringLiteral("Description"), QStringLiteral("Description"), QString(), false}});
    // The rows come from the group's own "SalesTaxes" property and not from the cached list of the
    // same name used above.
    members.SetContainer(group.Get(), QStringLiteral("SalesTaxes"));
    auto* grid = new QTableView(editor.Page);
    grid->setAccessibleName(QStringLiteral("Taxes in the group"));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    members.AttachView(grid);
    editor.Form->addRow(Tx("Taxes in the group:"), grid);
    editor.AddDescription();
    editor.Binding.SetSubject(group.Get());
    editor.resize(520, 420);
    Save(QStringLiteral("mockup-sales-tax-group-editor"), &editor);
}

void TGalleryWindows::Notepads()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Notepads"));
    auto* layout = new QGridLayout(&window);
    const struct
    {
        TPadStyle Style;
        const char* Caption;
    } pads[] = {{psYellowPad, "Estimate"}, {psQuadrille, "Quadrille"}, {psFlat, "Flat"}, {psPurchaseOrder, "Purchase Order"}};
    // The count must match the table above. Two pads go in a row: "Quadrille" (1) lands in row 0,
    // column 1, and "Purchase Order" (3) in row 1, column 1.
    for (int i = 0; i < 4; ++i) {
        auto* pad = new TNotepad(&window);
        pad->SetPadStyle(pads[i].Style);
        pad->SetShowPad(true);
        pad->SetFloatBorderX(8);
        pad->SetFloatBorderY(8);
        pad->setMinimumSize(280, 200);
        // The caption is a child of the pad outside any layout, so it has to be sized and placed
        // by hand.
        auto* caption = new QLabel(Tx(pads[i].Caption), pad);
        caption->adjustSize();
        caption->move(pads[i].Style == psYellowPad ? 75 : 20, 20);
        layout->addWidget(pad, i / 2, i % 2);
    }
    Save(QStringLiteral("mockup-notepads"), &window);
}

void TGalleryWindows::ShadeLines()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Shade lines"));
    auto* layout = new QGridLayout(&window);
    // Indexed by the direction's value, so the names must stay in the order of TDirection. The
    // loop below also uses that value as the grid row; a direction added to the range needs a name
    // here.
    const char* names[] = {"Up", "Down", "Left", "Right", "HorzIn", "HorzOut", "VertIn", "VertOut"};
    for (int d = bdUp; d <= bdVertOut; ++d) {
        auto* line = new TShadeLine(&window);
        line->SetAlign(alNone);
        line->SetDirection(TDirection(d));
        line->SetStartColor(QColor(40, 80, 160));
        line->SetEndColor(QColor(235, 240, 250));
        line->setFixedSize(260, 24);
        layout->addWidget(new QLabel(QString::fromLatin1(names[d]), &window), d, 0);
        layout->addWidget(line, d, 1);
    }
    Save(QStringLiteral("mockup-shade-lines"), &window);
}

void TGalleryWindows::ClassGlyphs()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Class glyphs"));
    auto* layout = new QGridLayout(&window);
    const char* classes[] = {"TQLboEstimate", "TQLboCustomer", "TQLboSalesperson", "TQLboLaborRate",
                             "TQLboItem",     "TQLboSalesTax", "TQLboVendor",      "TQLboUser",
                             "TQLboPartItem", "TQLboDimensionalItem", "TQLboJob"};
    // Counts the glyphs, not the grid rows. Four go in a row, each taking two columns for picture
    // and name: number 5, "TQLboSalesTax", lands in row 1, columns 2 and 3.
    int row = 0;
    for (const char* name : classes) {
        QPixmap glyph;
        DM_Assets->GetGlyphForClass(QString::fromLatin1(name), glyph);
        auto* image = new QLabel(&window);
        // Scaled to a square without regard to the proportions, so that glyphs of different sizes
        // line up in the grid.
        image->setPixmap(glyph.scaled(32, 32));
        layout->addWidget(image, row / 4, (row % 4) * 2);
        layout->addWidget(new QLabel(QString::fromLatin1(name), &window), row / 4, (row % 4) * 2 + 1);
        ++row;
    }
    Save(QStringLiteral("mockup-class-glyphs"), &window);
}

#include "GalleryWindows.moc"

// Saves the login, session, server and new-database windows. Each is a separate local filled with
// fixed values before Save shows it.
void TGalleryWindows::ShellWindows()
{
    TLoginDialogQL login;
    Save(QStringLiteral("login"), &login);

    // The reference is held in a local declared before the dialog, so the user object is still
    // there for as long as the dialog exists.
    TObjectRef<TQLboUser> user = TQLboUser::CreateDefaultAdmin();
    TForceNewSessionDlg force;
    force.SetUser(user.Get());
    Save(QStringLiteral("force-new-session"), &force);

    TSelectMultiUserServerDlg servers;
    // A fixed answer takes the place of a search, so the list in the picture doesn't depend on the
    // network the gallery runs in. The argument isn't needed for that and stays unnamed.
    servers.SetDiscovery([](int) {
        return QStringList{QStringLiteral("QuillaryServer2011@192.168.1.20"),
                           QStringLiteral("QuillaryServer2011-Back@192.168.1.31")};
    });
    Save(QStringLiteral("select-server"), &servers);

    TNewDatabaseForm newDatabase;
    Save(QStringLiteral("new-database"), &newDatabase);

    TServerAccessDlg access;
    // The message runs over several sentences, which puts the dialog's wrapping and Save's check
    // for cut text to work.
    access.Setup(QStringLiteral("192.168.1.20"),
                 QStringLiteral("The server at 192.168.1.20 presents another certificate than the one this station "
                                "trusts (SHA-256 3F:0A:...).  If its administrator gave the server a new "
                                "certificate, enter the two lines that quillary-server --print-secret prints now; "
                                "otherwise another machine may be answering in the server's place: cancel and ask "
                                "the administrator."),
                 QByteArrayLiteral("shop-secret-1234567890"), QString());
    Save(QStringLiteral("server-access"), &access);
}
