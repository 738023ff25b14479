#pragma once

// A quantity discount stepped by the number of pieces: so many percent for
// every NumPieces pieces, up to a ceiling.

#include "qlboListMember.h"

class TQLboQuantityDiscount : public TQLboListMemberIntf<TQLboListMember, IkvQuantityDiscount>
{
public:
    explicit TQLboQuantityDiscount(const TClassMetadata* aClass);

    // kvQuantityDiscountPercent on this record's values: 0 for one piece and
    // whenever NumPieces is not positive.
    double DiscountPercentForQuantity(double aQuantity) override;

    qint32 GetNumPieces() override;
    void SetNumPieces(qint32 aValue) override;
    double GetDiscountPerNumPieces() override;
    void SetDiscountPerNumPieces(double aValue) override;
    double GetMaxDiscount() override;
    void SetMaxDiscount(double aValue) override;

protected:
    void InitializeDefaults() override;
};

void qlboQuantityDiscountRegister();
