// Opening a stored estimate of 500 lines (50 groups of 10) in the estimate
// editor, as the user does from a list: the estimate is read from the
// database inside the timing (nothing of it is live before), the editor is
// made, attached, shown and laid out, then closed. SQLite and PostgreSQL
// (a throwaway cluster on loopback, see BenchPostgres.h). Also the editor's
// Save of that estimate after one change.

#include "BenchRun.h"
#include "NewObject.h"
#include "QuillaryEdit.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiSpellCheckDialog.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kGroups = 50;
constexpr int kLinesPerGroup = 10;

TBenchDatabases* gDatabases = nullptr;

QString StoredBigEstimate()
{
    static int made = 0;
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Editor customer %1").arg(++made));
    customer->StoreMe();
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetCustomer(customer.Get());
    doc->SetAutoNumber(false);
    doc->SetNumber(QStringLiteral("%1").arg(5000 + made));
    {
        TQLboRecalculationBatch batch;
        for (int g = 0; g < kGroups; ++g) {
            auto group = NewObject<TQLboLineItem>("TQLboLineItem");
            group->SetIsGroupItem(true);
            for (int i = 0; i < kLinesPerGroup; ++i) {
                auto line = NewObject<TQLboLineItem>("TQLboLineItem");
                line->SetQuantityDiscount(nullptr);
                line->SetSalesTax(nullptr);
                line->SetDescription(QStringLiteral("Line %1").arg(g * kLinesPerGroup + i));
                line->SetNonDiscountedEachPrice(10 + i);
                line->SetEach(10 + i);
                line->SetQuantity(1 + i % 3);
                group->AddLineItem(line.Get());
            }
            doc->LineItem()->AddLineItem(group.Get());
        }
    }
    doc->RecalculateAll();
    doc->StoreMe();
    return doc->Id();
}

void BM_OpenEstimateInEditor(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    const QString id = StoredBigEstimate();
    kvgListRegistry->MarkAllListsForRefreshment();
    for (auto _ : state) {
        auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
        auto* doc = dynamic_cast<TQLboEstimate*>(object.Get());
        auto* editor = new TEditEstimateForm;
        editor->Created();
        editor->GoModeless(doc);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor->isVisible());
        state.PauseTiming();
        editor->hide();
        delete editor;
        object = {};
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The editor's Save after one quantity was typed: the whole 500-line
// estimate is stored again, to be compared with the documents' own store
// benchmark (BM_StoreAndRetrieveEstimate).
void BM_SaveEstimateInEditor(benchmark::State& state)
{
    if (!gDatabases->Use(state))
        return;
    const QString id = StoredBigEstimate();
    kvgListRegistry->MarkAllListsForRefreshment();
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
    auto* doc = dynamic_cast<TQLboEstimate*>(object.Get());
    auto* editor = new TEditEstimateForm;
    editor->Created();
    editor->GoModeless(doc);
    QCoreApplication::processEvents();
    TQLboLineItem* line = doc->LineItem()->GetLineItems(kGroups / 2)->GetLineItems(kLinesPerGroup / 2);
    double quantity = 2;
    for (auto _ : state) {
        state.PauseTiming();
        quantity = quantity == 2 ? 3 : 2;
        line->SetQuantity(quantity);
        state.ResumeTiming();
        if (!editor->SaveDocument())
            state.SkipWithError("the editor refused to save");
    }
    editor->hide();
    delete editor;
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(BM_SaveEstimateInEditor)->Apply(BenchBothEngines)->Iterations(10);
BENCHMARK(BM_OpenEstimateInEditor)->Apply(BenchBothEngines)->Iterations(10);

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryEditLibrary};
    // Numbers come from the document itself here.
    qlDBServices().PlaceholderNumber = [](const QString&) { return QStringLiteral("1"); };
    kvEventDispatcher->SendEvent(kvecLoggedIn);
    // The dictionary is read once per program run, not per editor.
    kvSpellChecker();

    run.RunOnDatabases(argc, argv, QStringLiteral("editor.db"), gDatabases);
    return 0;
}
