#pragma once

// The gallery's sample database: an SQLite database in a scratch folder with
// a few sales taxes, terms and discounts, and the cached lists loaded.

#include "kvuiListModel.h"

#include <QString>

class TDM_DB;
class TkvCachedList;

class TGallerySample
{
public:
    // Creates and fills the database in aFolder.
    explicit TGallerySample(const QString& aFolder);
    ~TGallerySample();
    TGallerySample(const TGallerySample&) = delete;
    TGallerySample& operator=(const TGallerySample&) = delete;

    TkvCachedList* List(const QString& aName) const;
    // The sample database's data folder.
    const QString& Folder() const { return fFolder; }

private:
    void Seed();

    TDM_DB* fDB = nullptr;
    QString fFolder;
};

// A cached list as the window layer's list models read it.
class TCachedListSource : public IkvListSource
{
public:
    explicit TCachedListSource(TkvCachedList* aList) : fList(aList) {}

    bool HoldsClass(const QString& aClassName) const override;
    MemTable Members() const override;
    QVariantList Member(const QString& aId) const override;

private:
    TkvCachedList* fList;
};
