// The look-up of a host list sorted by category: the members in order of
// category and name in any letter case, the drop-down showing both columns
// under their headings, the choice kept across the re-sort and a refill.
// Filled, a look-up fitted to its members and the window around it make
// room for its longest member.
#include "kvListLookup.h"

#include "kvPlugin.h"

#include "kvuiLookupCombo.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

MemTable Members()
{
    MemTable table;
    for (const char* column : {"ID", "Active", "Category", "UniqueListName"})
        table.AddColumn(QLatin1String(column));
    const char* rows[][3] = {{"1", "vans", "Ford Windstar"},     {"2", "Coupes", "Honda Civic"},
                             {"3", "", "Plain"},                 {"4", "Coupes", "audi TT Coupe"},
                             {"5", "Buses", "MCI DL3 Tour Bus"}, {"6", "Vans", "Dodge Caravan"}};
    for (const auto& row : rows)
        table.AppendRow({QLatin1String(row[0]), true, QLatin1String(row[1]), QLatin1String(row[2])});
    return table;
}

QStringList Names(const TkvListLookup& aLookup)
{
    QStringList names;
    for (int r = 0; r < aLookup.Combo()->count(); ++r)
        names << aLookup.Combo()->itemText(r);
    return names;
}

TEST(ListLookup, SortedByCategoryListsCategoryThenNameWithBothColumnsShown)
{
    TkvListLookup lookup(QStringLiteral("Vehicles"));
    lookup.FillFrom(Members());
    lookup.SetKey(QStringLiteral("2"));
    // Unsorted: the list's own order in a plain list.
    EXPECT_EQ(Names(lookup).first(), QStringLiteral("Ford Windstar"));
    EXPECT_TRUE(qobject_cast<QListView*>(lookup.Combo()->view()));

    lookup.SortByCategory();
    const QStringList sorted = {QStringLiteral("Plain"),         QStringLiteral("MCI DL3 Tour Bus"),
                                QStringLiteral("audi TT Coupe"), QStringLiteral("Honda Civic"),
                                QStringLiteral("Dodge Caravan"), QStringLiteral("Ford Windstar")};
    EXPECT_EQ(Names(lookup), sorted);
    EXPECT_EQ(lookup.Key(), QStringLiteral("2"));
    EXPECT_EQ(lookup.Text(), QStringLiteral("Honda Civic"));

    auto* view = qobject_cast<QTreeView*>(lookup.Combo()->view());
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isHeaderHidden());
    const QAbstractItemModel* model = lookup.Combo()->model();
    QStringList shown;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int column = view->header()->logicalIndex(visual);
        if (!view->isColumnHidden(column))
            shown << model->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Name"), QStringLiteral("Category")}));

    // A refill (a member added) sorts again.
    MemTable more = Members();
    more.AppendRow({QStringLiteral("7"), true, QStringLiteral("Buses"), QStringLiteral("Champion Motor Coach")});
    lookup.FillFrom(more);
    EXPECT_EQ(Names(lookup).at(1), QStringLiteral("Champion Motor Coach"));
    EXPECT_EQ(lookup.Key(), QStringLiteral("2"));
}

// A plug-in window holding one look-up in a group box, sized as pricing
// windows size themselves when built and again when their look-ups are
// filled.
class TLookupWindow : public TkvVisualPlugin
{
public:
    TLookupWindow()
    {
        auto* group = new QWidget(this);
        (new QVBoxLayout(group))->addWidget(Lookup = new TkvListLookup(QStringLiteral("Media"), group));
        Lookup->FitToMembers();
        (new QVBoxLayout(this))->addWidget(group);
        FitDesignedClientSize(QSize(120, 40));
    }
    QString GetPluginID() override { return QStringLiteral("0123456789ABCDEF0123456789ABCDEF"); }
    using TkvVisualPlugin::RefitDesignedClientSize;
    TkvListLookup* Lookup;
};

TEST(ListLookup, FilledTheLookupAndItsWindowMakeRoomForTheLongestMember)
{
    TLookupWindow window;
    const int empty = window.DesiredClientWidth();
    MemTable media = Members();
    const QString longest = QStringLiteral("Prismatic EJ-ClassicVue EXT Perforated");
    media.AppendRow({QStringLiteral("8"), true, QString(), longest});
    window.Lookup->FillFrom(media);
    window.Lookup->SetKey(QStringLiteral("8"));
    const int text = window.Lookup->Combo()->fontMetrics().horizontalAdvance(longest);
    EXPECT_GT(window.Lookup->minimumWidth(), text + window.Lookup->EditButton()->sizeHint().width());

    window.RefitDesignedClientSize();
    EXPECT_GT(window.DesiredClientWidth(), empty);
    EXPECT_GE(window.minimumWidth(), window.DesiredClientWidth());
    window.resize(window.DesiredClientWidth(), window.DesiredClientHeight());
    window.show();
    // The box itself shows the whole name at the window's designed size
    // (its line edit keeps 2 pixels of frame each side).
    ASSERT_TRUE(window.Lookup->Combo()->lineEdit());
    EXPECT_GE(window.Lookup->Combo()->lineEdit()->width() - 4, text);
}

} // namespace
