/*
 * Checks the total of a line's hard numbers against its price and, when they differ, sends each
 * direct child through its pricing plug-in. The second function drives the loop, the progress
 * window and the cursor; the first handles a single line. Without the host data module or the
 * module manager no line is re-priced, whereas the progress window is optional.
 */
#include "kvHardNumbersRepricing.h"

#include "kvModuleManager.h"
#include "kvProgress.h"
#include "kvUtils.h"
#include "kvplHydraHostDatamodule.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>

bool kvRecalculateLineItemThroughPlugin(TQLboLineItem* aLineItem)
{
    if (!aLineItem || !HydraHostDatamodule || !PluginModuleManager)
        return false;
    const TkvVisualPluginDescriptor* descriptor = HydraHostDatamodule->GetDescriptor(aLineItem->PluginName());
    if (!descriptor)
        return false;
    TkvIntfPtr<IHYPlugin> instance = PluginModuleManager->CreateInstance(descriptor->PluginName());
    // Releases the instance on every way out, also when it turns out not to be a pricing plug-in
    // or when pricing throws.
    const auto release = qScopeGuard([&] { PluginModuleManager->ReleaseInstance(instance); });
    auto* pricing = dynamic_cast<IkvPricingPlugin*>(instance.Get());
    if (!pricing)
        return false;
    pricing->RecalculateLineItem(static_cast<IkvLineItem*>(aLineItem));
    return true;
}

int kvRepriceWhenHardNumbersDrift(TQLboLineItem* aLine, Currency aPrice)
{
    if (!aLine)
        return 0;
    const Currency hardTotal = kvHardNumbersTotal(aLine->HardNumbers());
    // A total of 100.00 against a price of 100.05 goes on to re-pricing; equal amounts return 0
    // before any window is shown.
    if (kvFloatCompare(hardTotal.ToLongDouble(), aPrice.ToLongDouble(), 0.01L) == 0)
        return 0;
    const int count = aLine->LineItemCount();
    if (ProgressDialog)
        ProgressDialog->Reset(QCoreApplication::translate("TEditFinDocForm", "Recalculating Hard Numbers"));
    const auto hide = qScopeGuard([] {
        if (ProgressDialog)
            ProgressDialog->hide();
        QApplication::restoreOverrideCursor();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ProgressDialog)
        ProgressDialog->show();
    int repriced = 0;
    for (int i = 0; i < count; ++i) {
        // Progress counts lines already done: with four lines it reports 0, 25, 50 and 75.
        if (ProgressDialog)
            ProgressDialog->UpdateProgress(QString(), int(i * 100 / count));
        if (kvRecalculateLineItemThroughPlugin(aLine->GetLineItems(i)))
            ++repriced;
    }
    return repriced;
}
