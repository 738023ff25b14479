#include "kvListLookup.h"

#include "Attribute.h"
#include "kvIntf.h"
#include "kvPluginObject.h"
#include "kvuiGuard.h"
#include "kvuiLookupCombo.h"
#include "kvuiMemTableModel.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

TkvListLookup::TkvListLookup(const QString& aListName, QWidget* aParent)
    : QWidget(aParent)
    , fListName(aListName)
{
    setObjectName(QStringLiteral("lookup") + aListName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fCombo = new TkvLookupCombo(this);
    fCombo->setObjectName(QStringLiteral("cb") + aListName);
    fCombo->setMinimumContentsLength(14);
    fCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fEditButton = new QToolButton(this);
    fEditButton->setObjectName(QStringLiteral("btnEdit") + aListName);
    fEditButton->setText(QStringLiteral("..."));
    fEditButton->setToolTip(tr("Edit list"));
    layout->addWidget(fCombo, 1);
    layout->addWidget(fEditButton);
    setFocusProxy(fCombo);
    setMinimumWidth(sizeHint().width());
    fModel = new TkvMemTableModel(this);
    connect(fEditButton, &QToolButton::clicked, this, kvGuarded([this] {
        if (fServices)
            fServices->GetListManager()->BrowseList(fListName, true);
    }));
    connect(fCombo, &TkvLookupCombo::KeyChanged, this, kvGuarded([this](const QString& aKey) { KeyChosen(aKey); }));
    connect(fCombo, &TkvLookupCombo::NotInList, this,
            kvGuarded([this](const QString& aText) { NameNotInList(aText); }));
}

TkvListLookup::~TkvListLookup()
{
    SetBinding(nullptr, QString());
}

void TkvListLookup::Fill(IQLHostServices* aServices, const QStringList& aKeepIDs)
{
    fServices = aServices;
    MemTable table;
    if (aServices)
        aServices->GetListManager()->CloneListTable(fListName, &table, true, aKeepIDs);
    FillFrom(table);
}

void TkvListLookup::FillFrom(const MemTable& aTable)
{
    const QScopedValueRollback showing(fShowing, true);
    fTable = aTable;
    // An empty list still has the two columns the box shows and keys on.
    for (const QString& column : {QStringLiteral("ID"), QStringLiteral("UniqueListName")})
        if (!fTable.HasColumn(column))
            fTable.AddColumn(column, QMetaType::fromType<QString>());
    fModel->SetTable(fTable, QStringLiteral("ID"));
    fCombo->SetList(fModel, fModel->ColumnIndex(QStringLiteral("UniqueListName")),
                    fModel->ColumnIndex(QStringLiteral("ID")));
    RefreshFromObject();
}

void TkvListLookup::SetBinding(TPersistentObject* aObject, const QString& aAttributeName)
{
    if (fObject && fObserver)
        fObject->RemoveChangeObserver(fObserver);
    fObserver = 0;
    fObject = aObject;
    fAttribute = aAttributeName;
    if (fObject)
        fObserver = fObject->AddChangeObserver([this](TPersistentObject*) { RefreshFromObject(); });
    RefreshFromObject();
}

void TkvListLookup::RefreshFromObject()
{
    if (!fObject)
        return;
    const TAttribute* attribute = fObject->Attribute(fAttribute);
    const QString key = attribute ? attribute->AsString() : QString();
    if (fCombo->Key() == key)
        return;
    const QScopedValueRollback showing(fShowing, true);
    fCombo->SetKey(key);
}

QString TkvListLookup::Key() const
{
    return fCombo->Key();
}

void TkvListLookup::SetKey(const QString& aKey)
{
    fCombo->SetKey(aKey);
}

QString TkvListLookup::Text() const
{
    return fCombo->currentText();
}

void TkvListLookup::KeyChosen(const QString& aKey)
{
    if (fShowing)
        return;
    if (fObject)
        if (TAttribute* attribute = fObject->Attribute(fAttribute))
            if (attribute->AsString() != aKey)
                attribute->SetAsString(aKey);
    emit KeyChanged(aKey);
}

void TkvListLookup::NameNotInList(const QString& aText)
{
    const bool added = fServices && fServices->GetListManager()->AddListMember(fListName, aText, false);
    if (added) {
        QStringList keep;
        if (!Key().isEmpty())
            keep << Key();
        Fill(fServices, keep);
        fCombo->setEditText(aText);
        fCombo->Commit();
        return;
    }
    fCombo->Revert();
    QTimer::singleShot(0, fCombo, [combo = fCombo] { combo->setFocus(); });
}

TkvListLookup* TkvListLookup::Named(const QString& aListName, const QString& aComboName, QWidget* aParent)
{
    auto* lookup = new TkvListLookup(aListName, aParent);
    lookup->fCombo->setObjectName(aComboName);
    lookup->setObjectName(QStringLiteral("lookup") +
                          (aComboName.startsWith(QStringLiteral("cb")) ? aComboName.mid(2) : aComboName));
    return lookup;
}
