#pragma once

// A named line-item template that a plug-in saves and loads. The pair of
// plug-in ID and template name names one row.

#include "PersistentObject.h"

class TkvEvent;

class TQLboTemplateItem : public TPersistentObject
{
public:
    explicit TQLboTemplateItem(const TClassMetadata* aClass);

    QString PluginID() const;
    void SetPluginID(const QString& aValue);
    QString TemplateName() const;
    void SetTemplateName(const QString& aValue);
    // The template's content as the plug-in wrote it.
    QString TemplateData() const;
    void SetTemplateData(const QString& aValue);

    // The template of that plug-in and name, looked up with both values
    // bound; with aCreate a new, unstored one when there is none, else null.
    static TObjectRef<TQLboTemplateItem> Find(const QString& aPluginID, const QString& aTemplateName,
                                              bool aCreate = false);
};

// Whether the event tells of a template stored (saved or renamed) or
// removed, here or at another station: what lists templates reads them again.
bool qlIsTemplateChange(const TkvEvent& aEvent);

void qlboTemplateItemRegister();
