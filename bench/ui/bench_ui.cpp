// A cached list of 50,000 customers in a view sorted by name and filtered
// to the active ones: what building the models (and a grid on them) costs,
// what one store elsewhere costs until its row shows its new name in its
// new place, and how soon a look-up combo over the list opens its pop-ups. The list comes from a memory table of the cached list's
// shape; no store may reset the view (the "resets" counter must stay 0).

#include "Quillui.h"
#include "kvCurrency.h"
#include "kvEvents.h"
#include "kvuiListModel.h"
#include "kvuiLookupCombo.h"
#include "kvuiSortFilterProxyModel.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QTableView>

#include <memory>

namespace {

constexpr int kCustomers = 50000;
const QString cCustomer = QStringLiteral("TQLboCustomer");

MemTable* gCustomers = nullptr;

QString Id(int i)
{
    return QStringLiteral("C%1").arg(i, 31, 10, QLatin1Char('0'));
}

// Names in no particular order, so that sorting has work to do.
QString Name(int i)
{
    return QStringLiteral("Customer %1").arg((i * 7919) % kCustomers, 6, 10, QLatin1Char('0'));
}

void Populate()
{
    gCustomers = new MemTable;
    for (const char* column : {"Class", "ID", "Active", "Category", "UniqueListName", "AcctLinkID", "ContactName",
                               "Phone1", "Balance"})
        gCustomers->AddColumn(QString::fromLatin1(column));
    for (int i = 0; i < kCustomers; ++i)
        gCustomers->AppendRow({cCustomer, Id(i), i % 10 != 0, QStringLiteral("Retail"), Name(i),
                               QStringLiteral("QB%1").arg(i), QStringLiteral("Contact %1").arg(i),
                               QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                               QVariant::fromValue(Currency::FromRaw(qint64(i) * 1250))});
}

// The list, its sorted and filtered proxy and, when asked, a grid on it.
struct TView
{
    explicit TView(const IkvListSource* aSource, bool aGrid)
        : Model(aSource)
    {
        Proxy.setSourceModel(&Model);
        Proxy.SetActiveOnly(true, Model.ColumnIndex(QStringLiteral("Active")));
        Proxy.sort(Model.ColumnIndex(QStringLiteral("UniqueListName")));
        if (aGrid) {
            Grid = std::make_unique<QTableView>();
            Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            Grid->resize(900, 600);
            Grid->setModel(&Proxy);
            Grid->show();
            QCoreApplication::processEvents();
        }
    }
    TkvListModel Model;
    TkvSortFilterProxyModel Proxy;
    std::unique_ptr<QTableView> Grid;
};

void BuildView(benchmark::State& state, bool aGrid)
{
    const TkvMemTableListSource source(gCustomers, cCustomer);
    for (auto _ : state) {
        auto view = std::make_unique<TView>(&source, aGrid);
        benchmark::DoNotOptimize(view->Proxy.rowCount());
        state.PauseTiming(); // taking the view down is not part of building it
        view.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kCustomers;
}

void BM_BuildSortedFilteredModels(benchmark::State& state)
{
    BuildView(state, false);
}
BENCHMARK(BM_BuildSortedFilteredModels)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BuildSortedFilteredGrid(benchmark::State& state)
{
    BuildView(state, true);
}
BENCHMARK(BM_BuildSortedFilteredGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

// One member renamed by a store elsewhere: the list's row changes and moves
// to its sorted place; with a grid, the grid then lays out and paints.
void StoreUpdatesOneRow(benchmark::State& state, bool aGrid)
{
    const TkvMemTableListSource source(gCustomers, cCustomer);
    TView view(&source, aGrid);
    int resets = 0;
    QObject::connect(&view.Proxy, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&view.Model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    if (aGrid)
        view.Grid->selectRow(100);
    const int nameColumn = gCustomers->ColumnIndex(QStringLiteral("UniqueListName"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int i = (n * 104729) % kCustomers;
        gCustomers->SetValue(i, nameColumn, QStringLiteral("Renamed %1").arg(++n, 6, 10, QLatin1Char('0')));
        state.ResumeTiming();
        kvEventDispatcher->SendEvent(QByteArray(), kvecObjectStored, QString(), 0, 2, cCustomer, Id(i));
        if (aGrid)
            QCoreApplication::processEvents();
    }
    state.counters["resets"] = resets;
}

void BM_StoreUpdatesOneRow(benchmark::State& state)
{
    StoreUpdatesOneRow(state, false);
}
BENCHMARK(BM_StoreUpdatesOneRow)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_StoreUpdatesOneRowAndRepaintsTheGrid(benchmark::State& state)
{
    StoreUpdatesOneRow(state, true);
}
BENCHMARK(BM_StoreUpdatesOneRowAndRepaintsTheGrid)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A look-up combo over the whole list, sorted by name: what the user waits
// for when the first pop-up opens (the combo is new each time, so nothing
// is measured or laid out beforehand), and for the names that contain a
// typed text to show in the completion pop-up.
struct TLookup
{
    explicit TLookup(const IkvListSource* aSource)
        : Model(aSource)
    {
        Proxy.setSourceModel(&Model);
        Proxy.sort(Model.ColumnIndex(QStringLiteral("UniqueListName")));
        Combo.SetList(&Proxy, Model.ColumnIndex(QStringLiteral("UniqueListName")), Model.ColumnIndex(QStringLiteral("ID")));
        Combo.show();
        QCoreApplication::processEvents();
    }
    TkvListModel Model;
    TkvSortFilterProxyModel Proxy;
    TkvLookupCombo Combo;
};

void BM_LookupComboFirstPopup(benchmark::State& state)
{
    const TkvMemTableListSource source(gCustomers, cCustomer);
    for (auto _ : state) {
        state.PauseTiming();
        auto lookup = std::make_unique<TLookup>(&source);
        state.ResumeTiming();
        lookup->Combo.showPopup();
        QCoreApplication::processEvents();
        state.PauseTiming();
        lookup->Combo.hidePopup();
        lookup.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kCustomers;
}
BENCHMARK(BM_LookupComboFirstPopup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LookupComboFirstCompletion(benchmark::State& state)
{
    const TkvMemTableListSource source(gCustomers, cCustomer);
    for (auto _ : state) {
        state.PauseTiming();
        auto lookup = std::make_unique<TLookup>(&source);
        state.ResumeTiming();
        QCompleter* names = lookup->Combo.completer();
        names->setCompletionPrefix(QStringLiteral("0421"));
        names->complete();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(names->completionCount());
        state.PauseTiming();
        names->popup()->hide();
        lookup.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LookupComboFirstCompletion)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TkvStartup startup{QuillUiLibrary};
    Populate();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete gCustomers;
    return 0;
}
