// What opening an editor costs a user: from the command to the window on
// screen with its look-ups filled. The customer editor on a local database
// of 50,000 customers (its look-ups read their lists), every list-member
// editor, and the flatbed plug-in's pricing window in the host's window,
// loaded from the program's plug-ins folder. Each editor is measured cold
// (its lists read again, as after another station's change) and warm.
#include "BenchRun.h"
#include "BenchSampleShop.h"
#include "BenchStation.h"
#include "Broker.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "QuillaryEdit.h"
#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicEditForm.h"
#include "kvuiDialogScript.h"
#include "kvuiEditFormFactory.h"
#include "kvuiPluginHostForm.h"
#include "loNotesFrame.h"
#include "qlboCustomer.h"
#include "qlboLineItem.h"
#include "qlboListMember.h"
#include "qlboUser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

constexpr int kCustomers = 50000;
TObjectRef<TQLboUser> gUser;

// Every list-member editor, with the list its member belongs to.
const struct
{
    const char* Class;
    const char* List;
} kMembers[] = {
    {"TQLboPartItem", "Hardware"},
    {"TQLboOneDimensionalItem", "Trims"},
    {"TQLboTwoDimensionalItem", "Substrates_AcctLink"},
    {"TQLboThreeDimensionalItem", "Blocks"},
    {"TQLboGarment", "Shirts"},
    {"TQLboLiquidItem", "Paints"},
    {"TQLboSalesperson", nullptr},
    {"TQLboSalesTax", nullptr},
    {"TQLboTerms", nullptr},
    {"TQLboUser", nullptr},
    {"TQLboLaborRate", nullptr},
    {"TQLboLaborItem", "LaborItems"},
    {"TQLboDiscount", nullptr},
    {"TQLboQuantityDiscount", nullptr},
    {"TQLboUpcharge", nullptr},
    {"TQLboCustomMessage", nullptr},
    {"TQLboCoverLetter", nullptr},
    {"TQLboMachine", "Machines"},
    {"TQLboJobStatusFlag", nullptr},
};
std::vector<TObjectRef<TQLboListMember>> gMembers;

// A few members in each list a customer's look-ups offer, and one stored
// member of every list-member editor's class.
void AddMembers()
{
    const std::pair<const char*, TkvListType> lists[] = {
        {"Hardware", ltPartItem},          {"Trims", ltOneDimensionalItem}, {"Substrates_AcctLink", ltTwoDimensionalItem},
        {"Blocks", ltThreeDimensionalItem}, {"Shirts", ltGarment},          {"Paints", ltLiquidItem},
        {"LaborItems", ltLaborItem},       {"Machines", ltMachine}};
    for (const auto& [list, type] : lists)
        if (!kvgListRegistry->FindList(QLatin1String(list)))
            kvgListRegistry->RegisterList(QLatin1String(list), QLatin1String(list), QLatin1String(list), type,
                                          QString(), {});
    for (const char* cls : {"TQLboSalesperson", "TQLboTerms", "TQLboSalesTax", "TQLboDiscount",
                            "TQLboCoverLetter", "TQLboCustomMessage", "TQLboLaborRate"})
        for (int i = 0; i < 20; ++i) {
            auto member = NewObject<TQLboListMember>(cls);
            member->SetUniqueListName(QStringLiteral("%1 %2").arg(QLatin1String(cls).mid(5)).arg(i));
            member->Store();
        }
    int n = 0;
    for (const auto& m : kMembers) {
        auto member = NewObject<TQLboListMember>(m.Class);
        if (m.List)
            member->SetListID(QLatin1String(m.List));
        member->SetUniqueListName(QStringLiteral("Bench member %1").arg(++n));
        try {
            member->Store();
        } catch (const EkvError&) {
            // One that needs more than a name to be stored opens new.
        }
        gMembers.push_back(member);
    }
}

// Opens the object's editor and waits until it is on screen and settled;
// the editor is closed and freed outside the timing.
double OpenEditor(TQLboObject* aObject)
{
    auto* factory = static_cast<TEditFormFactory*>(EditFormFactory.Get());
    QElapsedTimer clock;
    clock.start();
    TBasicEditForm* editor = factory->CreateEditForm(aObject);
    editor->GoModeless(aObject);
    QCoreApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    editor->hide();
    QCoreApplication::processEvents();
    delete editor;
    return seconds;
}

void Run(benchmark::State& state, TQLboObject* aObject, bool aCold)
{
    for (auto _ : state) {
        if (aCold)
            kvgListRegistry->MarkAllListsForRefreshment();
        state.SetIterationTime(OpenEditor(aObject));
    }
}

void BM_OpenCustomerEditor(benchmark::State& state)
{
    const TObjectRef<TPersistentObject> customer =
        TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), SampleId(QLatin1Char('C'), 4711));
    if (!customer) {
        state.SkipWithError("no customer");
        return;
    }
    Run(state, static_cast<TQLboObject*>(customer.Get()), state.range(0) != 0);
    state.SetLabel(state.range(0) ? "cold" : "warm");
}
BENCHMARK(BM_OpenCustomerEditor)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenListMemberEditor(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    Run(state, gMembers.at(index).Get(), state.range(1) != 0);
    state.SetLabel(std::string(kMembers[index].Class) + (state.range(1) ? " cold" : " warm"));
}
BENCHMARK(BM_OpenListMemberEditor)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kMembers)) - 1, 1), {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The pricing plug-ins whose windows are timed.
const char* const kPricingPlugins[] = {"PlatenjetPlugin", "AutofoilPlugin", "GritcarvePlugin"};

// A closed pricing window frees itself later, which the program's event
// loop does once the command is over. Here no event loop runs around the
// openings, so Qt would free it inside whatever loop runs next, even a
// prompt's under the next window; it is freed before the next opening.
void FreeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the quick-quote command to the pricing window on screen.
void BM_OpenPricingWindow(benchmark::State& state)
{
    const QString plugin = QLatin1String(kPricingPlugins[state.range(0)]);
    state.SetLabel(plugin.toStdString());
    if (!HydraHostDatamodule->GetDescriptor(plugin)) {
        state.SkipWithError("the plug-in is not built");
        return;
    }
    // Each plug-in's first use is over, so a prompt here is a fault of the
    // set-up: it is answered Cancel, not left on screen for nobody.
    TkvDialogScript noPrompts;
    for (auto _ : state) {
        double seconds = 0;
        QElapsedTimer clock;
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || !window->isVisible())
                return;
            seconds = double(clock.nsecsElapsed()) / 1e9;
            timer->stop();
            timer->deleteLater();
            QMetaObject::invokeMethod(window->findChild<QObject*>(QStringLiteral("btnCancel")), "click");
        });
        timer->start();
        clock.start();
        (new TPricingPluginHostForm)->GoNew(plugin, QString(), QString());
        state.SetIterationTime(seconds);
        FreeClosedWindows();
    }
    if (!noPrompts.Prompts().isEmpty())
        state.SkipWithError("a prompt came while the window opened");
}
BENCHMARK(BM_OpenPricingWindow)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opens a new line's pricing window and cancels it once it is shown.
void OpenAndCancelPricingWindow(const QString& aPlugin)
{
    if (!HydraHostDatamodule->GetDescriptor(aPlugin))
        return;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QMetaObject::invokeMethod(window->findChild<QObject*>(QStringLiteral("btnCancel")), "click");
    });
    timer->start();
    (new TPricingPluginHostForm)->GoNew(aPlugin, QString(), QString());
    FreeClosedWindows();
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillaryEditLibrary};
    HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PLUGIN_DIR));
    HydraHostDatamodule->LoadModules();
    TBenchStation station(run);
    BuildCoreModel();
    station.DB()->Connect(station.Shop(), true);
    gUser = TQLboUser::CreateDefaultAdmin();
    gUser->Store();
    TContactNotesFrame::SetUserSource([] { return gUser.Get(); });
    AddSampleCustomers(station.DB()->Broker(), kCustomers);
    AddMembers();
    // Each plug-in's first use (its sample data, its settings question) is
    // over before anything is timed.
    {
        for (const char* name : kPricingPlugins) {
            const QString plugin = QLatin1String(name);
            if (!HydraHostDatamodule->GetDescriptor(plugin))
                continue;
            TkvDialogScript script;
            script.Expect(QString(), mrOk);
            script.Expect(QString(), TkvPromptAnswer{mrNo, {}, {}, true});
            OpenAndCancelPricingWindow(plugin);
        }
    }

    TBenchRun::Run(argc, argv);

    gMembers.clear();
    TContactNotesFrame::SetUserSource({});
    gUser = nullptr;
    station.Close();
    return 0;
}
