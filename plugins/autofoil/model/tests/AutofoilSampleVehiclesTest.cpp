// Every vehicle of the plug-in's sample catalogue, every surface and every
// share of it, against areas worked out here in whole numbers from the
// decimal text of the catalogue: no share may lose or gain a square inch to
// binary arithmetic.
#include "NewObject.h"
#include "kvAutofoilModel.h"

#include "QuillaryTest.h"
#include "TestHost.h"
#include "kvObjectXML.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// The catalogue's vehicles: ID, name and the vehicle's own XML.
struct TSampleVehicle
{
    QString ID;
    QString Name;
    QString XML;
};

QList<TSampleVehicle> SampleVehicles()
{
    QFile file(QuillaryTest::SourceDir() + QStringLiteral("/plugins/autofoil/plugin/resources/AutofoilDefaultData.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TSampleVehicle> vehicles;
    QXmlStreamReader xml(&file);
    TSampleVehicle current;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isEndElement() && xml.name() == QLatin1String("TQLboCustom")) {
            vehicles.append(current);
            current = {};
        } else if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("Id") && current.ID.isEmpty())
                current.ID = xml.readElementText();
            else if (xml.name() == QLatin1String("UniqueListName"))
                current.Name = xml.readElementText();
            else if (xml.name() == QLatin1String("PluginDataObject"))
                current.XML = xml.readElementText();
            else if (xml.name() != QLatin1String("DefaultData") && xml.name() != QLatin1String("TQLboCustom"))
                xml.skipCurrentElement();
        }
    }
    return vehicles;
}

// A decimal number of the catalogue, as whole digits and places.
struct TExact
{
    qint64 Digits = 0;
    qint64 Scale = 1; // 10 to the number of places
};

TExact ExactOf(const QString& aText)
{
    TExact exact;
    const qsizetype point = aText.indexOf(QLatin1Char('.'));
    QString digits = aText;
    if (point >= 0) {
        digits.remove(point, 1);
        for (qsizetype i = point; i < aText.size() - 1; ++i)
            exact.Scale *= 10;
    }
    exact.Digits = digits.toLongLong();
    return exact;
}

// aNumerator / aDenominator to the nearest whole number, halves to even.
qint64 HalfEven(qint64 aNumerator, qint64 aDenominator)
{
    qint64 whole = aNumerator / aDenominator;
    const qint64 twice = aNumerator % aDenominator * 2;
    if (twice > aDenominator || (twice == aDenominator && whole % 2 != 0))
        ++whole;
    return whole;
}

qint64 Area(const TExact& aA, const TExact& aB)
{
    return HalfEven(aA.Digits * aB.Digits, aA.Scale * aB.Scale);
}

// The vehicle's own values, read from its XML text.
std::map<QString, QString> Fields(const QString& aXML)
{
    std::map<QString, QString> fields;
    QXmlStreamReader xml(aXML);
    xml.readNextStartElement();
    while (xml.readNextStartElement())
        fields[xml.name().toString()] = xml.readElementText();
    return fields;
}

TEST(AutofoilSampleVehicles, EveryCoveredShareOfEverySurface)
{
    const QList<TSampleVehicle> vehicles = SampleVehicles();
    ASSERT_EQ(vehicles.size(), 89) << "the sample data is read from the source folder";
    THostScope host;
    for (const TSampleVehicle& vehicle : vehicles) {
        auto* member = host->AddMember<TTestCustomMember>(QStringLiteral("Vehicles"), vehicle.ID);
        member->Data.UniqueListName = vehicle.Name;
        member->Data.PluginDataObject = vehicle.XML;
    }

    auto item = NewObject<TkvpboAutofoilLineItem>("TkvpboAutofoilLineItem");
    item->RecalculateOff();
    QStringList wrong;
    for (const TSampleVehicle& vehicle : vehicles) {
        auto fields = Fields(vehicle.XML);
        ASSERT_EQ(fields[QStringLiteral("Units")], QStringLiteral("1")) << qPrintable(vehicle.Name); // inches
        const TExact length = ExactOf(fields[QStringLiteral("Length")]);
        const TExact height = ExactOf(fields[QStringLiteral("Height")]);
        const TExact width = ExactOf(fields[QStringLiteral("Width")]);
        const qint64 side = Area(length, height);
        const qint64 back = Area(width, height);
        const auto panel = [&](qint64 aArea, const char* aWindowPercent) {
            return aArea - HalfEven(aArea * fields[QLatin1String(aWindowPercent)].toLongLong(), 100);
        };
        const qint64 panels[] = {
            panel(side, "DSWindowPercent"), panel(side, "PSWindowPercent"), panel(back, "RearWindowPercent"),
            Area(width, ExactOf(fields[QStringLiteral("HoodLength")])),
            Area(width, ExactOf(fields[QStringLiteral("RoofLength")])),
        };
        item->SetVehicleID(vehicle.ID);
        for (int surface = 0; surface < 5; ++surface)
            for (qint32 coverage = 1; coverage <= 99; ++coverage) {
                const auto share = [&](int aSurface) { return aSurface == surface ? coverage : 0; };
                item->SetDS_CovPercent(share(0));
                item->SetPS_CovPercent(share(1));
                item->SetRear_CovPercent(share(2));
                item->SetHood_CovPercent(share(3));
                item->SetRoof_CovPercent(share(4));
                const qint64 expected = HalfEven(panels[surface] * coverage, 100);
                if (item->PanelArea() != expected)
                    wrong << QStringLiteral("%1, surface %2 at %3 %: %4, not %5")
                                 .arg(vehicle.Name)
                                 .arg(surface)
                                 .arg(coverage)
                                 .arg(item->PanelArea())
                                 .arg(expected);
            }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, among them:\n"
                                 << qPrintable(wrong.mid(0, 10).join(QLatin1Char('\n')));
}

TEST(AutofoilSampleVehicles, EveryWindowShareOfEverySideAndBack)
{
    const QList<TSampleVehicle> vehicles = SampleVehicles();
    ASSERT_EQ(vehicles.size(), 89);
    QStringList wrong;
    for (const TSampleVehicle& sample : vehicles) {
        auto fields = Fields(sample.XML);
        const TExact height = ExactOf(fields[QStringLiteral("Height")]);
        const qint64 side = Area(ExactOf(fields[QStringLiteral("Length")]), height);
        const qint64 back = Area(ExactOf(fields[QStringLiteral("Width")]), height);
        auto vehicle = TObjectRef<TkvpboVehicle>(
            dynamic_cast<TkvpboVehicle*>(kvXMLToInstantObject(sample.XML).Get()));
        ASSERT_TRUE(vehicle) << qPrintable(sample.Name);
        for (qint32 percent = 0; percent <= 100; ++percent) {
            vehicle->SetDSWindowPercent(percent);
            vehicle->SetPSWindowPercent(percent);
            vehicle->SetRearWindowPercent(percent);
            const qint64 sideWindow = HalfEven(side * percent, 100);
            const qint64 backWindow = HalfEven(back * percent, 100);
            if (vehicle->DSWindowSqIn() != sideWindow || vehicle->PSPanelSqIn() != side - sideWindow ||
                vehicle->RearWindowSqIn() != backWindow || vehicle->RearPanelSqIn() != back - backWindow)
                wrong << QStringLiteral("%1 at %2 %").arg(sample.Name).arg(percent);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, among them:\n"
                                 << qPrintable(wrong.mid(0, 10).join(QLatin1Char('\n')));
}

} // namespace
