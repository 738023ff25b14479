/*
 * Runs the plug-in host form for one new line first and creates the estimate only when a line came
 * back, so cancelling leaves no estimate behind.
 */
#include "kvQuickQuote.h"

#include "kvPluginObject.h"
#include "kvuiPluginHostForm.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"

TObjectRef<TQLboEstimate> kvQuickQuote(const QString& aPluginName)
{
    auto* host = new TPricingPluginHostForm;
    const TObjectRef<TQLboLineItem> line = host->GoNew(aPluginName, QString(), QString());
    if (!line)
        return {};
    auto estimate =
        kvObjectAs<TQLboEstimate>(TPersistentObject::Create(QStringLiteral("TQLboEstimate")), "estimate");
    estimate->LineItem()->AddLineItem(line.Get());
    return estimate;
}
