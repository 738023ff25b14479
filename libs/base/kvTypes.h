#pragma once

// Enumerations and small records shared by the main program, Quillmods and
// the plug-in libraries. Enumerations are stored and passed as their
// ordinals: never reorder them.

#include <QString>

#include <functional>

// The type of a registered list.
enum TkvListType : int {
    ltUnknown = 0,
    ltCustom = 1,
    ltCustomer = 2,
    ltCoverLetter = 3,
    ltVendor = 4,
    ltUser = 5,
    ltSalesperson = 6,
    ltLaborItem = 7,
    ltLaborRate = 8,
    ltSalesTax = 9,
    ltProductionSpeed = 10,
    ltTerms = 11,
    ltDiscount = 12,
    ltJobStatusFlag = 13,
    ltAssembly = 14,
    ltMachine = 15,
    ltPartItem = 16,
    ltLiquidItem = 17,
    ltGarment = 18,
    ltOneDimensionalItem = 19,
    ltTwoDimensionalItem = 20,
    ltThreeDimensionalItem = 21,
    ltCustomMessage = 22,
    ltQuantityDiscount = 23,
    ltUpcharge = 24,
};

enum TkvUserPermissionLevel : int {
    plGeneralUser = 0,
    plManager = 1,
    plAdmin = 2,
};

enum TQLTermsType : int {
    ttEstimateTerms = 0,
    ttInvoiceTerms = 1,
};

// A single sales-tax rate or a group of rates.
enum TQLboSalesTaxType : int {
    stRate = 0,
    stGroup = 1,
};

struct TQLTime
{
    qint32 Hours = 0;
    qint32 Minutes = 0;
    qint32 Seconds = 0;
};

enum TInventoryAdjustmentType : int {
    iatSystem = 0,
    iatManual = 1,
};

enum TInventoryAdjustmentStatus : int {
    isNone = 0,
    isOnReserve = 1,
    isOnOrder = 2,
    isOnHand = 3,
};

// Whether a labor rate's base rate is per hour or per minute.
enum TQLBaseRateInterval : int {
    briHour = 0,
    briMinute = 1,
};

enum TkvTravelChargeMethod : int {
    tcmNoCharge = 0,
    tcmByMile = 1,
    tcmByHour = 2,
    tcmByJob = 3,
};

// Long operations report their progress through this: a text and a
// percentage.
using TkvProgressCallback = std::function<void(const QString& aText, qint32 aPercent)>;
