#pragma once

// Databases in the layout the previous generation of the program left
// behind, on either engine, so that the upgrade's conversions run on real
// rows: a document's whole line-item tree as one XML text in FinDocs, the
// counters in one row of HighNumbers, descriptions of customers and vendors
// that the upgrade turns into notes, templates under an old plug-in id, and
// whatever else the tests put in. Only the columns the old layout and the
// conversions need are made; the connect adds the rest of the model.

#include <QString>
#include <QStringList>
#include <QVariant>

class TBroker;

class TOldLayoutFixture
{
public:
    explicit TOldLayoutFixture(TBroker* aBroker) : fBroker(aBroker) {}

    // The tables of the old layout, with the model version record.
    void CreateTables(double aModelVersion);
    void SetCounters(const QString& aHighEstimateNumber, const QString& aHighDepositNumber);
    void AddDocument(const QString& aId, const QString& aClass, const QVariant& aNumber, const QString& aLineItemXml);
    void AddCustomer(const QString& aId, const QString& aName, const QString& aDescription);
    void AddVendor(const QString& aId, const QString& aName, const QString& aDescription);
    void AddUser(const QString& aId, const QString& aName);
    void AddTemplate(const QString& aId, const QString& aPluginID);
    void AddStatusFlag(const QString& aId, const QString& aName, int aType);
    void AddSetting(const QString& aName, const QString& aValue);

    // A line item as the old program wrote it: the attribute elements in
    // aFields ("Name=value" pairs, the value written as text) and, under
    // <LineItems>, the sub-items given.
    static QString LineItem(const QStringList& aFields, const QStringList& aSubItems = {},
                            const QString& aQuantityDiscountId = QString(), const QString& aSalesTaxId = QString(),
                            const QString& aMaterialCost = QString());

private:
    void Insert(const QString& aTable, const QStringList& aColumns, const QVariantList& aValues);
    TBroker* fBroker;
};
