#include "EventRecorder.h"
#include "ModelTestSupport.h"
#include "QuillaryTest.h"
#include "kvLists.h"
#include "qlboErrors.h"
#include "qlboTerms.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

TEST(ListRegistry, BuiltInLists)
{
    TkvListRegistry registry;
    ASSERT_EQ(registry.ListCount(), 14);
    const char* names[] = {"Customers", "Upcharges", "JobStatusFlags", "CoverLetters", "Vendors", "Users",
                           "LaborRates_AcctLink", "SalesTaxes", "ProductionSpeeds", "Terms", "Discounts",
                           "QuantityDiscounts", "Salespeople", "CustomMessages"};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(registry.Lists(i)->ListName(), QString::fromLatin1(names[i]));

    const TkvCachedList* customers = registry.FindList(QStringLiteral("Customers"));
    ASSERT_EQ(customers->DisplayFieldMapArray().size(), 3u);
    EXPECT_EQ(customers->DisplayFieldMapArray()[0].DisplayName, QStringLiteral("Company"));
    EXPECT_EQ(customers->HelpContext(), 1500);
    EXPECT_EQ(customers->InstantObjectClassName(), QStringLiteral("TQLboCustomer"));
    const TkvCachedList* flags = registry.FindList(QStringLiteral("JobStatusFlags"));
    ASSERT_EQ(flags->DisplayFieldMapArray().size(), 2u);
    EXPECT_EQ(flags->DisplayFieldMapArray()[0].FieldName, QStringLiteral("UniqueListName"));
    EXPECT_EQ(flags->DisplayFieldMapArray()[0].DisplayName, QStringLiteral("Name"));
    EXPECT_EQ(flags->DisplayFieldMapArray()[1].DisplayName, QStringLiteral("Applies To"));
    EXPECT_EQ(registry.FindList(QStringLiteral("ProductionSpeeds"))->HelpContext(), 0);
    EXPECT_EQ(registry.FindList(QStringLiteral("SalesTaxes"))->InstantTableName(), QStringLiteral("SalesTaxes"));
}

TEST(ListRegistry, RegistrationAndLookups)
{
    TkvListRegistry registry;
    QImage glyph(4, 4, QImage::Format_ARGB32);
    registry.RegisterList(QStringLiteral("Inks"), QStringLiteral("Ink"), QStringLiteral("Inks"), ltCustom,
                          QStringLiteral("Print"), {{QStringLiteral("Category"), QStringLiteral("Kind")}},
                          QStringLiteral("AAAA"), glyph, true, QStringLiteral("InkEditor"), 77);
    registry.RegisterList(QStringLiteral("Inks"), QStringLiteral("Other"), QStringLiteral("Others"), ltTerms,
                          QStringLiteral("Else"), {}, QStringLiteral("BBBB"));
    ASSERT_EQ(registry.ListCount(), 15);
    TkvCachedList* inks = registry.FindList(QStringLiteral("Inks"));
    EXPECT_EQ(inks->DisplayNameSingular(), QStringLiteral("Ink"));
    EXPECT_EQ(inks->ListType(), ltCustom);
    EXPECT_TRUE(inks->Category().isEmpty());
    EXPECT_TRUE(inks->MenuBitmap().isNull());
    EXPECT_EQ(inks->PluginIDList(), QStringList({"AAAA", "BBBB"}));
    EXPECT_EQ(inks->DisplayFieldMapArray().size(), 2u);

    EXPECT_EQ(registry.FindList(QStringLiteral("inks")), nullptr);
    EXPECT_EQ(registry.FindListByDisplayName(QStringLiteral("INK")), inks);
    EXPECT_EQ(registry.FindListByDisplayName(QStringLiteral("sales taxes"))->ListName(), QStringLiteral("SalesTaxes"));
    EXPECT_EQ(registry.ListTypeForListName(QStringLiteral("Nope")), ltUnknown);
    registry.UnRegisterList(QStringLiteral("Inks"));
    EXPECT_EQ(registry.ListCount(), 14);
}

class ListCacheDb : public ModelDbTest
{
protected:
    TObjectRef<TQLboTerms> StoreTerms(const QString& aName, bool aActive = true, const QString& aAcct = QString())
    {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        TObjectRef<TQLboTerms> t(dynamic_cast<TQLboTerms*>(o.Get()));
        t->SetUniqueListName(aName);
        t->SetActive(aActive);
        t->SetAcctLinkID(aAcct);
        t->StoreMe();
        return t;
    }
    // Inserts a row straight into the table (what another workstation or a
    // broken import might leave).
    void InsertTermsRow(const QString& aId, const QString& aName, bool aActive)
    {
        Broker()->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, ListID, UniqueListName, Active, "
                                         "ModifiedDateTime) VALUES ('TQLboTerms', ?, 1, 'Terms', ?, ?, ?)"),
                          {aId, aName, Broker()->BindBoolean(aActive),
                           Broker()->BindDateTime(QDateTime::currentDateTime())});
    }
};

TEST_P(ListCacheDb, LoadLookupsAndIncrementalRefresh)
{
    TkvListRegistry registry;
    auto b = StoreTerms(QStringLiteral("Net 30"), true, QStringLiteral("QB-30"));
    auto a = StoreTerms(QStringLiteral("COD"));
    auto c = StoreTerms(QStringLiteral("Net 60"), false);
    TkvCachedList* terms = registry.FindList(QStringLiteral("Terms"));
    registry.Clear();
    EXPECT_FALSE(terms->IsLoaded());

    // The login reads no list; the first look-up reads it whole, a store
    // before that reads nothing.
    TkvEventDispatcher* dispatcher = kvEventDispatcher;
    dispatcher->SendEvent(kvecLoggedIn);
    EXPECT_FALSE(terms->IsLoaded());
    StoreTerms(QStringLiteral("Net 15"))->Dispose();
    EXPECT_FALSE(terms->IsLoaded());
    EXPECT_EQ(terms->QueryCount(), 0);
    EXPECT_EQ(terms->CachedRowCount(), 3);
    ASSERT_TRUE(terms->IsLoaded());
    EXPECT_EQ(terms->QueryCount(), 1);
    EXPECT_EQ(terms->ErrorLoadingList(), leNone);
    EXPECT_EQ(terms->ListMemberIDForName(QStringLiteral("COD")), a->Id());
    EXPECT_TRUE(terms->ListMemberIDForName(QStringLiteral("cod")).isEmpty());
    EXPECT_EQ(terms->ListMemberIDForAcctLinkID(QStringLiteral("QB-30")), b->Id());
    EXPECT_TRUE(terms->UniqueListNameExists(QStringLiteral("COD")));
    EXPECT_FALSE(terms->UniqueListNameExists(QStringLiteral("COD"), a->Id()));
    EXPECT_TRUE(terms->UniqueListNameExists(QStringLiteral("COD"), b->Id()));
    QStringList names;
    terms->GetUniqueListNames(names, true, false);
    EXPECT_EQ(names, QStringList({"COD", "Net 30", "Net 60"}));
    QStringList ids{QStringLiteral("kept")};
    terms->GetIDs(ids, false, true);
    EXPECT_EQ(ids, QStringList({"kept", a->Id() + "=COD", b->Id() + "=Net 30", c->Id() + "=Net 60"}));
    EXPECT_EQ(terms->CachedValue(c->Id(), QStringLiteral("Active")).toBool(), false);
    EXPECT_FALSE(terms->HasAtLeastOneCategory());
    auto retrieved = terms->RetrieveListMemberByName(QStringLiteral("Net 30"));
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->AcctLinkID(), QStringLiteral("QB-30"));
    EXPECT_FALSE(terms->RetrieveListMemberByName(QStringLiteral("Nope")));

    MemTable cursor;
    terms->CloneCursor(cursor, true, {c->Id()});
    EXPECT_EQ(cursor.RowCount(), 3);
    terms->CloneCursor(cursor, true, {});
    EXPECT_EQ(cursor.RowCount(), 2);
    terms->FilterCachedCursor(cursor, false, {});
    EXPECT_EQ(cursor.RowCount(), 3);
    EXPECT_EQ(cursor.ActiveIndex(), QStringLiteral("UniqueListName"));

    // A store elsewhere: only the rows changed inside the window come back.
    AgeRows(QStringLiteral("Terms"), 600);
    const int queries = terms->QueryCount();
    a->SetUniqueListName(QStringLiteral("Cash on delivery"));
    a->SetCategory(QStringLiteral("Cash"));
    a->StoreMe();
    EXPECT_EQ(terms->QueryCount(), queries + 1);
    EXPECT_EQ(terms->LastRefreshRowCount(), 1);
    EXPECT_EQ(terms->ListMemberIDForName(QStringLiteral("Cash on delivery")), a->Id());
    EXPECT_TRUE(terms->ListMemberIDForName(QStringLiteral("COD")).isEmpty());
    EXPECT_TRUE(terms->HasAtLeastOneCategory());
    auto d = StoreTerms(QStringLiteral("Net 10"));
    EXPECT_EQ(terms->CachedRowCount(), 4);

    // A dispose drops the row without a query.
    const int before = terms->QueryCount();
    d->Dispose();
    EXPECT_EQ(terms->QueryCount(), before);
    EXPECT_EQ(terms->CachedRowCount(), 3);
    EXPECT_TRUE(terms->ListMemberIDForName(QStringLiteral("Net 10")).isEmpty());

    // Other classes and switched-off lists are left alone.
    terms->SetAutoRefresh(false);
    StoreTerms(QStringLiteral("Net 90"));
    EXPECT_EQ(terms->CachedRowCount(), 3);

    dispatcher->SendEvent(kvecLoggedOut);
    EXPECT_FALSE(terms->IsLoaded());
    EXPECT_TRUE(terms->ListMemberIDForName(QStringLiteral("Net 30")).isEmpty());
    EXPECT_FALSE(terms->IsLoaded());
    // The next login reads the list again on its first use.
    dispatcher->SendEvent(kvecLoggedIn);
    EXPECT_EQ(terms->ListMemberIDForName(QStringLiteral("Net 30")), b->Id());
}

TEST_P(ListCacheDb, DuplicateUniqueNames)
{
    TkvListRegistry registry;
    TkvCachedList* terms = registry.FindList(QStringLiteral("Terms"));
    StoreTerms(QStringLiteral("COD"));
    terms->Refresh(true);
    AgeRows(QStringLiteral("Terms"), 600);

    // An inactive duplicate stays out; an active one stops the refresh.
    InsertTermsRow(QStringLiteral("DUP1"), QStringLiteral("COD"), false);
    terms->Refresh(false);
    EXPECT_EQ(terms->CachedRowCount(), 1);
    const QDateTime last = terms->LastRefreshed();
    InsertTermsRow(QStringLiteral("DUP2"), QStringLiteral("COD"), true);
    EXPECT_THROW(terms->Refresh(false), EQLboError);
    EXPECT_EQ(terms->LastRefreshed(), last);

    // A full load reports the duplicates instead of raising, and still
    // loads the members read after them.
    InsertTermsRow(QStringLiteral("LATER"), QStringLiteral("Net 30"), true);
    terms->Refresh(true);
    EXPECT_EQ(terms->ErrorLoadingList(), leDuplicateUNLs);
    EXPECT_EQ(terms->ListMemberIDForName(QStringLiteral("Net 30")), QStringLiteral("LATER"));
    EXPECT_EQ(terms->CachedRowCount(), 2);

    // A list of a class that does not exist ends its load with leUnknown.
    TkvCachedList* assemblies = registry.RegisterList(QStringLiteral("Assemblies"), QStringLiteral("Assembly"),
                                                      QStringLiteral("Assemblies"), ltAssembly, QString(), {});
    assemblies->Refresh(true);
    EXPECT_EQ(assemblies->ErrorLoadingList(), leUnknown);
    EXPECT_FALSE(assemblies->RetrieveListMemberByID(QStringLiteral("X")));
}

namespace {

// Splits one CSV line into fields (double quotes, doubled quotes inside).
QStringList ParseCsvLine(const QString& aLine)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < aLine.size(); ++i) {
        const QChar ch = aLine.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < aLine.size() && aLine.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    fields << field;
    return fields;
}

QString ReadFile(const QString& aName)
{
    QFile f(aName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST_P(ListCacheDb, ExportAndDisposeAll)
{
    TkvListRegistry registry;
    TkvCachedList* terms = registry.FindList(QStringLiteral("Terms"));
    auto a = StoreTerms(QStringLiteral("Due \"now\", please"));
    auto b = StoreTerms(QStringLiteral("Net 30"));
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("export"));

    const QString xml = folder + QStringLiteral("/terms.xml");
    ASSERT_TRUE(terms->ExportItems({a->Id(), QStringLiteral("missing"), b->Id()}, xml, ietXML));
    const QString xmlText = ReadFile(xml);
    EXPECT_TRUE(xmlText.startsWith(QStringLiteral("<qlItems ListID=\"Terms\"><TQLboTerms>"))) << xmlText.toStdString();
    EXPECT_TRUE(xmlText.endsWith(QStringLiteral("</TQLboTerms></qlItems>")));
    EXPECT_EQ(xmlText.count(QStringLiteral("<TQLboTerms>")), 2);

    const QString csv = folder + QStringLiteral("/terms.csv");
    ASSERT_TRUE(terms->ExportItems({a->Id(), b->Id()}, csv, ietCSV));
    const QStringList lines = ReadFile(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QStringList header = ParseCsvLine(lines[0]);
    const QStringList first = ParseCsvLine(lines[1]);
    ASSERT_EQ(header.size(), first.size());
    EXPECT_EQ(first.at(header.indexOf(QStringLiteral("Description"))), QStringLiteral("Due \"now\", please"));

    const QString xls = folder + QStringLiteral("/terms.xls");
    EXPECT_FALSE(terms->ExportItems({a->Id()}, xls, ietXLS));
    EXPECT_FALSE(QFile::exists(xls));

    terms->Refresh(true);
    TEventRecorder events;
    terms->DisposeAllItemsInList(false);
    EXPECT_EQ(RowCount(QStringLiteral("Terms")), 2);
    terms->DisposeAllItemsInList(true);
    EXPECT_EQ(RowCount(QStringLiteral("Terms")), 0);
    EXPECT_FALSE(terms->IsLoaded());
    EXPECT_TRUE(terms->AutoRefresh());
    EXPECT_EQ(events.Count(kvecObjectDisposed), 0);
}

INSTANTIATE_BOTH_ENGINES(ListCacheDb);
