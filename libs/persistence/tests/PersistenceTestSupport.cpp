/*
 * Supplies what the persistence tests share: an object class that records its hooks, a model
 * loaded once per run, sample objects, a deep comparison and a database fixture. Once the
 * environment has registered the recording class for every class of the model, objects made
 * through New write their hooks to gLog, and a test can make one hook fail through gFailOn. These
 * globals live as long as the test program, so fixtures have to reset them between tests.
 */
#include "PersistenceTestSupport.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "kvCurrency.h"

#include <QSqlQuery>

namespace PersistenceTest {

// Hook entries of all recording objects, in the order the hooks ran.
QStringList gLog;
// Raised by the constructor and lowered by the destructor of TRecordingObject, so a difference
// between two readings shows objects leaked or freed.
int gLiveObjects = 0;
// The full log entry at which Log throws; while empty, no hook fails.
QString gFailOn;

TRecordingObject::TRecordingObject(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
    ++gLiveObjects;
}

TRecordingObject::~TRecordingObject()
{
    --gLiveObjects;
}

// Appends the entry before testing it, so a refused hook still shows in the log. With gFailOn set
// to "C.BeforeStore", the object C throws from that hook and other objects pass. The match is
// exact, so a hook with an argument needs it too, as in "C.AttributeChanged(Name)".
void TRecordingObject::Log(const QString& aHook)
{
    const QString entry = Id() + QLatin1Char('.') + aHook;
    gLog << entry;
    if (!gFailOn.isEmpty() && entry == gFailOn)
        throw EPersistenceError(QStringLiteral("refused: ") + entry);
}

// Logged by class name: an object has no Id before Initialize. The values
// exist only after the attributes are created.
void TRecordingObject::BeforeCreateAttributes()
{
    gLog << ClassName() + QStringLiteral(".BeforeCreateAttributes");
    // This extra entry appears only when values exist too early, and then upsets tests that
    // compare the creation entries. AfterCreateAttributes checks the opposite in the same way.
    if (AttributeCount() > 0 && AttributeAt(0)->Value().isValid())
        gLog << QStringLiteral("values before BeforeCreateAttributes");
}

void TRecordingObject::AfterCreateAttributes()
{
    gLog << ClassName() + QStringLiteral(".AfterCreateAttributes");
    if (AttributeCount() > 0 && !AttributeAt(0)->Value().isValid())
        gLog << QStringLiteral("no values after AfterCreateAttributes");
}

// Like the business objects, a new object marks itself initialised while it
// is built; that is no change of a value.
void TRecordingObject::Initialize()
{
    gLog << ClassName() + QStringLiteral(".Initialize");
    // Not every class need have this attribute. Attribute throws for an unknown name, so
    // FindAttribute is asked first.
    if (FindAttribute(QStringLiteral("Initialized")))
        SetValue(QStringLiteral("Initialized"), true);
}
// From here on the hooks go through Log: they carry the object's Id and can be refused with
// gFailOn, unlike the three creation hooks above.
void TRecordingObject::AfterCreate() { Log(QStringLiteral("AfterCreate")); }
void TRecordingObject::AfterRetrieve() { Log(QStringLiteral("AfterRetrieve")); }
void TRecordingObject::BeforeAssign() { Log(QStringLiteral("BeforeAssign")); }
void TRecordingObject::AfterAssign() { Log(QStringLiteral("AfterAssign")); }
void TRecordingObject::BeforeStore() { Log(QStringLiteral("BeforeStore")); }
void TRecordingObject::AfterStore() { Log(QStringLiteral("AfterStore")); }
void TRecordingObject::AfterCommitTransaction() { Log(QStringLiteral("AfterCommitTransaction")); }
void TRecordingObject::BeforeDispose() { Log(QStringLiteral("BeforeDispose")); }
void TRecordingObject::AfterDispose() { Log(QStringLiteral("AfterDispose")); }
void TRecordingObject::AttributeChanged(TAttribute* a) { Log(QStringLiteral("AttributeChanged(%1)").arg(a->Name())); }
void TRecordingObject::Changed() { Log(QStringLiteral("Changed")); }
void TRecordingObject::BeforeContentChange(TAttribute* a) { Log(QStringLiteral("BeforeContentChange(%1)").arg(a->Name())); }
void TRecordingObject::AfterContentChange(TAttribute* a) { Log(QStringLiteral("AfterContentChange(%1)").arg(a->Name())); }
void TRecordingObject::OwnedObjectChanged(TPersistentObject* aPart)
{
    Log(QStringLiteral("OwnedObjectChanged(%1)").arg(aPart->Id()));
}

namespace {

// Starts the library and loads the test model into the live model.
class PersistenceEnvironment : public ::testing::Environment
{
public:
    // The order matters: the class names come from the loaded model, so registering before
    // LoadFromFile would miss its classes.
    void SetUp() override
    {
        PersistenceInitialize();
        TPersistentModel* live = TPersistentModel::Live();
        live->LoadFromFile(QStringLiteral(":/persistence-test/PersistenceTestModel.xml"));
        for (const QString& name : live->ClassNames())
            TPersistentModel::RegisterFactory(name, MakeObjectFactory<TRecordingObject>());
    }
};

// Registers the environment during static initialisation, before the tests run. GoogleTest owns
// and deletes the object; the constant exists only to make the call happen.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PersistenceEnvironment);

} // namespace

// An empty aId keeps the generated Id. A given one is set after Create returns, so the AfterCreate
// entry still bears the generated Id.
TPersistentObjectRef New(const QString& aClassName, const QString& aId)
{
    auto o = TPersistentObject::Create(aClassName);
    if (!aId.isEmpty())
        o->SetId(aId);
    return o;
}

// Builds a contact with values that are easily damaged on the way through text or a database. With
// a broker, the friend and tags are stored first, so the references point to stored objects; the
// contact only gets its broker, and storing it is left to the caller.
TPersistentObjectRef FullContact(TBroker* aBroker)
{
    auto friendContact = New(QStringLiteral("TTestContact"));
    friendContact->SetValue(QStringLiteral("Name"), QStringLiteral("Friend"));
    auto tag1 = New(QStringLiteral("TTestTag"));
    tag1->SetValue(QStringLiteral("Name"), QStringLiteral("red"));
    auto tag2 = New(QStringLiteral("TTestTag"));
    tag2->SetValue(QStringLiteral("Name"), QStringLiteral("blue"));
    if (aBroker) {
        for (auto* o : {friendContact.Get(), tag1.Get(), tag2.Get()}) {
            o->SetBroker(aBroker);
            o->Store();
        }
    }

    auto c = New(QStringLiteral("TTestContact"));
    c->SetValue(QStringLiteral("Name"), QStringLiteral("Ann <&> \"O'Neil\" \u00fc \u20ac"));
    c->SetValue(QStringLiteral("Remarks"), QStringLiteral("line 1\r\nline 2\n\ttabbed"));
    c->SetValue(QStringLiteral("Age"), -42);
    // The sum is not exactly 0.3 in binary floating point, so a value cut to fewer digits no
    // longer compares equal.
    c->SetValue(QStringLiteral("Rating"), 0.1 + 0.2);
    c->Attribute(QStringLiteral("Balance"))->SetAsCurrency(*Currency::FromString(QStringLiteral("-12345678901.2345")));
    c->SetValue(QStringLiteral("Active"), false);
    c->SetValue(QStringLiteral("Born"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 123)));
    // The length is given because the data contains a zero byte, where a constructor without a
    // length would stop.
    c->SetValue(QStringLiteral("Photo"), QByteArray("\x89PNG\0\xff", 6));
    QByteArray data;
    // Puts each byte value from 0 to 255 in once, so one that is lost or altered shows up.
    for (int i = 0; i < 256; ++i)
        data.append(char(i));
    c->SetValue(QStringLiteral("Data"), data);
    TPersistentObject* address = c->Attribute(QStringLiteral("Address"))->ValueObject();
    address->SetValue(QStringLiteral("Street"), QStringLiteral("1 Main St"));
    address->SetValue(QStringLiteral("City"), QStringLiteral("Springfield"));
    for (const char* number : {"555-0100", "555-0199"}) {
        auto phone = New(QStringLiteral("TTestPhone"));
        phone->SetValue(QStringLiteral("Number"), QString::fromLatin1(number));
        // The local reference ends with each pass; from then on the contact's list holds the
        // phone.
        c->Attribute(QStringLiteral("Phones"))->Add(phone.Get());
    }
    c->Attribute(QStringLiteral("Friend"))->SetValueObject(friendContact.Get());
    c->Attribute(QStringLiteral("Tags"))->Add(tag1.Get());
    c->Attribute(QStringLiteral("Tags"))->Add(tag2.Get());
    auto logo = New(QStringLiteral("TTestLogo"));
    logo->SetValue(QStringLiteral("Picture"), QByteArray("GIF89a"));
    c->Attribute(QStringLiteral("Logo"))->SetValueObject(logo.Get());
    if (aBroker)
        c->SetBroker(aBroker);
    return c;
}

// Compares two objects attribute by attribute and goes down into their parts. Ids must match too,
// so it suits an object read back from storage, not a clone, which has a new Id. ASSERT leaves
// only the current level of the recursion; the callers carry on with their next attribute.
void ExpectSameValues(const TPersistentObject* aExpected, const TPersistentObject* aActual)
{
    ASSERT_TRUE(aExpected && aActual);
    ASSERT_EQ(aExpected->ClassName(), aActual->ClassName());
    EXPECT_EQ(aExpected->Id(), aActual->Id());
    for (int i = 0; i < aExpected->AttributeCount(); ++i) {
        // Pairing by index relies on the class check above: one class gives both objects the same
        // attributes.
        const TAttribute* e = aExpected->AttributeAt(i);
        const TAttribute* a = aActual->AttributeAt(i);
        // Traces nest with the recursion, so a failure deep in a part shows the path of attributes
        // leading to it.
        SCOPED_TRACE((aExpected->ClassName() + QLatin1Char('.') + e->Name()).toStdString());
        switch (e->Kind()) {
        case TAttributeKind::Reference:
            // References are compared by class and Id without following them, so objects that
            // refer to each other cannot cause endless recursion.
            EXPECT_EQ(e->ReferenceClass(), a->ReferenceClass());
            EXPECT_EQ(e->ReferenceId(), a->ReferenceId());
            break;
        case TAttributeKind::References:
            // Stops at unequal counts, because the loop uses the expected count to index both
            // lists.
            ASSERT_EQ(e->Count(), a->Count());
            for (int k = 0; k < e->Count(); ++k) {
                EXPECT_EQ(e->ItemClass(k), a->ItemClass(k));
                EXPECT_EQ(e->ItemId(k), a->ItemId(k));
            }
            break;
        case TAttributeKind::Part:
            ASSERT_EQ(e->HasValueObject(), a->HasValueObject());
            if (e->HasValueObject())
                ExpectSameValues(e->ValueObject(), a->ValueObject());
            break;
        case TAttributeKind::Parts:
            ASSERT_EQ(e->Count(), a->Count());
            for (int k = 0; k < e->Count(); ++k)
                ExpectSameValues(e->Item(k), a->Item(k));
            break;
        default:
            EXPECT_EQ(e->AsText(), a->AsText());
            EXPECT_EQ(e->Value(), a->Value());
        }
    }
}

// Gives each test its own database with the tables built, and a broker that is also the default.
void DatabaseTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("persistence"));
    fBroker = NewBroker();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get());
    QStringList errors;
    // Collects the failed commands with their errors, so the assertion below can report them
    // together.
    builder.OnCommandError = [&](const TBuildCommand& c, const QString& e) { errors << c.Sql + QStringLiteral(": ") + e; };
    builder.Build();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    gLog.clear();
    gFailOn.clear();
}

// GoogleTest also calls this when SetUp stopped at a failed assertion. gFailOn goes first, so that
// no hook can throw during the cleanup. The default broker is a plain pointer to fBroker's object
// and has to be withdrawn before that is destroyed; the database is dropped last.
void DatabaseTest::TearDown()
{
    gFailOn.clear();
    TBroker::SetDefault(nullptr);
    fBroker.reset();
    fDatabase.Drop();
}

int DatabaseTest::CountRows(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q = fBroker->Execute(aSql, aParams);
    // Returns the first column of the first row, or -1 without a row, which keeps an empty result
    // apart from a count of 0.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace PersistenceTest
