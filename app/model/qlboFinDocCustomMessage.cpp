/*
 * Keeps a title and a message as named attribute values of a persistent object, so the class has
 * no fields of its own, and registers a factory under its class name so the model can create it.
 */
#include "qlboFinDocCustomMessage.h"

#include "PersistentModel.h"
#include "qlboCustomMessage.h"

TQLboFinDocCustomMessage::TQLboFinDocCustomMessage(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

QString TQLboFinDocCustomMessage::Title() const { return Value(QStringLiteral("Title")).toString(); }
void TQLboFinDocCustomMessage::SetTitle(const QString& aValue) { SetValue(QStringLiteral("Title"), aValue); }
QString TQLboFinDocCustomMessage::Message() const { return Value(QStringLiteral("Message")).toString(); }
void TQLboFinDocCustomMessage::SetMessage(const QString& aValue) { SetValue(QStringLiteral("Message"), aValue); }

// Both texts go through the setters, so a repeated call replaces what was there.
void TQLboFinDocCustomMessage::CopyFrom(const TQLboCustomMessage& aCustomMessage)
{
    SetTitle(aCustomMessage.UniqueListName());
    SetMessage(aCustomMessage.Description());
}

void qlboFinDocCustomMessageRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboFinDocCustomMessage"),
                                      MakeObjectFactory<TQLboFinDocCustomMessage>());
}
