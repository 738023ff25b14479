#include "qbTypes.h"

#include "qbError.h"
#include "qbFormat.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TqbItemType, const char*>, 12> cItemElements{{
    {TqbItemType::Service, "ItemService"},
    {TqbItemType::NonInventory, "ItemNonInventory"},
    {TqbItemType::OtherCharge, "ItemOtherCharge"},
    {TqbItemType::Inventory, "ItemInventory"},
    {TqbItemType::InventoryAssembly, "ItemInventoryAssembly"},
    {TqbItemType::FixedAsset, "ItemFixedAsset"},
    {TqbItemType::Subtotal, "ItemSubtotal"},
    {TqbItemType::Discount, "ItemDiscount"},
    {TqbItemType::Payment, "ItemPayment"},
    {TqbItemType::SalesTax, "ItemSalesTax"},
    {TqbItemType::SalesTaxGroup, "ItemSalesTaxGroup"},
    {TqbItemType::Group, "ItemGroup"},
}};

} // namespace

bool TqbAddress::IsEmpty() const
{
    return *this == TqbAddress();
}

QDateTime TqbCustomer::ModifiedTime() const
{
    if (TimeModified.isValid())
        return TimeModified;
    if (TimeModifiedText.isEmpty())
        throw EqbError(QStringLiteral("QuickBooks sent no TimeModified for the customer \"%1\".").arg(FullName));
    return qbParseDateTime(TimeModifiedText, QStringLiteral("TimeModified"));
}

QString qbItemTypeElement(TqbItemType aType)
{
    for (const auto& [type, element] : cItemElements)
        if (type == aType)
            return QString::fromLatin1(element);
    return QString();
}

std::optional<TqbItemType> qbItemTypeFromElement(const QString& aElement)
{
    for (const auto& [type, element] : cItemElements)
        if (aElement == QLatin1String(element))
            return type;
    return std::nullopt;
}
