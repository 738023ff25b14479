#pragma once

// Small business classes that exercise the base: an order whose total is
// quantity x price (recalculated on a change of either), with an embedded
// line and a reference to a sales tax; a plain list member.

#include "qlboListMember.h"

#include <functional>

class TQLboTestLine : public TQLboObject
{
public:
    using TQLboObject::TQLboObject;
    double Amount() const { return FloatValue(QStringLiteral("Amount")); }
    void SetAmount(double a) { SetFloatValue(QStringLiteral("Amount"), a); }
};

class TQLboTestOrder : public TQLboObject
{
public:
    using TQLboObject::TQLboObject;
    void SetQuantity(double a) { SetFloatValue(QStringLiteral("Quantity"), a); }
    void SetPrice(double a) { SetFloatValue(QStringLiteral("Price"), a); }
    double Total() const { return FloatValue(QStringLiteral("Total")); }
    TQLboTestLine* Line() const;
    bool HasLine() const;
    int Passes = 0;
    // Runs inside DoRecalculate when set (re-entry and failure tests).
    std::function<void(TQLboTestOrder*)> Inside;
    // What the InitializeDefaults of a subclass may do before the inherited
    // call: set a trigger attribute before the lists exist.
    bool RecalcSeenDuringConstruction = false;

protected:
    void InitializeDefaults() override;
    void DoRecalculate() override;
    void Validate() override;
};

class TQLboTestMember : public TQLboListMemberIntf<TQLboListMember, IkvListMember>
{
public:
    using TQLboListMemberIntf::TQLboListMemberIntf;
};

void RegisterModelTestClasses();
