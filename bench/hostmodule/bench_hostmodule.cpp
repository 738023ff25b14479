// What start-up pays for the plug-ins: the host module loading 20 plug-in
// libraries (resolving each controller, handing it the host, which registers
// a visual plug-in with two bitmaps), merging their models (five classes
// each, checked against the program's model) and creating their non-visual
// plug-ins. Every iteration loads fresh copies of the libraries, so the
// dynamic loader really maps them, into a fresh copy of the program's model.

#include "PersistentModel.h"
#include "QuillaryModel.h"
#include "Quillmods.h"
#include "kvplHydraHostDatamodule.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString PluginFolder = QStringLiteral(QUILLARY_BENCH_PLUGIN_DIR);

void BM_LoadTwentyPluginLibraries(benchmark::State& state)
{
    const QStringList libraries = TkvModuleManager::GetModuleFileNames(PluginFolder);
    if (libraries.size() != 20) {
        state.SkipWithError("the 20 benchmark libraries are not built");
        return;
    }
    QTemporaryDir root;
    int round = 0;
    qint64 classesAdded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = root.filePath(QString::number(++round));
        QDir().mkpath(folder);
        for (const QString& library : libraries)
            QFile::copy(library, folder + QLatin1Char('/') + QFileInfo(library).fileName());
        const std::unique_ptr<TPersistentModel> model = TPersistentModel::Live()->Clone();
        const int classesBefore = model->ClassCount();
        auto module = std::make_unique<THydraHostDatamodule>();
        module->SetPluginFolder(folder);
        module->SetModel(model.get());
        state.ResumeTiming();

        module->LoadModules();

        state.PauseTiming();
        if (module->ModuleManager()->Modules().size() != 20 || module->VisualPluginDescriptors().Count() != 20
            || module->PluginCount() != 20)
            state.SkipWithError("not every library loaded");
        classesAdded = model->ClassCount() - classesBefore;
        module.reset();
        state.ResumeTiming();
    }
    state.counters["libraries"] = 20;
    state.counters["classes_added"] = double(classesAdded);
}
// Each iteration maps 20 more libraries that stay loaded: a few rounds only.
BENCHMARK(BM_LoadTwentyPluginLibraries)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TkvStartup startup{QuillaryModelLibrary, QuillmodsLibrary};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
