/*
 * Keeps plug-in templates as rows of the Templates table and finds them again by plug-in ID and
 * name. Find asks SQL for the Id and then loads the object through the broker, while
 * qlIsTemplateChange lets a list notice that a template was stored or disposed of.
 */
#include "qlboTemplateItem.h"

#include "NewObject.h"
#include "PersistentModel.h"
#include "kvEvents.h"
#include "qlboServices.h"

#include <QSqlQuery>

namespace {
const QString kTemplateItemClass = QStringLiteral("TQLboTemplateItem");
}

TQLboTemplateItem::TQLboTemplateItem(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

QString TQLboTemplateItem::PluginID() const { return Value(QStringLiteral("PluginID")).toString(); }
void TQLboTemplateItem::SetPluginID(const QString& aValue) { SetValue(QStringLiteral("PluginID"), aValue); }
QString TQLboTemplateItem::TemplateName() const { return Value(QStringLiteral("TemplateName")).toString(); }
void TQLboTemplateItem::SetTemplateName(const QString& aValue) { SetValue(QStringLiteral("TemplateName"), aValue); }
QString TQLboTemplateItem::TemplateData() const { return Value(QStringLiteral("TemplateData")).toString(); }
void TQLboTemplateItem::SetTemplateData(const QString& aValue) { SetValue(QStringLiteral("TemplateData"), aValue); }

// The event code is tested first, so the object information is read only for these two codes.
bool qlIsTemplateChange(const TkvEvent& aEvent)
{
    return (aEvent.Code() == kvecObjectStored || aEvent.Code() == kvecObjectDisposed) &&
           aEvent.InstantObjectInfo().InstantClassName == kTemplateItemClass;
}

TObjectRef<TQLboTemplateItem> TQLboTemplateItem::Find(const QString& aPluginID, const QString& aTemplateName,
                                                      bool aCreate)
{
    QString id;
    {
        // The inner block destroys the query before Retrieve goes to the database again. Only the
        // first row is read, and with no row the Id stays empty.
        QSqlQuery q = qlCreateQuery(
            QStringLiteral("SELECT ID FROM Templates where PluginID=:PluginID and TemplateName=:TemplateName"),
            {{QStringLiteral("PluginID"), aPluginID}, {QStringLiteral("TemplateName"), aTemplateName}});
        if (q.next())
            id = q.value(0).toString();
    }
    if (!id.isEmpty()) {
        auto found = TPersistentObject::Retrieve(kTemplateItemClass, id, qlBroker());
        if (found)
            return TObjectRef<TQLboTemplateItem>(dynamic_cast<TQLboTemplateItem*>(found.Get()));
    }
    if (!aCreate)
        return {};
    // Also reached when a row was found but its object could not be retrieved. The caller has to
    // store the new item; until then another Find with aCreate makes a second one.
    auto item = NewObject<TQLboTemplateItem>(kTemplateItemClass);
    item->SetPluginID(aPluginID);
    item->SetTemplateName(aTemplateName);
    return item;
}

void qlboTemplateItemRegister()
{
    TPersistentModel::RegisterFactory(kTemplateItemClass, MakeObjectFactory<TQLboTemplateItem>());
}
