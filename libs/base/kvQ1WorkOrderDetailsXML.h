#pragma once

// Work-order detail XML: the caption/value pairs a pricing plug-in hands
// the host for the work order, printed under each line item.
//
//   <WorkOrderDetails><Item><D>Printer</D><V>...</V></Item>...</WorkOrderDetails>
//
// An Item whose caption is "NewLine" and whose value is empty ends a
// group (a printed line). The unit also keeps one ready-made builder per
// item kind of the first generation; each returns its items without the
// root element.

#include "kvUnits.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

inline constexpr char kvWorkOrderDetailsRoot[] = "WorkOrderDetails";
inline constexpr char kvWorkOrderDetailNewLine[] = "NewLine";

// Appends <Item><D>caption</D><V>value</V></Item>, both escaped.
void AddDetailLine(QString& aXML, const QString& aCaption, const QVariant& aValue);

// The printed lines of a work-order detail XML: every Item below the root
// gives "caption: value" (both unescaped), followed by two blanks; a
// "NewLine" item closes the line; what is left after the last item is the
// last line. A text that is not well-formed gives no lines.
QStringList kvWorkOrderDetailLines(const QString& aXML);

// ---------------------------------------------------------------------------
// First-generation builders

// One vinyl of a sign; a vinyl without a name is not given.
struct TQ1VinylDetails
{
    QString Name;
    QVariant Colors;
    QVariant CoveragePercent;
    bool ShadowOutline = false;
};
using TQ1Vinyls = std::array<TQ1VinylDetails, 5>;

struct TQ1Size
{
    double Width = 0;
    double Height = 0;
    TQLUnit Unit = euUnknown;
};

// Wide-format printing.
struct TQ1WFItemDetails
{
    QString Printer;
    QString PrintSpeed;
    bool DoubleSided = false;
    QString Media;
    QString Ink;
    TQ1Size Size;
    QString TopLaminate;     // optional
    QString BottomLaminate;  // optional
    QString MountingLine;    // optional: "Mounted on"
    QString Trimming;
    QString TransferTape;
};
QString GetWFItemWorkOrderDetailsXML(const TQ1WFItemDetails& aItem);

// Vinyl and painted signs.
struct TQ1VSItemDetails
{
    QString Substrate;
    TQ1Size Size;
    int BackgroundCoats = 0; // the background block only with coats
    QString BackgroundPaint;
    bool Shaping = false;
    TQ1Vinyls Vinyls;
    QString TransferTape;
};
QString GetVSItemWorkOrderDetailsXML(const TQ1VSItemDetails& aItem);

// Thermal printing.
struct TQ1ThermalFoil
{
    QString Name; // a foil without a name is not given
    int Passes = 0;
};
struct TQ1ThermalItemDetails
{
    QString Printer;
    QVariant DPI;
    QString PrintMedia;
    TQ1Size Size;
    std::array<TQ1ThermalFoil, 4> Foils;
    QString MountedOn;        // optional
    bool MountBothSides = false;
    QString Trimming;
    QString TransferTape;
};
QString GetThermalItemWorkOrderDetailsXML(const TQ1ThermalItemDetails& aItem);

// Screen-printed signs.
struct TQ1ScreenInk
{
    QString Name; // an ink without a name is not given
    QVariant CoveragePercent;
};
struct TQ1SPSignsItemDetails
{
    QString Substrate;
    QString PrintUsingPress;
    QVariant UpPerPull;
    QVariant Sides;
    TQ1Size Size;
    QVariant Colors;
    QVariant Setups;
    std::array<TQ1ScreenInk, 3> Inks;
};
QString GetSPSignsItemWorkOrderDetailsXML(const TQ1SPSignsItemDetails& aItem);

// Ready-to-apply graphics: lettering or a graphic.
struct TQ1RTAItemDetails
{
    bool Lettering = false;
    double CapHeight = 0;
    TQLUnit CapHeightUnit = euUnknown;
    QVariant Sets;
    QVariant LettersPerSet;
    QString CustomersText;
    TQ1Size GraphicSize;
    QVariant Colors;
    bool AssembleInShop = false;
    QString Vinyl;
    QString TransferTape;
};
QString GetRTAItemWorkOrderDetailsXML(const TQ1RTAItemDetails& aItem);

// Window graphics.
struct TQ1WGItemDetails
{
    TQ1Size WindowSize;
    bool CleanWindow = false;
    TQ1Vinyls Vinyls;
    QString TransferTape;
};
QString GetWGItemWorkOrderDetailsXML(const TQ1WGItemDetails& aItem);

QString GetOneDimItemWorkOrderDetailsXML(double aLength);
QString GetTwoDimItemWorkOrderDetailsXML(double aWidth, double aHeight);
QString GetThreeDimItemWorkOrderDetailsXML(double aWidth, double aHeight, double aDepth);
