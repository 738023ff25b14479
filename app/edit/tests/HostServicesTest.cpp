// The host services on a real database, on both engines: the sales-tax
// table with its "[No Tax]" row, the list manager's look-ups over the list
// registry, the template manager with its question and events, the plug-in
// data store, and the documents offered to the accounting link.
#include "kvIntfImpl.h"

#include "EventRecorder.h"
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "kvAssert.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiDialogScript.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboPluginDataStore.h"
#include "qlboSalesTax.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Drives the host services as a plug-in would and checks the outcome from a second side: rows
// counted in the database, event codes recorded by TEventRecorder, or prompts scripted through
// TkvDialogScript. The HostServicesDb fixture makes the service object after marking the global
// list registry as stale, and takes the list and template managers from it. Tests put their data
// in place through Tax(), the services themselves or plain SQL, then read it back through the
// service under test. A recorder hears what happens after it is made, so where it stands among the
// calls decides which events a test counts.
const QString PluginA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString PluginB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
const QString SalesTaxes = QStringLiteral("SalesTaxes");

// Expects an assertion failure that names the host services' unit.
template <class F>
void ExpectUnitAssertion(F aCall, const QString& aMessage = QString())
{
    // A call that returns normally reaches ADD_FAILURE. An exception of another type is not caught
    // here and leaves the helper, so it fails the test as well.
    try {
        aCall();
        ADD_FAILURE() << "no assertion failure";
    } catch (const EkvAssertionFailed& e) {
        // The end of the path is compared, so a directory in front of the file name makes no
        // difference. An assertion raised in some other unit fails here.
        EXPECT_TRUE(e.SourceFile().endsWith(QStringLiteral("kvIntfImpl.cpp"))) << e.SourceFile().toStdString();
        // An empty message means that the text is not compared, just the place the assertion came
        // from.
        if (!aMessage.isEmpty()) {
            EXPECT_EQ(e.Message(), aMessage);
        }
    }
}

// Fixture that gives a test a database, a stale list registry and the three service handles. The
// handles stay empty when the base set-up skips or fails.
class HostServicesDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before the services are built.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registry is global and not made anew here. Marking its lists makes the next read go
        // to this test's database instead of answering from members loaded before.
        kvgListRegistry->MarkAllListsForRefreshment();
        Services = TkvIntfPtr<TIQLHostServices>(new TIQLHostServices);
        Lists = Services->GetListManager();
        Templates = Services->GetTemplateManager();
    }

    // Stores a tax of 5 percent in the SalesTaxes list and returns it, so that a test can compare
    // IDs. The stored row is what the look-ups are expected to find.
    TObjectRef<TQLboSalesTax> Tax(const QString& aName, bool aActive = true, const QString& aAcctLinkID = {})
    {
        auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
        tax->SetListID(SalesTaxes);
        tax->SetUniqueListName(aName);
        tax->SetPercentage(5);
        tax->SetAcctLinkID(aAcctLinkID);
        tax->Store();
        // An inactive tax is stored twice, first as active and then with the flag cleared, so it
        // takes the path of a member retired after use.
        if (!aActive) {
            tax->SetActive(false);
            tax->Store();
        }
        return tax;
    }

    // Declared ahead of the two managers and so destroyed after them, since members go in reverse
    // order.
    TkvIntfPtr<TIQLHostServices> Services;
    TkvIntfPtr<IQLListManager> Lists;
    TkvIntfPtr<IkvTemplateManager> Templates;
};

} // namespace

TEST_P(HostServicesDb, SalesTaxTableEndsWithNoTax)
{
    MemTable table;
    // The table starts with a foreign column and a row. Two columns and one row afterwards prove
    // that loading replaces the contents rather than adding to them.
    table.AddColumn(QStringLiteral("Left over"));
    table.AppendRow({1});
    Services->LoadMemTableWithSalesTaxes(&table);
    ASSERT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.ColumnName(0), QStringLiteral("ID"));
    EXPECT_EQ(table.ColumnName(1), QStringLiteral("UniqueListName"));
    ASSERT_EQ(table.RowCount(), 1);
    // The row for no tax carries an empty ID. The comparison accepts a null value too, because a
    // null QString equals an empty one.
    EXPECT_EQ(table.Value(0, 0).toString(), QString());
    EXPECT_EQ(table.Value(0, 1).toString(), QStringLiteral("[No Tax]"));

    // Every tax, active or not, sorted without regard to case on both engines.
    const auto beta = Tax(QStringLiteral("beta"));
    const auto alpha = Tax(QStringLiteral("Alpha"), false);
    const auto gamma = Tax(QStringLiteral("Gamma"));
    // The same table is loaded again while it still holds its first "[No Tax]" row. The four names
    // expected below leave no room for a second one.
    Services->LoadMemTableWithSalesTaxes(&table);
    QStringList names;
    for (qint32 row = 0; row < table.RowCount(); ++row)
        names << table.Value(row, QStringLiteral("UniqueListName")).toString();
    // The taxes were stored as beta, Alpha, Gamma, and plain byte order would give Alpha, Gamma,
    // beta. The expected order fits neither, and the row for no tax comes after the sorted ones.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma"),
                                  QStringLiteral("[No Tax]")}));
    // Row 0 is Alpha, so this ties the ID column to the name beside it, and for an inactive tax at
    // that.
    EXPECT_EQ(table.Value(0, QStringLiteral("ID")).toString(), alpha->Id());
    EXPECT_TRUE(table.HasIndex(QStringLiteral("ID")));
    EXPECT_TRUE(table.HasIndex(QStringLiteral("UniqueListName")));

    ExpectUnitAssertion([&] { Services->LoadMemTableWithSalesTaxes(nullptr); });
}

TEST_P(HostServicesDb, ListLookupsAnswerFromTheRegistry)
{
    // One active member with a link and one inactive member without. The tests of the flags and of
    // the link below depend on this difference.
    const auto active = Tax(QStringLiteral("County"), true, QStringLiteral("QB-7"));
    const auto retired = Tax(QStringLiteral("Old state"), false);

    QStringList lines;
    // With true, a line reads ID=name. The inactive member is listed too, as these look-ups do not
    // filter on the flag.
    Lists->GetIDs(SalesTaxes, lines, true);
    EXPECT_EQ(lines, (QStringList{active->Id() + QStringLiteral("=County"),
                                  retired->Id() + QStringLiteral("=Old state")}));
    // The same list is passed again without being emptied. Two lines, not four, show that the call
    // replaces what was there.
    Lists->GetIDs(SalesTaxes, lines, false);
    EXPECT_EQ(lines, (QStringList{active->Id(), retired->Id()}));
    // The pair is turned round here: the name comes first and the ID after the equals sign, the
    // reverse of GetIDs.
    Lists->GetUniqueListNames(SalesTaxes, lines, true);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("County=") + active->Id(),
                                  QStringLiteral("Old state=") + retired->Id()}));

    // Active only keeps the inactive members whose ids the caller lists.
    MemTable clone;
    // One table is refilled three times and holds 2, 1 and then 2 rows: both members, the active
    // one, and the active one plus the inactive one asked for by ID.
    Lists->CloneListTable(SalesTaxes, &clone, false, {});
    EXPECT_EQ(clone.RowCount(), 2);
    Lists->CloneListTable(SalesTaxes, &clone, true, {});
    ASSERT_EQ(clone.RowCount(), 1);
    EXPECT_EQ(clone.Value(0, QStringLiteral("UniqueListName")).toString(), QStringLiteral("County"));
    Lists->CloneListTable(SalesTaxes, &clone, true, {retired->Id()});
    EXPECT_EQ(clone.RowCount(), 2);
    ExpectUnitAssertion([&] { Lists->CloneListTable(SalesTaxes, nullptr, false, {}); });

    // A member stored after the first look-up is seen by the next one.
    // Names come without regard to case, the same on both engines.
    const auto later = Tax(QStringLiteral("city"));
    // Byte order would put the lower-case city last. It is expected first, ahead of County.
    Lists->GetUniqueListNames(SalesTaxes, lines, false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("city"), QStringLiteral("County"), QStringLiteral("Old state")}));
    // IDs follow the order of the names, not that of storing: city was stored last, yet its ID
    // leads.
    Lists->GetIDs(SalesTaxes, lines, false);
    EXPECT_EQ(lines, (QStringList{later->Id(), active->Id(), retired->Id()}));

    // The result is asserted before the lines below reach through such pointers, so a miss ends
    // the test instead of crashing it.
    ASSERT_TRUE(Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("County")));
    EXPECT_EQ(Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("County"))->GetID(), active->Id());
    // An inactive member can still be retrieved by its ID.
    EXPECT_EQ(Lists->RetrieveItemByID(SalesTaxes, retired->Id())->GetUniqueListName(), QStringLiteral("Old state"));
    EXPECT_EQ(Lists->RetrieveItemByAcctLinkID(SalesTaxes, QStringLiteral("QB-7"))->GetID(), active->Id());
    // an empty link is no link: the unlinked members are not its members
    EXPECT_FALSE(Lists->RetrieveItemByAcctLinkID(SalesTaxes, QString()));
    // An unknown name or ID gives an empty pointer. Editing or deleting by an unknown name raises
    // an assertion instead.
    EXPECT_FALSE(Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("Nowhere")));
    EXPECT_FALSE(Lists->RetrieveItemByID(SalesTaxes, QStringLiteral("no such id")));
}

TEST_P(HostServicesDb, APluginsFirstLookUpAfterTheLoginReadsTheList)
{
    const auto county = Tax(QStringLiteral("County"), true, QStringLiteral("QB-7"));
    // After this event the list is not loaded, which the assertion on IsLoaded confirms. The
    // look-up that follows therefore has to load it by itself.
    kvEventDispatcher->SendEvent(kvecLoggedIn);
    const TkvCachedList* taxes = kvgListRegistry->FindList(SalesTaxes);
    // Without this check the test could pass on a list that was still in memory and prove nothing
    // about the first read.
    ASSERT_FALSE(taxes->IsLoaded());
    const auto found = Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("County"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetID(), county->Id());

    // A member stored unheard is found once the list is marked as stale,
    // by whichever read comes next.
    kvgListRegistry->SetAutoRefresh(false);
    // Stored while automatic refreshing is off, so the loaded list does not learn of it.
    const auto city = Tax(QStringLiteral("City"));
    kvgListRegistry->SetAutoRefresh(true);
    // Switching the refresh on again does not catch up on what was missed. The look-up still
    // answers from the loaded members, and City is not among them.
    EXPECT_FALSE(Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("City")));
    // Marking loads nothing that the test relies on; the next look-up is what must bring City in.
    kvgListRegistry->MarkAllListsForRefreshment();
    const auto stale = Lists->RetrieveItemByName(SalesTaxes, QStringLiteral("City"));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->GetID(), city->Id());
}

TEST_P(HostServicesDb, MembersAreMadeEditedAndDeletedByName)
{
    const auto member = Lists->CreateNewListMember(SalesTaxes);
    ASSERT_TRUE(member);
    // The caller named a list, not a class. The class of the new member follows from the list.
    EXPECT_EQ(member->InstantClassName(), QStringLiteral("TQLboSalesTax"));
    EXPECT_EQ(member->GetListID(), SalesTaxes);
    EXPECT_EQ(member->GetUniqueListName(), QString());
    // The ID is there before the member is stored: it has 32 characters while the table still has
    // no row.
    EXPECT_EQ(member->GetID().size(), 32);
    EXPECT_EQ(RowCount(QStringLiteral("SalesTaxes")), 0);

    const auto county = Tax(QStringLiteral("County"));
    QString edited;
    // The hook stands in for the editing window and notes the ID it was handed, so the test sees
    // which member would be opened.
    Services->Windows().EditListMember = [&](TQLboListMember* aMember) { edited = aMember->Id(); };
    Lists->EditListMemberByName(SalesTaxes, QStringLiteral("County"));
    EXPECT_EQ(edited, county->Id());

    // Editing and deleting report a missing name with the same text, so one constant serves both.
    const QString missing = QStringLiteral("Failed to retrieve list member Nowhere");
    ExpectUnitAssertion([&] { Lists->EditListMemberByName(SalesTaxes, QStringLiteral("Nowhere")); }, missing);
    ExpectUnitAssertion([&] { Lists->DeleteListMemberByName(SalesTaxes, QStringLiteral("Nowhere")); }, missing);
    // County is still stored, so the refused deletion took no other row with it.
    EXPECT_EQ(RowCount(QStringLiteral("SalesTaxes")), 1);

    // Made after County was stored, so the recorder holds what the deletion sends and nothing from
    // the set-up.
    TEventRecorder events;
    Lists->DeleteListMemberByName(SalesTaxes, QStringLiteral("County"));
    EXPECT_EQ(RowCount(QStringLiteral("SalesTaxes")), 0);
    EXPECT_EQ(events.Count(1007), 1);
    QStringList names;
    // The list is not marked by hand here. The deleted name has to leave the look-ups through the
    // deletion itself.
    Lists->GetUniqueListNames(SalesTaxes, names, false);
    EXPECT_TRUE(names.isEmpty());
}

TEST_P(HostServicesDb, TemplatesAskOnlyBeforeOverwritingAStoredOne)
{
    // Recording starts before the first save, so the count near the end covers all the saves in
    // this test.
    TEventRecorder events;
    {
        TkvDialogScript script; // a prompt here fails the test
        EXPECT_TRUE(Templates->SaveTemplate(PluginA, QStringLiteral("Banner"), QStringLiteral("<v1/>"), false));
    }
    // A filled string shows that loading overwrites the caller's text.
    QString data = QStringLiteral("stale");
    Templates->LoadTemplate(PluginA, QStringLiteral("Banner"), data);
    EXPECT_EQ(data, QStringLiteral("<v1/>"));

    const QString question = QStringLiteral("This template exists already.  Overwrite it?");
    {
        TkvDialogScript script;
        // The answer No makes SaveTemplate return false, and the load after this block still finds
        // the first version.
        script.Expect(question, mrNo);
        EXPECT_FALSE(Templates->SaveTemplate(PluginA, QStringLiteral("Banner"), QStringLiteral("<v2/>"), false));
        // The size is asserted first because front() on an empty list is undefined.
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_EQ(script.Prompts().front().Type, mtWarning);
        EXPECT_EQ(script.Prompts().front().Buttons, TMsgDlgButtons(mbYes | mbNo));
    }
    Templates->LoadTemplate(PluginA, QStringLiteral("Banner"), data);
    EXPECT_EQ(data, QStringLiteral("<v1/>"));
    {
        // A fresh script in its own block gives this save one expected question, apart from those
        // before and after it.
        TkvDialogScript script;
        script.Expect(question, mrYes);
        EXPECT_TRUE(Templates->SaveTemplate(PluginA, QStringLiteral("Banner"), QStringLiteral("<v2/>"), false));
    }
    {
        TkvDialogScript script; // quiet: no question
        EXPECT_TRUE(Templates->SaveTemplate(PluginA, QStringLiteral("Banner"), QStringLiteral("<v3/>"), true));
    }
    Templates->LoadTemplate(PluginA, QStringLiteral("Banner"), data);
    EXPECT_EQ(data, QStringLiteral("<v3/>"));
    // Three successful saves under one plug-in and name leave one row, so overwriting updates the
    // row instead of adding another.
    EXPECT_EQ(RowCount(QStringLiteral("Templates")), 1);
    // Each save that stored tells of it, as a rename does: three, the
    // declined one none.
    EXPECT_EQ(events.Codes(), std::vector<quint16>(3, kvecObjectStored));

    // The string still holds the third version here. A template that is not found has to blank it,
    // or the caller would take old text for an answer.
    Templates->LoadTemplate(PluginA, QStringLiteral("Never saved"), data);
    EXPECT_EQ(data, QString());
}

TEST_P(HostServicesDb, TemplateNamesRenameAndDelete)
{
    // Names that look like SQL stay values.
    const QString quoted = QStringLiteral("O'Brien's \"sign\"");
    // Saved out of order and in mixed case on purpose. Byte order would list Bravo and Charlie
    // before alpha.
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie"})
        Templates->SaveTemplate(PluginA, QString::fromLatin1(name), QStringLiteral("<t/>"), true);
    Templates->SaveTemplate(PluginA, quoted, QStringLiteral("<q/>"), true);
    // Belongs to the other plug-in and must not turn up in the names of PluginA.
    Templates->SaveTemplate(PluginB, QStringLiteral("Other"), QStringLiteral("<t/>"), true);

    QStringList names{QStringLiteral("left over")};
    Templates->GetTemplateNames(PluginA, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                  QStringLiteral("delta"), quoted}));
    // A plug-in ID without templates empties the list, which still holds five names from the call
    // before.
    Templates->GetTemplateNames(QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"), names);
    EXPECT_TRUE(names.isEmpty());

    // Made after the six saves, so the rename is the first thing it hears.
    TEventRecorder events;
    Templates->RenameTemplate(PluginA, quoted, QStringLiteral("Echo"));
    ASSERT_EQ(events.Codes(), std::vector<quint16>{1002});
    EXPECT_EQ(events.Events.front().ClassName, QStringLiteral("TQLboTemplateItem"));
    QString data;
    Templates->LoadTemplate(PluginA, QStringLiteral("Echo"), data);
    // The contents move along with the new name.
    EXPECT_EQ(data, QStringLiteral("<q/>"));

    events.Events.clear();
    // Renaming a template that does not exist is an assertion failure, while deleting one further
    // down passes quietly.
    ExpectUnitAssertion([&] { Templates->RenameTemplate(PluginA, QStringLiteral("Nowhere"), QStringLiteral("X")); });
    EXPECT_TRUE(events.Events.empty());

    // A rename onto another template's name would leave two of one name, one
    // of them out of reach: refused, nothing stored, no event. The same name
    // under another plug-in, or the template's own, is no clash.
    EXPECT_THROW(Templates->RenameTemplate(PluginA, QStringLiteral("alpha"), QStringLiteral("Echo")), EkvError);
    EXPECT_TRUE(events.Events.empty());
    Templates->GetTemplateNames(PluginA, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                  QStringLiteral("delta"), QStringLiteral("Echo")}));
    Templates->RenameTemplate(PluginA, QStringLiteral("alpha"), QStringLiteral("alpha"));
    Templates->RenameTemplate(PluginB, QStringLiteral("Other"), QStringLiteral("Echo"));
    // One event for the rename onto its own name and one for the other plug-in's template. A
    // rename that changes nothing is still stored and told.
    EXPECT_EQ(events.Codes(), (std::vector<quint16>{1002, 1002}));
    events.Events.clear();

    Templates->DeleteTemplate(PluginA, QStringLiteral("Echo"));
    EXPECT_EQ(events.Codes(), std::vector<quint16>{1007});
    // The second deletion finds nothing. It raises no failure and no event, so the recorder still
    // holds the single code from the first.
    Templates->DeleteTemplate(PluginA, QStringLiteral("Echo"));
    EXPECT_EQ(events.Codes(), std::vector<quint16>{1007});
    // Six were saved and one was deleted: 6 - 1 = 5. The Echo of PluginB is among those left, so
    // deleting went by plug-in as well as by name.
    EXPECT_EQ(RowCount(QStringLiteral("Templates")), 5);
}

// No text with a NUL character can be stored, so no template has such a
// plug-in ID or name: the same answers and the same clear error on both
// engines, and the query never sees the text.
TEST_P(HostServicesDb, ATemplateNameWithANulIsNeverFound)
{
    // The part before the NUL is the name of a stored template. Code that stopped reading at the
    // NUL would find Banner and give itself away.
    const QString nulName = QStringLiteral("Banner") + QChar(u'\0') + QStringLiteral("' OR 1=1 --");
    // 16 + 1 + 15 = 32 characters, the length of PluginA, so the length cannot be why the ID finds
    // nothing.
    const QString nulPlugin = PluginA.left(16) + QChar(u'\0') + PluginA.left(15);
    Templates->SaveTemplate(PluginA, QStringLiteral("Banner"), QStringLiteral("<t/>"), true);
    TEventRecorder events;
    // One half of the pair is sound each time, so a refusal comes from the half with the NUL.
    for (const auto& [plugin, name] : {std::pair{PluginA, nulName}, std::pair{nulPlugin, QStringLiteral("Banner")}}) {
        QString data = QStringLiteral("stale");
        Templates->LoadTemplate(plugin, name, data);
        EXPECT_EQ(data, QString());
        // Has to pass quietly and remove nothing. The row count after the loop would show a Banner
        // deleted by mistake.
        Templates->DeleteTemplate(plugin, name);
        ExpectUnitAssertion([&] { Templates->RenameTemplate(plugin, name, QStringLiteral("Other")); });
        try {
            // Caught by hand rather than with EXPECT_THROW because the text of the error is
            // checked too.
            Templates->SaveTemplate(plugin, name, QStringLiteral("<n/>"), true);
            ADD_FAILURE() << "a name with a NUL was saved";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("NUL"))) << e.Message().toStdString();
        }
    }
    QStringList names{QStringLiteral("left over")};
    Templates->GetTemplateNames(nulPlugin, names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(events.Events.empty());
    // The Banner saved at the start is still the one row: nothing was added under a cut-off name
    // and nothing was deleted.
    EXPECT_EQ(RowCount(QStringLiteral("Templates")), 1);
}

TEST_P(HostServicesDb, PluginDataStoreKeepsOneRowPerPair)
{
    // Holds both kinds of quotes and starts with the words that are looked up alone further down.
    const QString uniqueID = QStringLiteral("Plugin Settings' \"x\"");
    auto settings = NewObject<TQLboDiscount>("TQLboDiscount");
    settings->SetUniqueListName(QStringLiteral("first"));
    Services->StorePluginObject(PluginA, uniqueID, settings.Get());
    // The same object is changed and stored under the same pair. The second store must take the
    // place of the first.
    settings->SetUniqueListName(QStringLiteral("second"));
    Services->StorePluginObject(PluginA, uniqueID, settings.Get());
    Services->StorePluginObject(PluginB, uniqueID, settings.Get());
    // Three stores give two rows, one for each plug-in, so the ID alone is not the key.
    EXPECT_EQ(RowCount(QStringLiteral("PluginDataStore")), 2);

    // The service returns a plain pointer together with a reference. Adopt takes that reference
    // over without adding one, so the count checked below is 1.
    TPersistentObjectRef back = TPersistentObjectRef::Adopt(Services->RetrievePluginObject(PluginA, uniqueID));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ClassName(), QStringLiteral("TQLboDiscount"));
    EXPECT_EQ(back->Value(QStringLiteral("UniqueListName")).toString(), QStringLiteral("second"));
    EXPECT_EQ(back->RefCount(), 1);
    // The start of the stored ID is not enough; the whole ID has to match.
    EXPECT_FALSE(Services->RetrievePluginObject(PluginA, QStringLiteral("Plugin Settings")));

    // The result tells whether a row was there: true for the first call, false for the repeat.
    EXPECT_TRUE(Services->DeletePluginObject(PluginA, uniqueID));
    EXPECT_FALSE(Services->DeletePluginObject(PluginA, uniqueID));
    EXPECT_FALSE(Services->RetrievePluginObject(PluginA, uniqueID));
    // The row that PluginB stored under the same ID is untouched.
    EXPECT_EQ(RowCount(QStringLiteral("PluginDataStore")), 1);
}

TEST_P(HostServicesDb, AccountingLinkSeesDocumentsThatAreNotArchived)
{
    const auto customer = NewObject<TQLboListMember>("TQLboCustomer");
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(QStringLiteral("Acme Signs"));
    customer->Store();
    // The documents are written with plain SQL to set exactly the columns of interest. Date and
    // Description go through Identifier so that the statement suits either engine, and the nine
    // question marks match the nine values passed.
    const QString insert =
        QStringLiteral("INSERT INTO FinDocs (Id, Class, UpdateCount, Number, AcctLinkID, CustomerClass, CustomerId, "
                       "%1, %2, Archived) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)")
            .arg(Broker()->Identifier(QStringLiteral("Date")), Broker()->Identifier(QStringLiteral("Description")));
    const QVariant when = Broker()->BindDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    Broker()->Execute(insert, {QStringLiteral("E1"), QStringLiteral("TQLboEstimate"), QStringLiteral("1001"),
                               QStringLiteral("QB-1"), QStringLiteral("TQLboCustomer"), customer->Id(), when,
                               QStringLiteral("Window lettering"), Broker()->BindBoolean(false)});
    // Archived and without a customer. It has to stay out of the table, which is why one row is
    // expected.
    Broker()->Execute(insert, {QStringLiteral("J1"), QStringLiteral("TQLboJob"), QStringLiteral("1002"), QString(),
                               QString(), QString(), when, QStringLiteral("Old job"), Broker()->BindBoolean(true)});

    MemTable table;
    Services->GetFinDocsAsMemTableForAcctLink(&table);
    QStringList columns;
    // Names are put in lower case first, so the test pins the columns and their order but not
    // their spelling.
    for (qint32 c = 0; c < table.ColumnCount(); ++c)
        columns << table.ColumnName(c).toLower();
    EXPECT_EQ(columns, (QStringList{"id", "acctlinkid", "number", "class", "date", "status", "customer",
                                    "description", "action"}));
    ASSERT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Value(0, QStringLiteral("Id")).toString(), QStringLiteral("E1"));
    // The row in FinDocs holds the customer's class and ID. The table shows the name found through
    // them.
    EXPECT_EQ(table.Value(0, QStringLiteral("Customer")).toString(), QStringLiteral("Acme Signs"));
    EXPECT_EQ(table.Value(0, QStringLiteral("Description")).toString(), QStringLiteral("Window lettering"));
    // Status and Action are present as columns but carry no value.
    EXPECT_TRUE(table.Value(0, QStringLiteral("Status")).isNull());
    EXPECT_TRUE(table.Value(0, QStringLiteral("Action")).isNull());

    ExpectUnitAssertion([&] { Services->GetFinDocsAsMemTableForAcctLink(nullptr); });
}

TEST_P(HostServicesDb, DocumentsAreRetrievedByTheirOwnKindOnly)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme"));
    customer->StoreMe();
    auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    estimate->SetCustomer(customer.Get());
    estimate->SetDescription(QStringLiteral("Door vinyl"));
    estimate->StoreMe();
    const QString id = estimate->Id();
    // Lets go of the test's own reference, so the estimate is not kept alive from here when it is
    // asked for by ID.
    estimate = {};

    const auto found = Services->RetrieveEstimateById(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetDescription(), QStringLiteral("Door vinyl"));
    EXPECT_EQ(found->_GetCustomer()->GetCompanyName(), QStringLiteral("Acme"));
    // The ID exists, but it belongs to an estimate. Asking for a job gives nothing rather than an
    // object of the wrong class.
    EXPECT_FALSE(Services->RetrieveJobById(id));
    EXPECT_FALSE(Services->RetrieveEstimateById(QStringLiteral("no such id")));
    // An empty ID is answered like an unknown one, with an empty pointer and no assertion.
    EXPECT_FALSE(Services->RetrieveJobById(QString()));
}

// A plug-in's own SQL runs with its values bound, whatever they hold.
TEST_P(HostServicesDb, PluginQueriesBindTheirValues)
{
    // Pasted into a statement, the apostrophe would end the literal and the rest would be read as
    // SQL.
    const QString name = QStringLiteral("O'Brien; DROP TABLE SalesTaxes; --");
    const auto tax = Tax(name);
    // The names in the value list go without the colon that marks them in the statement.
    Services->kvExecuteQuery(QStringLiteral("UPDATE SalesTaxes SET Description = :Description WHERE Id = :Id"),
                             {{QStringLiteral("Description"), name}, {QStringLiteral("Id"), tax->Id()}});
    const auto rows = Services->kvCreateQuery(
        QStringLiteral("SELECT Id, Description FROM SalesTaxes WHERE UniqueListName = :Name"),
        {{QStringLiteral("Name"), name}});
    ASSERT_TRUE(rows);
    // The one row shows that the table is still there and that the name matched as a whole. The
    // description below has to come back character for character.
    ASSERT_EQ(rows->RowCount(), 1);
    EXPECT_EQ(rows->Value(0, QStringLiteral("Id")).toString(), tax->Id());
    EXPECT_EQ(rows->Value(0, QStringLiteral("Description")).toString(), name);
}

// TEST_P registers a pattern and runs nothing alone. The cases above run because of this line.
INSTANTIATE_BOTH_ENGINES(HostServicesDb);
