#pragma once

// A vehicle of the shop's "Vehicles" list: its outside dimensions, body
// style, window shares and how hard it is to wrap. It travels as the
// plug-in data of the host's list member; the member keeps its name and
// description.

#include "kvAutofoilEnums.h"
#include "kvPluginListMembers.h"
#include "kvUnits.h"

class TkvpboVehicle : public TkvpboCustom
{
    KV_PBO_ENUM(TQLUnit, Units)
    KV_PBO_FLOAT(Height)
    KV_PBO_FLOAT(Width)
    KV_PBO_FLOAT(Length)
    KV_PBO_FLOAT(HoodLength)
    KV_PBO_FLOAT(RoofLength)
    KV_PBO_ENUM(TkvBodyStyle, BodyStyle)
    KV_PBO_INTEGER(DSWindowPercent)
    KV_PBO_INTEGER(PSWindowPercent)
    KV_PBO_INTEGER(RearWindowPercent)
    KV_PBO_ENUM(TkvRivets, Rivets)
    KV_PBO_ENUM(TkvCorrugation, Corrugation)
    KV_PBO_ENUM(TkvCompoundCurves, CompoundCurves)

public:
    explicit TkvpboVehicle(const TClassMetadata* aClass);

    // Whole square inches of each surface, from the lengths in inches.
    qint32 DSPanelSqIn() const;
    qint32 PSPanelSqIn() const;
    qint32 DSWindowSqIn() const;
    qint32 PSWindowSqIn() const;
    qint32 HoodSqIn() const;
    qint32 RearPanelSqIn() const;
    qint32 RearWindowSqIn() const;
    qint32 RoofSqIn() const;

    // Hood and roof lengths, window shares and difficulty from the length
    // and the body style; nothing without a body style.
    void UpdateDimensionsForBodyStyle();

    // The first dimension that is not a positive number, by its caption;
    // empty when all are.
    QString DimensionProblem() const;

protected:
    void InitializeDefaults() override;

private:
    double Inches(double aValue) const;
    qint32 SideSqIn() const;
    qint32 BackSqIn() const;
};

// Whole number nearest to aValue, halves to the even neighbour.
qint32 kvRoundEven(double aValue);

// Whole number nearest to aValue x aPercent / 100, halves to the even
// neighbour, worked out in integers from the decimals the two read as (their
// shortest digits): 255 x 30 % is the true tie 76.5 and gives 76, where the
// binary product of 255 and 0.2 x 1.5 lies just above the tie; 35 % of
// 5,770 is 2,019.5 and gives 2,020, where 0.35 x 5,770 lies just below.
// Every share of a length or an area in this plug-in is taken here.
qint32 kvRoundEvenShare(double aValue, double aPercent);
