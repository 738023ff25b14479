#pragma once

// A sales tax: a single rate, or a group whose rate is the sum of its
// member rates and whose tax is the sum of its members' taxes, each rounded
// to cents.

#include "qlboListMember.h"

#include <QList>

// One line of a tax breakdown: a sales tax's Id and its amount.
struct TQLSalesTaxDetail
{
    QString SalesTaxID;
    Currency Amount;
};
using TQLSalesTaxDetails = QList<TQLSalesTaxDetail>;

// Adds aAmount to the line of that tax, or appends a line for it.
void qlAddSalesTaxDetail(TQLSalesTaxDetails& aDetails, const QString& aSalesTaxID, Currency aAmount);
// Adds every line of aMore to aDetails; returns what they add up to.
Currency qlAddSalesTaxDetails(TQLSalesTaxDetails& aDetails, const TQLSalesTaxDetails& aMore);
// What the lines of a breakdown add up to.
Currency qlSalesTaxDetailsSum(const TQLSalesTaxDetails& aDetails);

// A tax line as text: the Id, "=" and the amount as an invariant decimal
// with every decimal it has and none more ("A=0.63", "B=9"), whatever the
// station's locale: the text is stored and read back like any other.
QString qlSalesTaxDetailText(const TQLSalesTaxDetail& aDetail);

class TQLboSalesTax : public TQLboListMemberIntf<TQLboListMember, IkvSalesTax>
{
public:
    explicit TQLboSalesTax(const TClassMetadata* aClass);

    // A group first stores its combined percentage, then answers it.
    double Percentage();
    // A group stores its combined percentage instead of aValue.
    void SetPercentage(double aValue) override;
    double Factor() { return Percentage() / 100.0; }
    // Stores aValue x 100 as the percentage, also for a group.
    void SetFactor(double aValue) override;
    TQLboSalesTaxType TaxType() const;
    // Switching to a rate removes every member tax.
    void SetTaxType(TQLboSalesTaxType aValue) override;

    // The tax on an amount: a rate rounds to four decimals, a group adds its
    // members' taxes each rounded to cents.
    Currency TaxTotalFor(double aTotal);
    // TaxTotalFor per rate: one line for a rate; a group's members each
    // rounded to cents as TaxTotalFor rounds them. The lines add up to
    // TaxTotalFor(aTotal).
    TQLSalesTaxDetails TaxSharesFor(double aTotal);
    // The same shares added to aShares (summed per tax); returns their sum.
    Currency AddTaxSharesFor(TQLSalesTaxDetails& aShares, double aTotal);
    // One line per rate (a group lists its members'): the tax on the total
    // less aDiscountPercent, rounded to cents.
    void FetchAmountsForTotal(TQLSalesTaxDetails& aDetails, double aTotal, double aDiscountPercent);
    // The same as lines "Id=amount" in the general number text.
    void FetchAmountsForTotal(QStringList& aStrings, double aTotal, double aDiscountPercent);

    // Member taxes of a group.
    int AddSalesTax(TQLboSalesTax* aTax);
    void InsertSalesTax(int aIndex, TQLboSalesTax* aTax);
    void DeleteSalesTax(int aIndex);
    int RemoveSalesTax(TQLboSalesTax* aTax);
    int IndexOfSalesTax(TQLboSalesTax* aTax) const;
    void ClearSalesTaxes();
    TQLboSalesTax* GetSalesTaxes(int aIndex) const;
    void SetSalesTaxes(int aIndex, TQLboSalesTax* aTax);
    int SalesTaxCount() const;

    // IkvSalesTax
    double GetFactor() override { return Factor(); }
    double GetPercentage() override { return Percentage(); }
    qint32 GetSalesTaxCount() override { return SalesTaxCount(); }
    TkvIntfPtr<IkvSalesTax> _GetSalesTaxes(qint32 aIndex) override;
    TQLboSalesTaxType GetTaxType() override { return TaxType(); }

protected:
    void InitializeDefaults() override;

private:
    double CombinedPercentage();
    TAttribute* Members() const;

    // Read for every taxed line of every recalculation: found once.
    TAttribute* fTaxType;
    TAttribute* fPercentage;
};

void qlboSalesTaxRegister();
