#include "kvObjectXML.h"

#include "Attribute.h"
#include "PersistenceError.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "kvCurrency.h"

#include <gtest/gtest.h>

namespace {

// A small plug-in-like class in the live model.
void AddSettingsClass()
{
    PersistenceInitialize();
    TPersistentModel model;
    model.LoadFromXML(R"(<Model>
        <Class Name="TkvObjectXMLTestSettings">
          <Attribute Name="Caption" Kind="String" Size="40"/>
          <Attribute Name="Rate" Kind="Currency"/>
          <Attribute Name="Speeds" Kind="Parts" Class="TkvObjectXMLTestSpeed"/>
        </Class>
        <Class Name="TkvObjectXMLTestSpeed"><Attribute Name="Value" Kind="Float"/></Class>
      </Model>)");
    TPersistentModel::Live()->Merge(model);
}

} // namespace

TEST(kvObjectXMLTest, ObjectRoundTripsThroughItsXML)
{
    AddSettingsClass();
    auto settings = TPersistentObject::Create(QStringLiteral("TkvObjectXMLTestSettings"));
    settings->SetValue(QStringLiteral("Caption"), QStringLiteral("Vinyl & \"wraps\""));
    settings->Attribute(QStringLiteral("Rate"))->SetAsCurrency(Currency::FromRaw(123456));
    auto speed = TPersistentObject::Create(QStringLiteral("TkvObjectXMLTestSpeed"));
    speed->SetValue(QStringLiteral("Value"), 2.5);
    settings->Attribute(QStringLiteral("Speeds"))->Add(speed.Get());

    const QString xml = kvInstantObjectToXML(settings.Get());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TkvObjectXMLTestSettings><Id>") + settings->Id()));
    auto copy = kvXMLToInstantObject(xml);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassName(), QStringLiteral("TkvObjectXMLTestSettings"));
    EXPECT_EQ(copy->Id(), settings->Id());
    EXPECT_EQ(copy->Value(QStringLiteral("Caption")).toString(), QStringLiteral("Vinyl & \"wraps\""));
    EXPECT_EQ(copy->Attribute(QStringLiteral("Rate"))->AsCurrency(), Currency::FromRaw(123456));
    ASSERT_EQ(copy->Attribute(QStringLiteral("Speeds"))->Count(), 1);
    EXPECT_EQ(copy->Attribute(QStringLiteral("Speeds"))->Item(0)->Value(QStringLiteral("Value")).toDouble(), 2.5);
}

TEST(kvObjectXMLTest, EmptyTextGivesNothingAndBadTextRaises)
{
    AddSettingsClass();
    EXPECT_FALSE(kvXMLToInstantObject(QString()));
    EXPECT_THROW(kvXMLToInstantObject(QStringLiteral("<TkvNoSuchClass/>")), EPersistenceError);
    EXPECT_THROW(kvXMLToInstantObject(QStringLiteral("<TkvObjectXMLTestSettings><Caption>")), EPersistenceError);
}

TEST(kvObjectXMLTest, BinaryFormCarriesTheSameObject)
{
    AddSettingsClass();
    auto settings = TPersistentObject::Create(QStringLiteral("TkvObjectXMLTestSettings"));
    settings->SetValue(QStringLiteral("Caption"), QStringLiteral("Sandblast <deep>"));
    const QByteArray data = qCompress(kvPersistentToXML(settings.Get()).toUtf8());

    auto copy = kvBinaryToInstantObject(data);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Id(), settings->Id());
    EXPECT_EQ(copy->Value(QStringLiteral("Caption")).toString(), QStringLiteral("Sandblast <deep>"));
    EXPECT_FALSE(kvBinaryToInstantObject(QByteArray()));
    EXPECT_THROW(kvBinaryToInstantObject(QByteArray("not compressed")), EPersistenceError);
}
