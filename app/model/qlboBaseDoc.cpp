#include "qlboBaseDoc.h"

#include "Attribute.h"
#include "qlboJobStatusFlag.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

TQLboBaseDoc::TQLboBaseDoc(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

TQLboJobStatusFlag* TQLboBaseDoc::Status() const { return ObjectValue<TQLboJobStatusFlag>(QStringLiteral("Status")); }
void TQLboBaseDoc::SetStatus(TQLboJobStatusFlag* aValue) { SetObjectValue(QStringLiteral("Status"), aValue); }
bool TQLboBaseDoc::Archived() const { return BoolValue(QStringLiteral("Archived")); }
void TQLboBaseDoc::SetArchived(bool aValue) { SetBoolValue(QStringLiteral("Archived"), aValue); }

void TQLboBaseDoc::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    SetStatus(SystemSettings ? SystemSettings->DefaultJobStatusFlag() : nullptr);
}

void TQLboBaseDoc::BeforeDispose()
{
    TQLboObject::BeforeDispose();
    if (const auto& forget = qlDBServices().ForgetRecentDocument)
        forget(Id());
}
