#include "kvListTypes.h"

QString kvListMemberClassName(TkvListType aListType)
{
    switch (aListType) {
    case ltUnknown: return QString();
    case ltCustom: return QStringLiteral("TQLboCustom");
    case ltCustomer: return QStringLiteral("TQLboCustomer");
    case ltCoverLetter: return QStringLiteral("TQLboCoverLetter");
    case ltVendor: return QStringLiteral("TQLboVendor");
    case ltUser: return QStringLiteral("TQLboUser");
    case ltSalesperson: return QStringLiteral("TQLboSalesperson");
    case ltLaborItem: return QStringLiteral("TQLboLaborItem");
    case ltLaborRate: return QStringLiteral("TQLboLaborRate");
    case ltSalesTax: return QStringLiteral("TQLboSalesTax");
    case ltProductionSpeed: return QStringLiteral("TQLboProductionSpeed");
    case ltTerms: return QStringLiteral("TQLboTerms");
    case ltDiscount: return QStringLiteral("TQLboDiscount");
    case ltJobStatusFlag: return QStringLiteral("TQLboJobStatusFlag");
    case ltAssembly: return QStringLiteral("TQLboAssemblyItem");
    case ltMachine: return QStringLiteral("TQLboMachine");
    case ltPartItem: return QStringLiteral("TQLboPartItem");
    case ltLiquidItem: return QStringLiteral("TQLboLiquidItem");
    case ltGarment: return QStringLiteral("TQLboGarment");
    case ltOneDimensionalItem: return QStringLiteral("TQLboOneDimensionalItem");
    case ltTwoDimensionalItem: return QStringLiteral("TQLboTwoDimensionalItem");
    case ltThreeDimensionalItem: return QStringLiteral("TQLboThreeDimensionalItem");
    case ltCustomMessage: return QStringLiteral("TQLboCustomMessage");
    case ltQuantityDiscount: return QStringLiteral("TQLboQuantityDiscount");
    case ltUpcharge: return QStringLiteral("TQLboUpcharge");
    }
    return QString();
}
