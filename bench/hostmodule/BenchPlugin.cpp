// One of the benchmark's plug-in libraries (BENCH_PLUGIN_NUMBER tells which):
// a visual plug-in registered with a menu and a category bitmap, a
// non-visual plug-in, and a model of five classes (a line item on the
// plug-in line item, its parts and a settings object) with C++ classes of
// their own, as a pricing plug-in library carries them.
#include "PersistentObject.h"
#include "kvIntf.h"
#include "kvModuleController.h"

#include <QImage>

namespace {

// Builds a plug-in library whose controller registers its factories, model and classes on
// construction, and offers the visual plug-in to the host once HostChanged delivers one. Names
// that identify the library's parts are patterns filled in with this number, so copies built with
// different numbers can be loaded together without clashing.
const int Number = BENCH_PLUGIN_NUMBER;

// Pads the number to two digits: with 7, "TBench%1Layout" becomes "TBench07Layout". QString's arg
// replaces every occurrence of %1, so one call also numbers the whole model text.
QString Numbered(const char* aPattern)
{
    return QString::fromLatin1(aPattern).arg(Number, 2, 10, QLatin1Char('0'));
}

// Classes refer to each other by their numbered names, as the line item does to its Layout and
// Panel, so a rename has to be made in both places and in the controller's list of class
// factories.
const char ModelText[] = R"(<Model>
  <Class Name="TBench%1LineItem" Parent="TkvpboPluginLineItem">
    <Attribute Name="Width" Kind="Float"/>
    <Attribute Name="Height" Kind="Float"/>
    <Attribute Name="MediaID" Kind="String" Size="32"/>
    <Attribute Name="InkCost" Kind="Currency"/>
    <Attribute Name="Passes" Kind="Integer" Default="1"/>
    <Attribute Name="Laminate" Kind="Boolean"/>
    <Attribute Name="Notes" Kind="Memo"/>
    <Attribute Name="Layout" Kind="Part" Class="TBench%1Layout"/>
    <Attribute Name="Panels" Kind="Parts" Class="TBench%1Panel"/>
  </Class>
  <Class Name="TBench%1Layout">
    <Attribute Name="SheetWidth" Kind="Float"/>
    <Attribute Name="SheetHeight" Kind="Float"/>
    <Attribute Name="Rotate" Kind="Boolean"/>
    <Attribute Name="Gutter" Kind="Float"/>
  </Class>
  <Class Name="TBench%1Panel">
    <Attribute Name="Caption" Kind="String" Size="80"/>
    <Attribute Name="Width" Kind="Float"/>
    <Attribute Name="Height" Kind="Float"/>
    <Attribute Name="Quantity" Kind="Integer"/>
  </Class>
  <Class Name="TBench%1Settings" Parent="TkvpboPluginSettings">
    <Attribute Name="DefaultMediaID" Kind="String" Size="32"/>
    <Attribute Name="InkCostPerSqFt" Kind="Currency"/>
    <Attribute Name="SetupMinutes" Kind="Float"/>
  </Class>
  <Class Name="TBench%1Record" Storage="Stored" Table="Bench%1Records">
    <Attribute Name="Name" Kind="String" Size="60" Indexed="true"/>
    <Attribute Name="Value" Kind="Currency"/>
    <Attribute Name="Modified" Kind="DateTime"/>
  </Class>
</Model>
)";

// One C++ class stands behind all five model classes; the inherited constructors are all it needs.
class TBenchObject : public TPersistentObject
{
public:
    using TPersistentObject::TPersistentObject;
};

class TBenchVisualPlugin : public TkvVisualPluginForm<IHYVisualPlugin>
{
};

class TBenchService : public TkvNonVisualPlugin<IHYNonVisualPlugin>
{
};

class TBenchController : public TkvModuleController
{
public:
    TBenchController()
        : TkvModuleController(Numbered("Bench.Plugin%1"))
    {
        // HostChanged registers the visual plug-in under this same name, so the two patterns must
        // stay equal.
        AddPluginFactory<TBenchVisualPlugin>(Numbered("BenchPricing%1"));
        AddPluginFactory<TBenchService>(Numbered("BenchService%1"));
        SetModelResource(Numbered(ModelText).toUtf8());
        // These are the five class names of ModelText; a class added there needs its entry here to
        // be given a C++ class.
        for (const char* c : {"TBench%1LineItem", "TBench%1Layout", "TBench%1Panel", "TBench%1Settings", "TBench%1Record"})
            AddClassFactory<TBenchObject>(Numbered(c));
    }

protected:
    void HostChanged(IInterface* aHost) override
    {
        // A host without IQLHostServices gets no menu entry, while the factories added by the
        // constructor stay in place.
        const auto services = kvQuery<IQLHostServices>(aHost);
        if (!services)
            return;
        QImage bitmap(16, 16, QImage::Format_RGB32);
        // A QImage made from a size starts with uninitialized pixels, so it is filled before use.
        bitmap.fill(Qt::magenta);
        // The second argument repeats the two digits 16 times, giving a 32-character ID that
        // differs per library: 07 becomes 0707 and so on.
        services->RegisterVisualPlugin(Numbered("BenchPricing%1"), Numbered("%1").repeated(16), kvrmQuickQuote,
                                       Numbered("Bench Pricing %1"), QStringLiteral("Bench"), bitmap, bitmap);
    }
};

} // namespace

KV_EXPORT_MODULE_CONTROLLER(TBenchController)
