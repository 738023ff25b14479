/*
 * Gives the test order its defaults, its total and its validation rules, and registers the
 * factories of the test classes. Setting a trigger attribute leads to a recalculation, which
 * writes the total back into the order.
 */
#include "ModelTestClasses.h"

#include "Attribute.h"
#include "PersistentModel.h"

TQLboTestLine* TQLboTestOrder::Line() const
{
    return dynamic_cast<TQLboTestLine*>(Attribute(QStringLiteral("Line"))->ValueObject());
}

bool TQLboTestOrder::HasLine() const
{
    return Attribute(QStringLiteral("Line"))->HasValueObject();
}

void TQLboTestOrder::InitializeDefaults()
{
    // Set before the inherited defaults: must neither recalculate nor touch
    // the trigger list, which does not exist yet.
    SetFloatValue(QStringLiteral("Quantity"), 1);
    TQLboObject::InitializeDefaults();
    // The triggers can be added only after the inherited defaults, which set up the list.
    AddRecalcTriggers({QStringLiteral("Quantity"), QStringLiteral("Price"), QStringLiteral("Line")});
    AddExportableAttribute(QStringLiteral("Note"));
    AddExportableAttribute(QStringLiteral("Total"));
    AddExportableAttribute(QStringLiteral("NoSuchAttribute"));
}

void TQLboTestOrder::DoRecalculate()
{
    // Counted before Inside runs, so a pass that fails in there is counted too.
    ++Passes;
    if (Inside)
        Inside(this);
    // An order without a line adds 0. Quantity 2, price 5 and a line of 3 give a total of 13.
    const double line = HasLine() ? Line()->Amount() : 0;
    SetFloatValue(QStringLiteral("Total"), FloatValue(QStringLiteral("Quantity")) * FloatValue(QStringLiteral("Price")) + line);
}

void TQLboTestOrder::Validate()
{
    TQLboObject::Validate();
    // The first argument is the condition that must hold, so a quantity of 0 is an error.
    AddValidationError(FloatValue(QStringLiteral("Quantity")) > 0, QStringLiteral("Quantity must be positive"));
    AddValidationError(!StringValue(QStringLiteral("Note")).isEmpty(), QStringLiteral("Note cannot be blank"));
}

void RegisterModelTestClasses()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTestOrder"), MakeObjectFactory<TQLboTestOrder>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTestLine"), MakeObjectFactory<TQLboTestLine>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTestMember"), MakeObjectFactory<TQLboTestMember>());
}
