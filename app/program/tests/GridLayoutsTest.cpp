// Every grid that keeps the user's layout, in the window the program opens
// it in: its columns moved and widened, the window closed and opened again
// as the program opens it, every column comes back where it was left, at
// its width and shown or hidden as before, known by its field (two columns
// may share a caption). The rows are checked against the code: a grid that
// saves a layout and has no row here fails the test.
#include "ProgramWindowTest.h"

#include "NewObject.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvRegistry.h"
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
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>

#include <gtest/gtest.h>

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

std::vector<TLayoutRow> LayoutRows()
{
    return {
        {"acOpen", Command("acOpen"), {"FinDocView"}, {cOpenList}},
        {"acViewPurchaseOrders", Command("acViewPurchaseOrders"), {"FinDocView"}, {cOpenList}},
        {"acCustomerDashboard",
         Command("acCustomerDashboard"),
         {"CustGridDBTableView1", "FinDocView"},
         {QStringLiteral("kvuiBasicDashboardForm.cpp fMemberGrid"), cOpenList}},
        {"acVendorDashboard",
         Command("acVendorDashboard"),
         {"VendorView", "ItemsView", "FinDocView"},
         {QStringLiteral("kvuiBasicDashboardForm.cpp fMemberGrid"), QStringLiteral("loVendorDashboard.cpp ItemsView"),
          cOpenList}},
        {"acCustomers", Command("acCustomers"), {"DefaultListView"},
         {QStringLiteral("kvuiBrowseListsForm.cpp DefaultListView")}},
        {"TOpenEstimatesFollowUpForm::Show", [](TMainForm*) { TOpenEstimatesFollowUpForm::Show(); },
         {"grdOpenEstimates"}, {QStringLiteral("loOpenEstimatesFollowUpForm.cpp grdOpenEstimates")}},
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

// What a user does to a grid: the last column shown dragged to the front
// and every column shown widened, each by its own amount.
void Rearrange(QTableView* aGrid)
{
    QHeaderView* header = aGrid->horizontalHeader();
    int first = -1;
    for (int visual = 0; visual < header->count() && first < 0; ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            first = visual;
    const int last = LastShown(header);
    ASSERT_GE(last, 0) << "no column shown";
    header->moveSection(header->visualIndex(last), qMax(first, 0));
    int step = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && !Stretches(header, logical))
            header->resizeSection(logical, header->sectionSize(logical) + 23 + 7 * step++);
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
            QTableView* grid = Grid(window, name);
            ASSERT_NE(grid, nullptr);
            Rearrange(grid);
        }
        kvProcessEvents(); // the layouts are saved once the event loop runs
        for (const QString& name : row.Grids)
            left[name] = Columns(Grid(window, name));
        CloseChildren();
        ASSERT_TRUE(window.isNull()) << "the window is gone";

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

INSTANTIATE_BOTH_ENGINES(GridLayouts);
