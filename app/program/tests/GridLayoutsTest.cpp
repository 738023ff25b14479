// Every grid that keeps the user's layout, in the window the program opens
// it in: a column dragged by its header, columns widened by their edges and
// hidden and shown through the header's menu, as a user does it with the
// mouse; then the window closed, the settings read again from their files
// and the window opened as the program opens it: every column comes back
// where it was left, at its width and shown or hidden as before, known by
// its field (two columns may share a caption). The header's menu offers no
// key. The rows are checked against the code: a grid that saves a layout
// and has no row here fails the test.
#include "ProgramWindowTest.h"

#include "NewObject.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvuiFormConventions.h"
#include "kvuiGridLayoutState.h"
#include "kvuiMainForm.h"
#include "kvuiMemTableModel.h"
#include "loOpenEstimatesFollowUpForm.h"
#include "qlboCustomer.h"
#include "qlboVendor.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

struct TLayoutRow
{
    // What opens the window: a main window command, or the window's own
    // way where the program has no command for it.
    const char* Window;
    std::function<void(TMainForm*)> Open;
    // The window's grids that keep a layout, by object name.
    QStringList Grids;
    // The places in the code that make them keep it ("file grid").
    QStringList Callers;
    // The columns (fields) each grid's header menu must not offer.
    std::map<QString, QStringList> NotOffered = {};
    // The grids that offer one column only, so no menu.
    QStringList NoMenu = {};
};

std::function<void(TMainForm*)> Command(const char* aName)
{
    return [name = QString::fromLatin1(aName)](TMainForm* aForm) {
        QAction* command = aForm->Command(name);
        ASSERT_NE(command, nullptr) << name.toStdString();
        command->trigger();
    };
}

const QString cOpenList = QStringLiteral("kvuiNewOpenListFrame.cpp FinDocView");

// The open lists offer neither the key nor Archived, which their archive
// filter shows; estimates and jobs not the number's text either.
const QStringList cDocumentsNotOffered = {"Id", "Archived", "Number"};
const QStringList cOrdersNotOffered = {"Id", "Archived"};
// A list's key, its class, and Active, which "Show Inactive" shows.
const QStringList cMembersNotOffered = {"ID", "Class", "Active"};

std::vector<TLayoutRow> LayoutRows()
{
    return {
        {"acOpen", Command("acOpen"), {"FinDocView"}, {cOpenList}, {{"FinDocView", cDocumentsNotOffered}}},
        {"acViewPurchaseOrders",
         Command("acViewPurchaseOrders"),
         {"FinDocView"},
         {cOpenList},
         {{"FinDocView", cOrdersNotOffered}}},
        {"acCustomerDashboard",
         Command("acCustomerDashboard"),
         {"CustGridDBTableView1", "FinDocView"},
         {QStringLiteral("kvuiBasicDashboardForm.cpp fMemberGrid"), cOpenList},
         {{"CustGridDBTableView1", cMembersNotOffered}, {"FinDocView", cDocumentsNotOffered}},
         {"CustGridDBTableView1"}},
        {"acVendorDashboard",
         Command("acVendorDashboard"),
         {"VendorView", "ItemsView", "FinDocView"},
         {QStringLiteral("kvuiBasicDashboardForm.cpp fMemberGrid"), QStringLiteral("loVendorDashboard.cpp ItemsView"),
          cOpenList},
         {{"VendorView", cMembersNotOffered},
          {"ItemsView", {"ID", "ListID", "Class"}},
          {"FinDocView", cOrdersNotOffered}},
         {"VendorView"}},
        {"acCustomers",
         Command("acCustomers"),
         {"DefaultListView"},
         {QStringLiteral("kvuiBrowseListsForm.cpp DefaultListView")},
         {{"DefaultListView", cMembersNotOffered}}},
        {"TOpenEstimatesFollowUpForm::Show",
         [](TMainForm*) { TOpenEstimatesFollowUpForm::Show(); },
         {"grdOpenEstimates"},
         {QStringLiteral("loOpenEstimatesFollowUpForm.cpp grdOpenEstimates")},
         {{"grdOpenEstimates", {"Id", "Class"}}}},
    };
}

// The places in the program's code that have a grid keep its layout
// ("file grid"): every call of the layout keeper outside its own unit and
// the tests.
QSet<QString> LayoutCallers()
{
    static const QRegularExpression call(
        QStringLiteral(R"(TkvGridLayoutState::(?:Follow|Save|Restore)\(\s*([A-Za-z_]\w*))"));
    QSet<QString> callers;
    for (const char* folder : {"app", "libs", "plugins", "tools"}) {
        QDirIterator files(QStringLiteral(QUILLARY_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("kvuiGridLayoutState.")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();)
                callers << QFileInfo(path).fileName() + QLatin1Char(' ') + m.next().captured(1);
        }
    }
    return callers;
}

// A column as the user left it.
struct TColumn
{
    int Visual = -1;
    int Width = -1; // -1: the section stretches to the grid's width
    bool Hidden = false;
    bool operator==(const TColumn&) const = default;
};

std::ostream& operator<<(std::ostream& aOut, const TColumn& aColumn)
{
    return aOut << "at " << aColumn.Visual << ", " << aColumn.Width << " px" << (aColumn.Hidden ? ", hidden" : "");
}

int LastShown(const QHeaderView* aHeader)
{
    for (int visual = aHeader->count() - 1; visual >= 0; --visual)
        if (!aHeader->isSectionHidden(aHeader->logicalIndex(visual)))
            return aHeader->logicalIndex(visual);
    return -1;
}

bool Stretches(const QHeaderView* aHeader, int aLogical)
{
    return aHeader->sectionResizeMode(aLogical) == QHeaderView::Stretch ||
           (aHeader->stretchLastSection() && aLogical == LastShown(aHeader));
}

// Every column of the grid by its field.
std::map<QString, TColumn> Columns(const QTableView* aGrid)
{
    const QHeaderView* header = aGrid->horizontalHeader();
    std::map<QString, TColumn> columns;
    for (int logical = 0; logical < header->count(); ++logical) {
        const QString field =
            aGrid->model()->headerData(logical, Qt::Horizontal, TkvMemTableModel::FieldNameRole).toString();
        EXPECT_FALSE(field.isEmpty()) << "column " << logical << " names no field";
        EXPECT_EQ(columns.count(field), 0u) << field.toStdString() << " twice";
        columns[field] = {header->visualIndex(logical),
                          Stretches(header, logical) || header->isSectionHidden(logical) ? -1
                                                                                         : header->sectionSize(logical),
                          header->isSectionHidden(logical)};
    }
    return columns;
}

// The tab pages that hold aWidget brought to the front, as a user clicks
// their tabs.
void ShowPageOf(QWidget* aWidget)
{
    for (QWidget* page = aWidget; page; page = page->parentWidget())
        for (QWidget* up = page->parentWidget(); up; up = up->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(up); tabs && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
                break;
            }
    kvProcessEvents();
}

int FirstShown(const QHeaderView* aHeader)
{
    for (int visual = 0; visual < aHeader->count(); ++visual)
        if (!aHeader->isSectionHidden(aHeader->logicalIndex(visual)))
            return aHeader->logicalIndex(visual);
    return -1;
}

// The section ends inside the header's visible part, where the mouse
// reaches it.
bool InSight(const QHeaderView* aHeader, int aLogical)
{
    return aHeader->sectionViewportPosition(aLogical) >= 0 &&
           aHeader->sectionViewportPosition(aLogical) + aHeader->sectionSize(aLogical) <= aHeader->viewport()->width();
}

// The fields of the header menu's entries, and which of them are checked
// and can be clicked.
struct TMenuEntry
{
    QString Field;
    QString Text;
    bool Checked = false;
    bool Enabled = false;
};

int ColumnOfField(const QTableView* aGrid, const QString& aField)
{
    for (int logical = 0; logical < aGrid->model()->columnCount(); ++logical)
        if (aGrid->model()->headerData(logical, Qt::Horizontal, TkvMemTableModel::FieldNameRole).toString() == aField)
            return logical;
    return -1;
}

std::vector<TMenuEntry> MenuEntries(const QMenu* aMenu)
{
    std::vector<TMenuEntry> entries;
    for (const QAction* action : aMenu->actions())
        if (!action->isSeparator())
            entries.push_back({action->data().toString(), action->text(), action->isChecked(), action->isEnabled()});
    return entries;
}

// What a user does to a grid, with the mouse: the last column in sight
// dragged by its header to the front, every column shown widened at its
// edge, each by its own amount, then through the header's menu one column
// hidden and one hidden column shown. The menu names each column as its
// header shows it (a picture column as its header's hint says), never by a
// field of its own; a grid that offers one column has none (aMenu false).
void Rearrange(QTableView* aGrid, const QStringList& aNotOffered, bool aMenu = true)
{
    QHeaderView* header = aGrid->horizontalHeader();
    const int first = FirstShown(header);
    ASSERT_GE(first, 0) << "no column shown";
    int last = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && InSight(header, logical))
            last = logical;
    }
    if (last != first) {
        kvDragHeaderSection(header, last, first);
        ASSERT_EQ(FirstShown(header), last) << "the dragged column went to the front";
    }
    int step = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || Stretches(header, logical) || !InSight(header, logical) ||
            header->sectionResizeMode(logical) != QHeaderView::Interactive)
            continue;
        const int was = header->sectionSize(logical);
        const int by = 23 + 7 * step++;
        kvDragHeaderEdge(header, logical, by);
        EXPECT_EQ(header->sectionSize(logical), was + by) << "column " << logical << " widened at its edge";
    }

    QMenu* menu = kvOpenHeaderMenu(header, first);
    if (!aMenu) {
        EXPECT_EQ(menu, nullptr) << "a menu of one greyed entry";
        return;
    }
    ASSERT_NE(menu, nullptr) << "the header has a menu";
    std::vector<TMenuEntry> entries = MenuEntries(menu);
    menu->hide();
    ASSERT_FALSE(entries.empty());
    for (const TMenuEntry& entry : entries) {
        EXPECT_FALSE(aNotOffered.contains(entry.Field)) << entry.Field.toStdString() << " offered";
        const int logical = ColumnOfField(aGrid, entry.Field);
        const QAbstractItemModel* model = aGrid->model();
        QString shown = model->headerData(logical, Qt::Horizontal).toString();
        if (shown.isEmpty())
            shown = model->headerData(logical, Qt::Horizontal, Qt::ToolTipRole).toString();
        EXPECT_EQ(entry.Text.toStdString(), kvMenuText(shown).toStdString()) << entry.Field.toStdString();
    }
    // One shown column hidden (when another is in sight), one hidden shown.
    const auto hide = std::find_if(entries.cbegin(), entries.cend(),
                                   [](const TMenuEntry& e) { return e.Checked && e.Enabled; });
    const auto show = std::find_if(entries.cbegin(), entries.cend(), [](const TMenuEntry& e) { return !e.Checked; });
    for (const auto& entry : {hide, show}) {
        if (entry == entries.cend())
            continue;
        menu = kvOpenHeaderMenu(header, FirstShown(header));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(kvClickMenuEntry(menu, entry->Text));
        const auto column = Columns(aGrid);
        ASSERT_EQ(column.count(entry->Field), 1u);
        EXPECT_EQ(column.at(entry->Field).Hidden, entry->Checked) << entry->Field.toStdString() << " hidden or shown";
    }
}

class GridLayouts : public ProgramWindowTest
{
protected:
    QWidget* OpenWindow(const TLayoutRow& aRow)
    {
        aRow.Open(fForm.get());
        kvProcessEvents();
        return ActiveChild();
    }
    QTableView* Grid(QWidget* aWindow, const QString& aName)
    {
        const QList<QTableView*> grids = aWindow->findChildren<QTableView*>(aName);
        EXPECT_EQ(grids.size(), 1) << aName.toStdString();
        return grids.value(0);
    }
};

} // namespace

// The rows hold every grid of the code that keeps a layout.
TEST(GridLayoutRows, EveryGridThatKeepsALayoutHasARow)
{
    QSet<QString> covered;
    for (const TLayoutRow& row : LayoutRows())
        for (const QString& caller : row.Callers)
            covered << caller;
    const QSet<QString> callers = LayoutCallers();
    ASSERT_FALSE(callers.isEmpty());
    QStringList missing = (callers - covered).values();
    QStringList stale = (covered - callers).values();
    missing.sort();
    stale.sort();
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "") << "grids that keep a layout and have no row";
    EXPECT_EQ(stale.join(QStringLiteral(", ")).toStdString(), "") << "rows of callers the code no longer has";
}

TEST_P(GridLayouts, EveryGridComesBackAsTheUserLeftIt)
{
    RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(QStringLiteral("Harborview Signs"));
    customer->StoreMe();
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetListID(QStringLiteral("Vendors"));
    vendor->SetUniqueListName(QStringLiteral("Coastal Vinyl"));
    vendor->StoreMe();
    for (const char* list : {"Customers", "Vendors"})
        kvgListRegistry->FindList(QString::fromLatin1(list))->Refresh(true);

    for (const TLayoutRow& row : LayoutRows()) {
        SCOPED_TRACE(row.Window);
        std::map<QString, std::map<QString, TColumn>> left;
        QPointer<QWidget> window = OpenWindow(row);
        ASSERT_NE(window, nullptr);
        for (const QString& name : row.Grids) {
            SCOPED_TRACE(name.toStdString());
            QTableView* grid = Grid(window, name);
            ASSERT_NE(grid, nullptr);
            // A grid on a page of its own is arranged where the user sees it.
            ShowPageOf(grid);
            Rearrange(grid, row.NotOffered.count(name) ? row.NotOffered.at(name) : QStringList(),
                      !row.NoMenu.contains(name));
            if (HasFatalFailure())
                return;
        }
        kvProcessEvents(); // the layouts are saved once the event loop runs
        for (const QString& name : row.Grids)
            left[name] = Columns(Grid(window, name));
        CloseChildren();
        ASSERT_TRUE(window.isNull()) << "the window is gone";
        // As the next start of the program: the settings read from their files.
        kvRegistryFinalize();
        kvRegistryInitialize();

        QWidget* again = OpenWindow(row);
        ASSERT_NE(again, nullptr);
        for (const QString& name : row.Grids) {
            SCOPED_TRACE(name.toStdString());
            QTableView* grid = Grid(again, name);
            ASSERT_NE(grid, nullptr);
            const std::map<QString, TColumn> now = Columns(grid);
            for (const auto& [field, column] : left.at(name)) {
                ASSERT_EQ(now.count(field), 1u) << field.toStdString();
                EXPECT_EQ(now.at(field), column) << field.toStdString();
            }
        }
        CloseChildren();
    }
}

// Each window keeps its own columns: "Customer", hidden in the customer
// dashboard's documents where it repeats the customer chosen, stays in the
// Estimates And Jobs window, also after a restart. Both windows start from
// the one layout they kept before, as an earlier version saved it, so
// nobody's layout is lost.
TEST_P(GridLayouts, AColumnHiddenInTheDashboardStaysInTheOpenList)
{
    const auto restart = [] {
        kvRegistryFinalize();
        kvRegistryInitialize();
    };
    RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
    RegGate->RegCU()->WriteString(QStringLiteral("Form States\\FinDocOpenListFrameState"),
                                  QStringLiteral("FinDocViewColumns"), QStringLiteral("Salesperson|5|0"));
    restart();
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(QStringLiteral("Harborview Signs"));
    customer->StoreMe();
    kvgListRegistry->FindList(QStringLiteral("Customers"))->Refresh(true);
    const std::vector<TLayoutRow> rows = LayoutRows();
    const auto row = [&rows](const char* aWindow) {
        return *std::find_if(rows.cbegin(), rows.cend(),
                             [aWindow](const TLayoutRow& r) { return QLatin1String(r.Window) == aWindow; });
    };
    // Which of the two columns the window's list of documents hides.
    const auto hidden = [&](const char* aWindow) {
        QWidget* window = OpenWindow(row(aWindow));
        QTableView* grid = window ? Grid(window, QStringLiteral("FinDocView")) : nullptr;
        if (!grid)
            return std::pair{false, false};
        const std::map<QString, TColumn> columns = Columns(grid);
        return std::pair{columns.at(QStringLiteral("Customer")).Hidden, columns.at(QStringLiteral("Salesperson")).Hidden};
    };

    QWidget* dashboard = OpenWindow(row("acCustomerDashboard"));
    ASSERT_NE(dashboard, nullptr);
    QTableView* grid = Grid(dashboard, QStringLiteral("FinDocView"));
    ASSERT_NE(grid, nullptr);
    ShowPageOf(grid);
    QHeaderView* header = grid->horizontalHeader();
    ASSERT_TRUE(Columns(grid).at(QStringLiteral("Salesperson")).Hidden) << "the layout saved before";
    QMenu* menu = kvOpenHeaderMenu(header, FirstShown(header));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(kvClickMenuEntry(menu, QStringLiteral("Customer")));
    ASSERT_TRUE(Columns(grid).at(QStringLiteral("Customer")).Hidden);
    kvProcessEvents(); // saved once the event loop runs
    CloseChildren();
    restart();

    EXPECT_EQ(hidden("acOpen"), std::pair(false, true)) << "Customer shown, Salesperson hidden as before";
    CloseChildren();
    restart();
    EXPECT_EQ(hidden("acCustomerDashboard"), std::pair(true, true));
    CloseChildren();
}

INSTANTIATE_BOTH_ENGINES(GridLayouts);
