#include "UiTestModel.h"

#include "Attribute.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "kvCurrency.h"

namespace {

const char* const kModel = R"(<Model>
  <Class Name="TUiMarkup" Storage="Stored" Table="UiMarkups">
    <Attribute Name="UniqueListName" Kind="String" Size="50"/>
    <Attribute Name="Percentage" Kind="Float"/>
  </Class>
  <Class Name="TUiLine" Storage="Embedded">
    <Attribute Name="Description" Kind="String" Size="50"/>
    <Attribute Name="Amount" Kind="Currency"/>
    <Attribute Name="Taxable" Kind="Boolean"/>
  </Class>
  <Class Name="TUiRecord" Storage="Stored" Table="UiRecords">
    <Attribute Name="UniqueListName" Kind="String" Size="50"/>
    <Attribute Name="Notes" Kind="Memo"/>
    <Attribute Name="Days" Kind="Integer"/>
    <Attribute Name="Price" Kind="Currency"/>
    <Attribute Name="Active" Kind="Boolean"/>
    <Attribute Name="Started" Kind="DateTime"/>
    <Attribute Name="Markup" Kind="Reference" Class="TUiMarkup"/>
    <Attribute Name="Lines" Kind="Parts" Class="TUiLine"/>
  </Class>
</Model>)";

} // namespace

void UiModelTest::SetUp()
{
    if (!TPersistentModel::Live()->FindClass(QStringLiteral("TUiRecord")))
        TPersistentModel::Live()->LoadFromXML(QByteArray(kModel));
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, TTestEngine::SQLite, QStringLiteral("ui"));
    fBroker = fDatabase.NewBroker();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get());
    ASSERT_EQ(builder.Build(), 0);
    fReader = fDatabase.NewBroker();
}

void UiModelTest::TearDown()
{
    fReader.reset();
    TBroker::SetDefault(nullptr);
    fBroker.reset();
}

TPersistentObjectRef UiModelTest::NewMarkup(const QString& aName, double aPercentage)
{
    auto markup = TPersistentObject::Create(QStringLiteral("TUiMarkup"));
    markup->SetValue(QStringLiteral("UniqueListName"), aName);
    markup->SetValue(QStringLiteral("Percentage"), aPercentage);
    markup->Store();
    return markup;
}

TPersistentObjectRef UiModelTest::NewRecord()
{
    auto record = TPersistentObject::Create(QStringLiteral("TUiRecord"));
    record->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 30"));
    record->SetValue(QStringLiteral("Notes"), QStringLiteral("Pay within thirty days."));
    record->SetValue(QStringLiteral("Days"), 30);
    record->Attribute(QStringLiteral("Price"))->SetAsCurrency(Currency::FromString(QStringLiteral("12.5")).value());
    record->SetValue(QStringLiteral("Active"), true);
    record->SetValue(QStringLiteral("Started"), QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    auto markup = NewMarkup(QStringLiteral("Standard"), 35);
    record->Attribute(QStringLiteral("Markup"))->SetValueObject(markup.Get());
    for (const char* text : {"Vinyl", "Lamination"}) {
        auto line = TPersistentObject::Create(QStringLiteral("TUiLine"));
        line->SetValue(QStringLiteral("Description"), QString::fromLatin1(text));
        record->Attribute(QStringLiteral("Lines"))->Add(line.Get());
    }
    record->Store();
    return record;
}

TPersistentObjectRef UiModelTest::Reread(const TPersistentObject* aObject)
{
    return TPersistentObject::Retrieve(aObject->ClassName(), aObject->Id(), fReader.get());
}
