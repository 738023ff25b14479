// A 500-line estimate in memory (50 lines of its own and 45 groups of ten
// lines) shown in a line-items frame, as the estimate editor shows it, and
// a group's lines in a second frame, as the group editor shows them. What
// the user waits for when a quantity is typed into a grid: the line, the
// group above it, the root line and the document recalculated, and both
// grids painted again with the new figures.

#include "NewObject.h"
#include "QuillaryModel.h"
#include "Quillui.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <memory>

namespace {

constexpr int kTopLines = 50;
constexpr int kGroups = 45;
constexpr int kGroupLines = 10;

TObjectRef<TQLboLineItem> Line(int i)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetDescription(QStringLiteral("Line %1\n24 x 36 in coroplast").arg(i));
    line->SetPluginName(QStringLiteral("PlatenjetPlugin"));
    line->SetNonDiscountedEachPrice(10 + i % 7);
    line->SetEach(10 + i % 7);
    line->SetQuantity(1 + i % 5);
    return line;
}

struct TDocument
{
    TDocument()
    {
        Estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        TQLboLineItem* root = Estimate->LineItem();
        int n = 0;
        for (int g = 0; g < kGroups; ++g) {
            auto group = NewObject<TQLboLineItem>("TQLboLineItem");
            group->SetQuantityDiscount(nullptr);
            group->SetIsGroupItem(true);
            group->SetDescription(QStringLiteral("Group %1").arg(g));
            for (int i = 0; i < kGroupLines; ++i)
                group->AddLineItem(Line(n++).Get());
            root->AddLineItem(group.Get());
        }
        for (int i = 0; i < kTopLines; ++i)
            root->AddLineItem(Line(n++).Get());
        root->RecalculateTree();
        Estimate->Recalculate();
        DocumentFrame = std::make_unique<TLineItemsFrame>();
        DocumentFrame->resize(800, 600);
        DocumentFrame->SetLineItem(root);
        DocumentFrame->show();
        Group = root->GetLineItems(kGroups / 2);
        GroupFrame = std::make_unique<TLineItemsFrame>();
        GroupFrame->resize(800, 400);
        GroupFrame->SetLineItem(Group);
        GroupFrame->show();
        QCoreApplication::processEvents();
    }

    TObjectRef<TQLboEstimate> Estimate;
    TQLboLineItem* Group = nullptr;
    std::unique_ptr<TLineItemsFrame> DocumentFrame;
    std::unique_ptr<TLineItemsFrame> GroupFrame;
};

// Paints what the user sees now.
void Show(TLineItemsFrame* aFrame)
{
    aFrame->Grid()->viewport()->repaint();
}

// A line of the estimate itself.
void BM_TypeQuantityOfADocumentLine(benchmark::State& aState)
{
    TDocument doc;
    TLineItemsModel* model = doc.DocumentFrame->Model();
    const int row = kGroups + kTopLines / 2;
    const QModelIndex cell = model->index(row, TLineItemsModel::QuantityColumn);
    int quantity = 2;
    for (auto _ : aState) {
        quantity = quantity == 2 ? 3 : 2;
        if (!model->setData(cell, QString::number(quantity)))
            aState.SkipWithError("the quantity was refused");
        Show(doc.DocumentFrame.get());
    }
    benchmark::DoNotOptimize(doc.Estimate->Total());
}
BENCHMARK(BM_TypeQuantityOfADocumentLine)->Unit(benchmark::kMillisecond);

// A line inside a group, typed in the group's grid: the group's row in the
// estimate's grid is shown again too.
void BM_TypeQuantityOfALineInAGroup(benchmark::State& aState)
{
    TDocument doc;
    TLineItemsModel* model = doc.GroupFrame->Model();
    const QModelIndex cell = model->index(kGroupLines / 2, TLineItemsModel::QuantityColumn);
    const int groupRow = doc.DocumentFrame->Model()->RowOf(doc.Group);
    int quantity = 2;
    for (auto _ : aState) {
        quantity = quantity == 2 ? 3 : 2;
        if (!model->setData(cell, QString::number(quantity)))
            aState.SkipWithError("the quantity was refused");
        doc.DocumentFrame->Model()->RefreshRow(groupRow);
        Show(doc.GroupFrame.get());
        Show(doc.DocumentFrame.get());
    }
    benchmark::DoNotOptimize(doc.Estimate->Total());
}
BENCHMARK(BM_TypeQuantityOfALineInAGroup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TkvStartup startup{QuillUiLibrary, QuillaryModelLibrary};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    return 0;
}
