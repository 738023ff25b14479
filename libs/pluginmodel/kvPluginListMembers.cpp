/*
 * Ties a plug-in's wrapper object to one member of a named host list and passes property calls
 * through to that member. A list name and a member ID select the member. The first property call
 * goes through ListMember to LoadListMember, which asks the host's list manager for the member or
 * has a new one created, then keeps it until the list or ID changes. Extra attributes of
 * subclasses are copied in from XML held by the member. Subclasses name their list while
 * initializing, which has to happen before an ID is set or a property is read.
 */
#include "kvPluginListMembers.h"

#include "PersistenceError.h"
#include "kvObjectXML.h"
#include "kvAssert.h"
#include "kvPluginSettings.h"
#include "kvPricingRules.h"
#include "kvuiDMCodeSite.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace {

// Fetches the manager anew for each load and throws instead of returning null, so callers can use
// the result unchecked.
TkvIntfPtr<IQLListManager> ListManager()
{
    if (!HostServices)
        throw EkvAssertionFailed(QStringLiteral("The plug-in objects have no host services"), QStringLiteral(__FILE__),
                                 __LINE__);
    auto manager = HostServices->GetListManager();
    if (!manager)
        throw EkvAssertionFailed(QStringLiteral("The host offers no list manager"), QStringLiteral(__FILE__), __LINE__);
    return manager;
}

} // namespace

// ------------------------------------------------------------ TkvpboListMember

TkvpboListMember::TkvpboListMember(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

void TkvpboListMember::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    fIsNew = true;
    fListMember = nullptr;
    fLastListMemberID.clear();
}

// A member ID has meaning only within its list, so changing the list drops both the ID and the
// loaded member. Set the list first and the ID second; in the other order the ID is lost. Nothing
// is loaded here.
void TkvpboListMember::SetListName(const QString& aValue)
{
    fListNameAttr->SetAsString(aValue);
    fListMemberIDAttr->SetAsString(QString());
    fListMember = nullptr;
}

// Binds at once instead of waiting for the first read, so ListName must already be set or
// LoadListMember throws. If the list has no member with this ID, the wrapper ends up with the ID
// of a newly created member, not with aValue.
void TkvpboListMember::SetListMemberID(const QString& aValue)
{
    if (CSMisc.IsEnabled())
        CSMisc.Send(ClassName() + QStringLiteral(" Setting ListMemberID"), aValue);
    // Without this exit, clearing the ID of a stub would make LoadListMember create a host member.
    if (aValue.isEmpty() && fIsNew)
        return;
    if (aValue == ListMemberID())
        return;
    // Has to be read before the next line overwrites the attribute.
    fLastListMemberID = ListMemberID();
    fListMemberIDAttr->SetAsString(aValue);
    fListMember = nullptr;
    LoadListMember();
}

TkvIntfPtr<IkvListMember> TkvpboListMember::ListMember()
{
    if (!fListMember) {
        // The flag tells LoadListMember to bind quietly. It is rolled back when the scope ends,
        // even if loading throws, so a later SetListMemberID still notifies.
        const QScopedValueRollback reading(fBindingForRead, true);
        LoadListMember();
    }
    return fListMember;
}

TPersistentObjectRef TkvpboListMember::XMLToInstantObject(const QString& aXML)
{
    if (aXML.trimmed().isEmpty())
        return {};
    return kvXMLToInstantObject(aXML);
}

// Copies the persistent attributes of the object that aXML describes into
// this wrapper, all but the member's ID: the member the caller chose is
// aMemberID, whatever ID its plug-in data names (a copied member carries
// the original's). Extras that name no list keep the member in aListName.
// The text must name a class the model knows and that is related to this
// one; anything else is reported, never cast blindly.
void TkvpboListMember::TakeValuesFrom(const QString& aXML, const QString& aMemberID, const QString& aListName)
{
    // The object built from the XML is only a temporary source: its ID and list are corrected
    // first, then everything is assigned in one go. Blank text leaves the wrapper untouched.
    TPersistentObjectRef source;
    try {
        source = XMLToInstantObject(aXML);
        if (!source)
            return;
        source->DisableChanges();
        // If member B2 was copied from A1, its XML still says A1. Writing B2 into the source
        // before Assign means this wrapper never takes on A1, not even briefly. The attribute is
        // looked up by name and may be absent, as the source can be of another class.
        if (TAttribute* id = source->FindAttribute(fListMemberIDAttr->Name()))
            id->SetAsString(aMemberID);
        if (TAttribute* list = source->FindAttribute(fListNameAttr->Name()); list && list->AsString().isEmpty())
            list->SetAsString(aListName);
        Assign(*source);
    } catch (const EPersistenceError& e) {
        // Rethrown with the wrapper's class name added, so the message tells which kind of object
        // could not be read. Other exception types pass through unchanged.
        throw EPersistenceError(
            QStringLiteral("The plug-in data of the list member cannot be read into a %1: %2").arg(ClassName(), e.Message()));
    }
}

// Three outcomes: a known ID binds to the stored member and copies its extras; an unknown or empty
// ID creates a member and takes over its ID; no member at all throws. A quiet bind to a stored
// member returns early and so skips NotifyChanged at the end.
void TkvpboListMember::LoadListMember()
{
    if (ListName().isEmpty())
        throw EkvAssertionFailed(QStringLiteral("Cannot retrieve a ListMember without ListName being set!"),
                                 QStringLiteral(__FILE__), __LINE__);
    auto manager = ListManager();
    fListMember = nullptr;
    const QString chosenID = ListMemberID();
    if (!chosenID.isEmpty()) {
        fListMember = manager->RetrieveItemByID(ListName(), chosenID);
        // An ID that finds nothing turns the wrapper back into a stub, and the branch for new
        // members below takes over.
        fIsNew = !fListMember;
    }
    if (fListMember) {
        const QString extras = fListMember->GetPluginDataObject();
        if (fBindingForRead) {
            // Reading a property binds the wrapper to the member it names:
            // no change of the wrapper, no event, no recalculation of the
            // object that owns it.
            const bool wasChanged = IsChanged();
            DisableChanges();
            // Runs on return and on an exception alike, so a failed read of the extras cannot
            // leave change tracking switched off. The earlier changed mark is put back as it was,
            // set or not.
            const auto quiet = qScopeGuard([this, wasChanged] {
                EnableChanges();
                SetChanged(wasChanged);
            });
            if (!extras.trimmed().isEmpty())
                TakeValuesFrom(extras, chosenID, ListName());
            return;
        }
        if (!extras.trimmed().isEmpty())
            TakeValuesFrom(extras, chosenID, ListName());
    } else {
        fListMember = manager->CreateNewListMember(ListName());
        if (fListMember) {
            // Written straight to the attribute, because SetListMemberID would start another load.
            fListMemberIDAttr->SetAsString(fListMember->GetID());
            fIsNew = true;
        }
    }
    if (!fListMember)
        throw EkvAssertionFailed(QStringLiteral("Assertion failure"), QStringLiteral(__FILE__), __LINE__);
    // Marked changed as a value set by code would be: the object that owns
    // the wrapper hears of the new member too (a line reprices with it).
    NotifyChanged();
}

// Only the list and ID are kept, not the pointer passed in. Extras are assigned before the ID is
// written, so the member's own ID has the last word.
void TkvpboListMember::SetListMember(IkvListMember* aValue)
{
    kvAssert(aValue, "No list member given");
    const QString extras = aValue->GetPluginDataObject();
    if (!extras.trimmed().isEmpty())
        TakeValuesFrom(extras, aValue->GetID(), aValue->GetListID());
    else
        fListNameAttr->SetAsString(aValue->GetListID());
    fListMemberIDAttr->SetAsString(aValue->GetID());
    fListMember = nullptr;
}

// A wrapper not yet bound is loaded first, which can create the member that is then stored.
void TkvpboListMember::StoreMe()
{
    ListMember()->StoreMe();
}

// Called by Checked when the loaded member does not offer the requested interface; it never
// returns.
void TkvpboListMember::FailKind(const char* aKind)
{
    throw EkvAssertionFailed(QStringLiteral("The list member %1 of %2 is not a %3")
                                 .arg(ListMemberID(), ListName(), QLatin1String(aKind)),
                             QStringLiteral(__FILE__), __LINE__);
}

// Each of these accessors may trigger the load, so even a getter throws when no list name is set
// and can create a member when the ID is empty.
QString TkvpboListMember::AcctLinkID() { return ListMember()->GetAcctLinkID(); }
void TkvpboListMember::SetAcctLinkID(const QString& aValue) { ListMember()->SetAcctLinkID(aValue); }
bool TkvpboListMember::Active() { return ListMember()->GetActive(); }
void TkvpboListMember::SetActive(bool aValue) { ListMember()->SetActive(aValue); }
QDateTime TkvpboListMember::CreatedDateTime() { return ListMember()->GetCreatedDateTime(); }
QString TkvpboListMember::Description() { return ListMember()->GetDescription(); }
void TkvpboListMember::SetDescription(const QString& aValue) { ListMember()->SetDescription(aValue); }
QString TkvpboListMember::ListID() { return ListMember()->GetListID(); }
void TkvpboListMember::SetListID(const QString& aValue) { ListMember()->SetListID(aValue); }
bool TkvpboListMember::Locked() { return ListMember()->GetLocked(); }
void TkvpboListMember::SetLocked(bool aValue) { ListMember()->SetLocked(aValue); }
QDateTime TkvpboListMember::ModifiedDateTime() { return ListMember()->GetModifiedDateTime(); }
QString TkvpboListMember::PluginDataObject() { return ListMember()->GetPluginDataObject(); }
void TkvpboListMember::SetPluginDataObject(const QString& aValue) { ListMember()->SetPluginDataObject(aValue); }
QString TkvpboListMember::UniqueListName() { return ListMember()->GetUniqueListName(); }
void TkvpboListMember::SetUniqueListName(const QString& aValue) { ListMember()->SetUniqueListName(aValue); }

// ------------------------------------------------------ two-dimensional items

double TkvpboTwoDimensionalItem::Area(TQLUnit aSquareUnits)
{
    auto width = Width();
    auto height = Height();
    // Sides may be in different units, so both become inches before multiplying. 24 by 36 inches
    // gives 864 square inches, or 6 when square feet are asked for.
    const double w = QLConvertDistance(width->GetValue(), width->GetUnitType(), euInches);
    const double h = QLConvertDistance(height->GetValue(), height->GetUnitType(), euInches);
    return QLConvertArea(w * h, euSqInches, aSquareUnits);
}

TkvIntfPtr<IkvMeasure> TkvpboTwoDimensionalItem::ShortSide()
{
    auto width = Width();
    auto height = Height();
    // Compared in inches but returned in its own unit. The strict comparison here and in LongSide
    // makes both return the width when the sides are equal.
    return height->ValueAsUnit(euInches) < width->ValueAsUnit(euInches) ? height : width;
}

TkvIntfPtr<IkvMeasure> TkvpboTwoDimensionalItem::LongSide()
{
    auto width = Width();
    auto height = Height();
    return height->ValueAsUnit(euInches) > width->ValueAsUnit(euInches) ? height : width;
}

// The length and its unit come from separate calls; a length means nothing without the matching
// unit.
double TkvpboTwoDimensionalItem::ShortDimensionLength() { return ShortSide()->GetValue(); }
TQLUnit TkvpboTwoDimensionalItem::ShortDimensionUnits() { return ShortSide()->GetUnitType(); }
double TkvpboTwoDimensionalItem::LongDimensionLength() { return LongSide()->GetValue(); }
TQLUnit TkvpboTwoDimensionalItem::LongDimensionUnits() { return LongSide()->GetUnitType(); }

// ---------------------------------------------------------------- printers

TkvpboPrinter::TkvpboPrinter(const TClassMetadata* aClass) : TkvpboMachine(aClass) {}

void TkvpboPrinter::Initialize()
{
    TkvpboMachine::Initialize();
    SetListName(QStringLiteral("WideFormatPrinters"));
}

int TkvpboPrinter::AddPrintSpeed(TkvpboPrintSpeed* aPrintSpeed)
{
    return fPrintSpeedsAttr->Add(aPrintSpeed);
}

void TkvpboPrinter::InsertPrintSpeed(int aIndex, TkvpboPrintSpeed* aPrintSpeed)
{
    fPrintSpeedsAttr->Insert(aIndex, aPrintSpeed);
}

void TkvpboPrinter::DeletePrintSpeed(int aIndex)
{
    fPrintSpeedsAttr->RemoveAt(aIndex);
}

// Returns the index the speed had before removal, or -1 if it was not in the list or null.
int TkvpboPrinter::RemovePrintSpeed(TkvpboPrintSpeed* aPrintSpeed)
{
    const int index = IndexOfPrintSpeed(aPrintSpeed);
    if (index >= 0)
        fPrintSpeedsAttr->RemoveAt(index);
    return index;
}

int TkvpboPrinter::IndexOfPrintSpeed(TkvpboPrintSpeed* aPrintSpeed) const
{
    return aPrintSpeed ? fPrintSpeedsAttr->IndexOf(aPrintSpeed) : -1;
}

void TkvpboPrinter::ClearPrintSpeeds()
{
    fPrintSpeedsAttr->Clear();
}

TkvpboPrintSpeed* TkvpboPrinter::PrintSpeeds(int aIndex) const
{
    // Gives null for an entry of another class, which is why the search by description checks each
    // result.
    return dynamic_cast<TkvpboPrintSpeed*>(fPrintSpeedsAttr->Item(aIndex));
}

void TkvpboPrinter::SetPrintSpeeds(int aIndex, TkvpboPrintSpeed* aPrintSpeed)
{
    ReplaceListItem(fPrintSpeedsAttr, aIndex, aPrintSpeed);
}

// The comparison is case-sensitive, and the first of several equal descriptions wins.
TkvpboPrintSpeed* TkvpboPrinter::FindPrintSpeedByDescription(const QString& aDescription) const
{
    if (aDescription.isEmpty())
        return nullptr;
    for (int i = 0; i < PrintSpeedCount(); ++i)
        if (TkvpboPrintSpeed* speed = PrintSpeeds(i); speed && speed->Description() == aDescription)
            return speed;
    return nullptr;
}

// ------------------------------------------------------ lists with defaults

void TkvpboCustomer::InitializeDefaults()
{
    TkvpboCompany::InitializeDefaults();
    // LoadListMember looks up or creates the member in this list, so a fresh customer can be used
    // without naming one.
    SetListName(QStringLiteral("Customers"));
}

void TkvpboVendor::InitializeDefaults()
{
    TkvpboCompany::InitializeDefaults();
    SetListName(QStringLiteral("Vendors"));
}

void TkvpboQuantityDiscount::InitializeDefaults()
{
    TkvpboListMember::InitializeDefaults();
    SetListName(QStringLiteral("QuantityDiscounts"));
}

// Checked loads the member if needed and throws when it is not a quantity discount; the accessors
// below work the same way.
double TkvpboQuantityDiscount::DiscountPerNumPieces()
{
    return Checked<IkvQuantityDiscount>("quantity discount")->GetDiscountPerNumPieces();
}

void TkvpboQuantityDiscount::SetDiscountPerNumPieces(double aValue)
{
    Checked<IkvQuantityDiscount>("quantity discount")->SetDiscountPerNumPieces(aValue);
}

double TkvpboQuantityDiscount::MaxDiscount()
{
    return Checked<IkvQuantityDiscount>("quantity discount")->GetMaxDiscount();
}

void TkvpboQuantityDiscount::SetMaxDiscount(double aValue)
{
    Checked<IkvQuantityDiscount>("quantity discount")->SetMaxDiscount(aValue);
}

qint32 TkvpboQuantityDiscount::NumPieces()
{
    return Checked<IkvQuantityDiscount>("quantity discount")->GetNumPieces();
}

void TkvpboQuantityDiscount::SetNumPieces(qint32 aValue)
{
    Checked<IkvQuantityDiscount>("quantity discount")->SetNumPieces(aValue);
}

double TkvpboQuantityDiscount::DiscountPercentForQuantity(double aQuantity)
{
    // Fetched once so that all three values come from the same member.
    auto discount = Checked<IkvQuantityDiscount>("quantity discount");
    return kvQuantityDiscountPercent(aQuantity, discount->GetNumPieces(), discount->GetDiscountPerNumPieces(),
                                     discount->GetMaxDiscount());
}

void TkvpboUpcharge::InitializeDefaults()
{
    TkvpboListMember::InitializeDefaults();
    SetListName(QStringLiteral("Upcharges"));
}

void TkvpboSalesTax::InitializeDefaults()
{
    TkvpboListMember::InitializeDefaults();
    SetListName(QStringLiteral("SalesTaxes"));
}

TkvpboVinyl::TkvpboVinyl(const TClassMetadata* aClass) : TkvpboTwoDimensionalItem(aClass) {}

void TkvpboVinyl::InitializeDefaults()
{
    TkvpboTwoDimensionalItem::InitializeDefaults();
    SetListName(QStringLiteral("Vinyls"));
    SetColors(1);
    SetCoveragePercent(0);
    SetOverlaps(false);
}

void TkvpboVinyl::AttributeChanged(TAttribute* aAttribute)
{
    TkvpboTwoDimensionalItem::AttributeChanged(aAttribute);
    // Coverage belongs to the chosen vinyl, so it is reset when the ID becomes empty. Switching
    // from one non-empty ID to another does not reset it here.
    if (aAttribute == ListMemberIDAttribute() && ListMemberID().isEmpty())
        SetCoveragePercent(0);
}

TkvpboListMemberReference::TkvpboListMemberReference(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}
