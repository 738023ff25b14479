#include "kvQ1WorkOrderDetailsXML.h"

#include "kvNumberText.h"
#include "kvUtils.h"
#include "kvXMLUtils.h"

#include <QCoreApplication>
#include <QDomDocument>

namespace {

QString TrWorkOrderDetails(const char* aText)
{
    return QCoreApplication::translate("kvQ1WorkOrderDetailsXML", aText);
}

// A number rounded to cents, in plain invariant decimals.
QString Number(double aValue)
{
    return kvNumberText(static_cast<double>(kvRoundTo2(aValue)));
}

QString SizeText(const TQ1Size& aSize)
{
    return Number(aSize.Width) + QStringLiteral(" x ") + Number(aSize.Height) + QLatin1Char(' ')
        + QLGetQLUnitName(aSize.Unit);
}

void NewLine(QString& aXML)
{
    AddDetailLine(aXML, QString::fromLatin1(kvWorkOrderDetailNewLine), QString());
}

void AddVinylBlocks(QString& aXML, const TQ1Vinyls& aVinyls)
{
    for (const TQ1VinylDetails& vinyl : aVinyls) {
        if (vinyl.Name.isEmpty())
            continue;
        // Every block carries the same caption.
        AddDetailLine(aXML, TrWorkOrderDetails("Vinyl #1"), vinyl.Name);
        AddDetailLine(aXML, TrWorkOrderDetails("Colors"), vinyl.Colors);
        AddDetailLine(aXML, TrWorkOrderDetails("Coverage %"), vinyl.CoveragePercent);
        AddDetailLine(aXML, TrWorkOrderDetails("Shadow/Outline"), kvYesNoStringFromBool(vinyl.ShadowOutline));
        NewLine(aXML);
    }
}

} // namespace

void AddDetailLine(QString& aXML, const QString& aCaption, const QVariant& aValue)
{
    kvXMLAddStartTag(aXML, QStringLiteral("Item"));
    kvXMLAddTag(aXML, QStringLiteral("D"), aCaption);
    kvXMLAddTag(aXML, QStringLiteral("V"), aValue);
    kvXMLAddEndTag(aXML, QStringLiteral("Item"));
}

QStringList kvWorkOrderDetailLines(const QString& aXML)
{
    QStringList lines;
    QDomDocument document;
    if (!document.setContent(aXML))
        return lines;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String(kvWorkOrderDetailsRoot))
        return lines;
    QString line;
    for (QDomElement item = root.firstChildElement(QStringLiteral("Item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("Item"))) {
        const QString caption = item.firstChildElement(QStringLiteral("D")).text();
        if (caption == QLatin1String(kvWorkOrderDetailNewLine)) {
            lines << line;
            line.clear();
            continue;
        }
        // The DOM has already resolved the entities; the unescaping also
        // flattens line breaks inside a value.
        line += kvXMLUnSafeString(caption) + QStringLiteral(": ")
            + kvXMLUnSafeString(item.firstChildElement(QStringLiteral("V")).text()) + QStringLiteral("  ");
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString GetWFItemWorkOrderDetailsXML(const TQ1WFItemDetails& aItem)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Printer"), aItem.Printer);
    AddDetailLine(xml, TrWorkOrderDetails("Print Speed"), aItem.PrintSpeed);
    AddDetailLine(xml, TrWorkOrderDetails("Double Sided"), kvYesNoStringFromBool(aItem.DoubleSided));
    NewLine(xml);
    AddDetailLine(xml, TrWorkOrderDetails("Media"), aItem.Media);
    AddDetailLine(xml, TrWorkOrderDetails("Ink"), aItem.Ink);
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height"), SizeText(aItem.Size));
    NewLine(xml);
    if (!aItem.TopLaminate.isEmpty())
        AddDetailLine(xml, TrWorkOrderDetails("Top Laminate"), aItem.TopLaminate);
    if (!aItem.BottomLaminate.isEmpty())
        AddDetailLine(xml, TrWorkOrderDetails("Bottom Laminate"), aItem.BottomLaminate);
    if (!aItem.TopLaminate.isEmpty() || !aItem.BottomLaminate.isEmpty())
        NewLine(xml);
    if (!aItem.MountingLine.isEmpty()) {
        AddDetailLine(xml, TrWorkOrderDetails("Mounted on"), aItem.MountingLine);
        NewLine(xml);
    }
    AddDetailLine(xml, TrWorkOrderDetails("Trimming"), aItem.Trimming);
    AddDetailLine(xml, TrWorkOrderDetails("Transfer Tape"), aItem.TransferTape);
    return xml;
}

QString GetVSItemWorkOrderDetailsXML(const TQ1VSItemDetails& aItem)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Substrate"), aItem.Substrate);
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height"), SizeText(aItem.Size));
    NewLine(xml);
    if (aItem.BackgroundCoats > 0) {
        AddDetailLine(xml, TrWorkOrderDetails("Background Paint"), aItem.BackgroundPaint);
        AddDetailLine(xml, TrWorkOrderDetails("Coats"), aItem.BackgroundCoats);
        if (aItem.Shaping)
            AddDetailLine(xml, TrWorkOrderDetails("Shaping"), TrWorkOrderDetails("See description"));
        NewLine(xml);
    }
    AddVinylBlocks(xml, aItem.Vinyls);
    AddDetailLine(xml, TrWorkOrderDetails("Transfer Tape"), aItem.TransferTape);
    return xml;
}

QString GetThermalItemWorkOrderDetailsXML(const TQ1ThermalItemDetails& aItem)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Printer"), aItem.Printer);
    AddDetailLine(xml, TrWorkOrderDetails("DPI"), aItem.DPI);
    AddDetailLine(xml, TrWorkOrderDetails("Print Media"), aItem.PrintMedia);
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height"), SizeText(aItem.Size));
    for (int i = 0; i < int(aItem.Foils.size()); ++i) {
        const TQ1ThermalFoil& foil = aItem.Foils[i];
        if (foil.Name.isEmpty())
            continue;
        AddDetailLine(xml, TrWorkOrderDetails("Foil #%1").arg(i + 1), foil.Name);
        AddDetailLine(xml, TrWorkOrderDetails("Passes"), foil.Passes);
    }
    NewLine(xml);
    if (!aItem.MountedOn.isEmpty()) {
        AddDetailLine(xml, TrWorkOrderDetails("Mounted on"), aItem.MountedOn);
        AddDetailLine(xml, TrWorkOrderDetails("Mount on both sides"), kvYesNoStringFromBool(aItem.MountBothSides));
    }
    AddDetailLine(xml, TrWorkOrderDetails("Trimming"), aItem.Trimming);
    AddDetailLine(xml, TrWorkOrderDetails("Transfer Tape"), aItem.TransferTape);
    return xml;
}

QString GetSPSignsItemWorkOrderDetailsXML(const TQ1SPSignsItemDetails& aItem)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Substrate"), aItem.Substrate);
    AddDetailLine(xml, TrWorkOrderDetails("Print Using Press"), aItem.PrintUsingPress);
    AddDetailLine(xml, TrWorkOrderDetails("# up/pull"), aItem.UpPerPull);
    AddDetailLine(xml, TrWorkOrderDetails("Sides"), aItem.Sides);
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height"), SizeText(aItem.Size));
    AddDetailLine(xml, TrWorkOrderDetails("Colors"), aItem.Colors);
    AddDetailLine(xml, TrWorkOrderDetails("Setups"), aItem.Setups);
    for (int i = 0; i < int(aItem.Inks.size()); ++i) {
        const TQ1ScreenInk& ink = aItem.Inks[i];
        if (ink.Name.isEmpty())
            continue;
        AddDetailLine(xml, TrWorkOrderDetails("Ink #%1").arg(i + 1), ink.Name);
        AddDetailLine(xml, TrWorkOrderDetails("Coverage %"), ink.CoveragePercent);
    }
    NewLine(xml);
    return xml;
}

QString GetRTAItemWorkOrderDetailsXML(const TQ1RTAItemDetails& aItem)
{
    QString xml;
    if (aItem.Lettering) {
        AddDetailLine(xml, TrWorkOrderDetails("Cap Height"), Number(aItem.CapHeight) + QLatin1Char(' ') + QLGetQLUnitName(aItem.CapHeightUnit));
        AddDetailLine(xml, TrWorkOrderDetails("Sets"), aItem.Sets);
        AddDetailLine(xml, TrWorkOrderDetails("Letters Per Set"), aItem.LettersPerSet);
        NewLine(xml);
        AddDetailLine(xml, TrWorkOrderDetails("Customer's Text"), aItem.CustomersText);
    } else {
        AddDetailLine(xml, TrWorkOrderDetails("Graphic Width x Height"), SizeText(aItem.GraphicSize));
    }
    AddDetailLine(xml, TrWorkOrderDetails("Colors"), aItem.Colors);
    AddDetailLine(xml, TrWorkOrderDetails("Assemble in shop"), kvYesNoStringFromBool(aItem.AssembleInShop));
    AddDetailLine(xml, TrWorkOrderDetails("Vinyl"), aItem.Vinyl);
    AddDetailLine(xml, TrWorkOrderDetails("Transfer Tape"), aItem.TransferTape);
    return xml;
}

QString GetWGItemWorkOrderDetailsXML(const TQ1WGItemDetails& aItem)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Window Width x Height"), SizeText(aItem.WindowSize));
    AddDetailLine(xml, TrWorkOrderDetails("Clean Window"), kvYesNoStringFromBool(aItem.CleanWindow));
    NewLine(xml);
    AddVinylBlocks(xml, aItem.Vinyls);
    AddDetailLine(xml, TrWorkOrderDetails("Transfer Tape"), aItem.TransferTape);
    return xml;
}

QString GetOneDimItemWorkOrderDetailsXML(double aLength)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Length"), Number(aLength));
    return xml;
}

QString GetTwoDimItemWorkOrderDetailsXML(double aWidth, double aHeight)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height"), Number(aWidth) + QStringLiteral(" x ") + Number(aHeight));
    return xml;
}

QString GetThreeDimItemWorkOrderDetailsXML(double aWidth, double aHeight, double aDepth)
{
    QString xml;
    AddDetailLine(xml, TrWorkOrderDetails("Width x Height x Depth"),
                  Number(aWidth) + QStringLiteral(" x ") + Number(aHeight) + QStringLiteral(" x ") + Number(aDepth));
    return xml;
}
