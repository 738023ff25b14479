#pragma once

// The selection of an open list and its references to documents.

#include "kvNewOpenListIntf.h"

#include <QList>

class TNewOpenListRef : public TkvInterfacedObject<INewOpenListItemRef>
{
public:
    TNewOpenListRef(const QString& aID, const QString& aClassName);

    QString GetInstantClassName() override { return fInstantClassName; }
    QString GetID() override { return fID; }
    const TClassMetadata* GetInstantClass() override;

private:
    QString fID;
    QString fInstantClassName;
};

class TNewOpenListSelection : public TkvInterfacedObject<INewOpenListSelection>
{
public:
    qint32 GetCount() override { return qint32(fSelectionList.size()); }
    bool GetFrozen() override { return FFrozen; }
    void SetFrozen(bool aValue) override { FFrozen = aValue; }
    TkvIntfPtr<INewOpenListItemRef> GetItemRefs(qint32 aIndex) override;
    TObjectRef<TPersistentObject> GetItems(qint32 aIndex) override;
    void AddSelectionItem(const QString& aID, const QString& aClassName) override;
    void Clear() override;
    void Copy(INewOpenListSelection* aOpenListSelection) override;

private:
    QList<TkvIntfPtr<INewOpenListItemRef>> fSelectionList;
    bool FFrozen = false;
};

// The document of that class and Id read from the database; null when the
// class is unknown or the document is gone.
TObjectRef<TPersistentObject> kvRetrieveDocument(const QString& aClassName, const QString& aID);
