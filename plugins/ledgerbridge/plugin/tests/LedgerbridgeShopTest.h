#pragma once

// A shop on a real database with the host services the link's wizards use,
// and a simulated accounting company in memory whose clock the test sets:
// customers, taxes, discounts and documents made as the program makes them.

#include "ModelTestSupport.h"
#include "kvIntfImpl.h"
#include "qbSimulatedCompany.h"

#include <QDateTime>

#include <memory>

class TQLboCustomer;
class TQLboDiscount;
class TQLboEstimate;
class TQLboFinDoc;
class TQLboJob;
class TQLboSalesTax;

// Customers of the simulated company's sample records.
inline const QString Acme = QStringLiteral("Acme Hardware");
inline const QString Blue = QStringLiteral("Blue Cafe");

class LedgerbridgeShop : public ModelDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TObjectRef<TQLboCustomer> Customer(const QString& aName, const QString& aAcctLinkID = QString(),
                                       const QString& aPhone = QString());
    // The customer as the database holds it now.
    TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName);
    int CustomerCount(const QString& aName);
    TObjectRef<TQLboSalesTax> Tax(const QString& aName, double aPercent);
    TObjectRef<TQLboDiscount> Discount(const QString& aName, double aPercent);
    // A line priced at aEach x aQuantity, taxed with aTax when given.
    struct TLine
    {
        QString Description;
        double Each = 0;
        double Quantity = 1;
        TQLboSalesTax* Tax = nullptr;
        QString PluginName{};
        QString PluginData{};
    };
    // A stored estimate or job of the customer with these lines.
    TObjectRef<TQLboFinDoc> Document(bool aJob, const QString& aNumber, TQLboCustomer* aCustomer,
                                     const QList<TLine>& aLines, TQLboDiscount* aDiscount = nullptr);
    // The document's AcctLinkID as the database holds it.
    QString StoredLink(const QString& aDocumentID);

    TkvIntfPtr<TIQLHostServices> Services;
    TkvIntfPtr<IQLListManager> Lists;
    std::shared_ptr<TqbSimulatedCompany> Company;
    // What the simulated company's clock reads; moves a second per reading.
    QDateTime CompanyTime;
};
