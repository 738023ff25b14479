#pragma once

// A figure of a calculation written to the variables channel under its own
// name on its way out, so that a priced line can be followed in the log.

#include "kvuiDMCodeSite.h"
#include "kvCurrency.h"

#include <QVariant>

#include <type_traits>

template <class T>
T kvLogged(const char* aName, T aValue)
{
    if (CSVars.IsEnabled()) {
        if constexpr (std::is_same_v<T, Currency>)
            CSVars.Send(QLatin1String(aName), QVariant(aValue.ToString()));
        else
            CSVars.Send(QLatin1String(aName), QVariant(aValue));
    }
    return aValue;
}
