#include "kvuiPanes.h"

#include <QHash>

namespace {

QHash<QString, TkvPaneFactory>& Factories()
{
    static QHash<QString, TkvPaneFactory> factories;
    return factories;
}

} // namespace

void kvRegisterPane(const QString& aName, TkvPaneFactory aFactory)
{
    if (aFactory)
        Factories().insert(aName, std::move(aFactory));
    else
        Factories().remove(aName);
}

QWidget* kvCreatePane(const QString& aName, QWidget* aParent)
{
    const auto found = Factories().constFind(aName);
    return found == Factories().constEnd() ? nullptr : (*found)(aParent);
}

bool kvPaneRegistered(const QString& aName)
{
    return Factories().contains(aName);
}
