#include "loRzMenuButtonBuilder.h"

#include "kvuiFormConventions.h"
#include "kvuiMenuUtils.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

int ColumnNamed(const QAbstractItemModel* aModel, const QString& aName)
{
    for (int c = 0; c < aModel->columnCount(); ++c)
        if (aModel->headerData(c, Qt::Horizontal).toString() == aName)
            return c;
    return -1;
}

} // namespace

QToolButton* kvBuildRzMenuButton(const QList<TkvMemberCategory>& aMembers, QWidget* aOwner)
{
    auto* button = new QToolButton(aOwner);
    button->setObjectName(QStringLiteral("MenuButton"));
    button->setToolTip(QString());
    button->setPopupMode(QToolButton::InstantPopup);
    auto* popup = new QMenu(button);
    popup->setObjectName(QStringLiteral("PopupMenu"));
    popup->setToolTipsVisible(false);
    button->setMenu(popup);

    QList<TkvMemberCategory> members = aMembers;
    std::stable_sort(members.begin(), members.end(), [](const TkvMemberCategory& a, const TkvMemberCategory& b) {
        const int byName = a.first.compare(b.first, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });

    const QString uncategorized = QCoreApplication::translate("loRzMenuButtonBuilder", "Uncategorized");
    QList<QPair<QString, QMenu*>> categories;
    for (const TkvMemberCategory& member : members) {
        const QString category = member.second.isEmpty() ? uncategorized : member.second;
        QMenu* sub = nullptr;
        for (const auto& c : categories)
            if (c.first == category)
                sub = c.second;
        if (!sub) {
            sub = popup->addMenu(kvMenuText(category));
            sub->setObjectName(QStringLiteral("Category") + QString::number(categories.size()));
            categories.append({category, sub});
        }
        kvAddNameEntry(sub, member.first);
    }
    return button;
}

QToolButton* kvBuildRzMenuButton(const QAbstractItemModel* aDataSet, QWidget* aOwner)
{
    QList<TkvMemberCategory> members;
    if (aDataSet) {
        const int nameColumn = ColumnNamed(aDataSet, QStringLiteral("UniqueListName"));
        const int categoryColumn = ColumnNamed(aDataSet, QStringLiteral("Category"));
        for (int row = 0; row < aDataSet->rowCount(); ++row) {
            const QString name =
                nameColumn >= 0 ? aDataSet->index(row, nameColumn).data().toString() : QString();
            const QString category =
                categoryColumn >= 0 ? aDataSet->index(row, categoryColumn).data().toString() : QString();
            members.append({name, category});
        }
    }
    return kvBuildRzMenuButton(members, aOwner);
}
