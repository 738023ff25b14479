#include "kvOpenListController.h"

#include "Attribute.h"
#include "Broker.h"
#include "IsoDateTime.h"
#include "PersistentModel.h"
#include "kvNewOpenListIntfImpl.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvuiBasicForm.h"
#include "kvuiMemTableModel.h"
#include "qlboBaseDoc.h"
#include "qlboErrors.h"
#include "qlboObject.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QApplication>
#include <QCursor>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Rows whose column shows exactly the filter's text.
class TkvOpenListFilterModel : public QSortFilterProxyModel
{
public:
    void SetEquality(int aColumn, const QString& aValue)
    {
        fColumn = aColumn;
        fValue = aValue;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const override
    {
        if (fColumn < 0)
            return true;
        const QModelIndex index = sourceModel()->index(aSourceRow, fColumn, aSourceParent);
        return index.data(TkvMemTableModel::RawValueRole).toString() == fValue;
    }

private:
    int fColumn = -1;
    QString fValue;
};

QVariant DateValue(const QVariant& aValue)
{
    if (aValue.isNull())
        return QVariant(QMetaType::fromType<QDateTime>());
    if (aValue.typeId() == QMetaType::QDateTime)
        return aValue.toDateTime();
    return ParseIsoDateTime(aValue.toString());
}

// The values of the attributes the copy's class shares with the source's by
// name and kind, whatever the relation of the two classes (an estimate's
// into a job): plain values and references as they are, parts copied.
void CopySharedValues(TPersistentObject& aCopy, const TPersistentObject& aSource)
{
    auto* object = dynamic_cast<TQLboObject*>(&aCopy);
    if (object)
        object->RecalculateOff();
    const auto on = qScopeGuard([object] {
        if (object)
            object->RecalculateOn();
    });
    for (int i = 0; i < aCopy.AttributeCount(); ++i) {
        TAttribute* dst = aCopy.AttributeAt(i);
        const TAttribute* src = aSource.FindAttribute(dst->Name());
        if (!src || src->Kind() != dst->Kind())
            continue;
        switch (dst->Kind()) {
        case TAttributeKind::Reference:
            if (src->HasValueObject())
                dst->SetValueObject(src->ValueObject());
            else if (!src->ReferenceId().isEmpty())
                dst->SetReference(src->ReferenceClass(), src->ReferenceId());
            else
                dst->SetValueObject(nullptr);
            break;
        case TAttributeKind::References:
            dst->Clear();
            for (int r = 0; r < src->Count(); ++r)
                dst->AddReference(src->ItemClass(r), src->ItemId(r));
            break;
        case TAttributeKind::Part:
            if (src->Count() == 0 || !src->Item(0))
                dst->Clear();
            else
                dst->SetValueObject(src->Item(0)->Clone().Get());
            break;
        case TAttributeKind::Parts:
            dst->Clear();
            for (int p = 0; p < src->Count(); ++p)
                if (TPersistentObject* part = src->Item(p))
                    dst->Add(part->Clone().Get());
            break;
        default:
            aCopy.SetValue(dst->Name(), aSource.Value(dst->Name()));
        }
    }
}

TkvUserPermissionLevel CurrentLevel()
{
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel();
    return TBasicForm::LoggedInPermissionLevel().value_or(plGeneralUser);
}

} // namespace

QString kvOpenListRefusal(TkvOpenListOperation aOperation)
{
    if (aOperation != oloDelete && aOperation != oloArchive)
        return QString();
    if (SystemSettings && SystemSettings->CheckedOut())
        return aOperation == oloDelete
                   ? QStringLiteral("Documents cannot be deleted in a checked-out copy of the database.")
                   : QStringLiteral("Documents cannot be archived in a checked-out copy of the database.");
    if (aOperation == oloDelete && CurrentLevel() == plGeneralUser)
        return QStringLiteral("You do not have permission to delete documents.");
    return QString();
}

TkvOpenList::TkvOpenList()
    : FMemTable(std::make_unique<TkvMemTableModel>()),
      fFiltered(std::make_unique<TkvOpenListFilterModel>()),
      FSelection(new TNewOpenListSelection)
{
    fFiltered->setSourceModel(FMemTable.get());
}

TkvOpenList::~TkvOpenList() = default;

TBroker* TkvOpenList::Broker() const
{
    TBroker* broker = fBroker ? fBroker : qlBroker();
    if (!broker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    return broker;
}

QString TkvOpenList::Ident(const QString& aName) const
{
    return Broker()->Identifier(aName);
}

QString TkvOpenList::TableOf(const QString& aClassName) const
{
    return Ident(TPersistentModel::Live()->TableName(aClassName));
}

QString TkvOpenList::ArchiveCondition(const QString& aColumn, QVariantMap& aParams)
{
    if (fOpenListFilter == olfAll)
        return QString();
    aParams.insert(QStringLiteral(":Archived"), Broker()->BindBoolean(fOpenListFilter == olfArchivedOnly));
    return QStringLiteral("%1 = :Archived").arg(aColumn);
}

QAbstractItemModel* TkvOpenList::GetFilteredModel()
{
    return fFiltered.get();
}

qint32 TkvOpenList::GetItemCount()
{
    return fFiltered->rowCount();
}

QVariantList TkvOpenList::ReadRow(const QSqlQuery& aQuery) const
{
    const QStringList columns = Columns();
    QVariantList row;
    row.reserve(columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QVariant value = aQuery.value(c);
        const QString& name = columns.at(c);
        if (name == QLatin1String("Date") || name == QLatin1String("DueDate"))
            row.append(DateValue(value));
        else if (name == QLatin1String("Archived"))
            row.append(value.isNull() ? false : value.toBool());
        else if (name == QLatin1String("NumericNumber"))
            row.append(value.isNull() ? QVariant() : QVariant(value.toInt()));
        else
            row.append(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString()));
    }
    return row;
}

void TkvOpenList::RefreshList()
{
    const TkvOpenListSql list = GetListSQL();
    QSqlQuery query = kvgSqlTunnel->kvCreateQuery(list.Sql, list.Params, Broker());
    MemTable table;
    for (const QString& column : Columns())
        table.AddColumn(column);
    while (query.next())
        table.AppendRow(ReadRow(query));
    FMemTable->SetTable(std::move(table), QStringLiteral("Id"));
}

void TkvOpenList::SetFilter(TkvOpenListFilter aValue)
{
    fOpenListFilter = aValue;
    RefreshList();
}

void TkvOpenList::SetFilterString(const QString& aValue)
{
    fFilterString = aValue;
    auto* filter = static_cast<TkvOpenListFilterModel*>(fFiltered.get());
    const qsizetype at = aValue.indexOf(QLatin1Char('='));
    if (aValue.isEmpty() || at <= 0) {
        filter->SetEquality(-1, QString());
        return;
    }
    filter->SetEquality(FMemTable->ColumnIndex(aValue.left(at).trimmed()), aValue.mid(at + 1));
}

void TkvOpenList::SelectItemByID(const QString& aClassName, const QString& aID)
{
    FSelection->Clear();
    FSelection->AddSelectionItem(aID, aClassName);
}

void TkvOpenList::UpdateSelection(TkvOpenListOperation aOperation, const TClassMetadata* aDestClassForCopy)
{
    const QString refusal = kvOpenListRefusal(aOperation);
    if (!refusal.isEmpty())
        throw EQLboInvalidOperation(refusal);
    // Storing and disposing send events whose handlers would otherwise
    // rebuild the selection while it is walked.
    FSelection->SetFrozen(true);
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([&] {
        if (cursor)
            QApplication::restoreOverrideCursor();
        FSelection->SetFrozen(false);
    });
    for (qint32 i = 0; i < FSelection->GetCount(); ++i) {
        const auto ref = FSelection->GetItemRefs(i);
        UpdateSingleItem(ref->GetInstantClassName(), ref->GetID(), aOperation, aDestClassForCopy);
    }
}

QSqlQuery TkvOpenList::RowQuery(const QString& aID)
{
    const TkvOpenListSql row = GetRowSQL(aID);
    return kvgSqlTunnel->kvCreateQuery(row.Sql, row.Params, Broker());
}

void TkvOpenList::UpdateSingleItem(const QString& aClassName, const QString& aID, TkvOpenListOperation aOperation,
                                   const TClassMetadata* aDestClassForCopy)
{
    switch (aOperation) {
    case oloDelete:
        DeleteByID(aClassName, aID);
        break;
    case oloUpdate:
        if (FMemTable->KeyRow(aID) >= 0) {
            QSqlQuery query = RowQuery(aID);
            if (query.next())
                FMemTable->StoreRow(ReadRow(query));
            else // deleted, or no longer passing the archive filter
                FMemTable->RemoveKey(aID);
        } else {
            UpdateSingleItem(aClassName, aID, oloAdd, nullptr);
        }
        break;
    case oloArchive:
        ArchiveByID(aClassName, aID);
        break;
    case oloCopy:
        CopyByID(aClassName, aID, aDestClassForCopy);
        break;
    case oloAdd: {
        QSqlQuery query = RowQuery(aID);
        if (query.next())
            FMemTable->StoreRow(ReadRow(query));
        break;
    }
    }
}

void TkvOpenList::DeleteByID(const QString& aClassName, const QString& aID)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        DeleteDocument(document.Get());
}

void TkvOpenList::ArchiveByID(const QString& aClassName, const QString& aID)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        ArchiveDocument(document.Get());
}

void TkvOpenList::CopyByID(const QString& aClassName, const QString& aID, const TClassMetadata* aDestClass)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        CopyDocument(document.Get(), aDestClass);
}

void TkvOpenList::DeleteDocument(TPersistentObject* aDocument)
{
    const QString id = aDocument->Id();
    aDocument->Dispose();
    FMemTable->RemoveKey(id);
}

void TkvOpenList::ArchiveDocument(TPersistentObject* aDocument)
{
    auto* document = dynamic_cast<TQLboBaseDoc*>(aDocument);
    if (!document)
        throw EQLboInvalidOperation(QStringLiteral("Only documents can be archived"));
    document->SetArchived(true);
    document->StoreMe();
    // The row follows when the frame hears the commit.
}

void TkvOpenList::CopyDocument(TPersistentObject* aDocument, const TClassMetadata* aDestClass)
{
    const QString className = aDestClass ? aDestClass->Name() : aDocument->ClassName();
    TObjectRef<TPersistentObject> copy = TPersistentObject::Create(className);
    copy->SetBroker(aDocument->Broker());
    CopySharedValues(*copy, *aDocument);
    PrepareCopy(copy.Get());
    if (auto* object = dynamic_cast<TQLboObject*>(copy.Get()))
        object->StoreMe();
    else
        copy->Store();
    UpdateSingleItem(copy->ClassName(), copy->Id(), oloAdd, nullptr);
}
