// The first-generation import end to end, on both engines: a generated
// first-generation folder (customers, estimates and jobs with their lines)
// imported by the runner into a fresh database, then the first imported
// estimate opened in the estimate editor, showing the total the first
// generation stored for it.
#include "EditTestEnvironment.h"
#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "fgDatabase.h"
#include "fgFixtureDocumentTables.h"
#include "fgFixtureImportTables.h"
#include "fgTable.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "kvQ1DocumentImport.h"
#include "kvQ1Importer.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditEstimateJobForms.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>

namespace {

class Q1ImportEnvironment : public TEditTestEnvironment
{
public:
    void SetUp() override
    {
        // Set before the layers start, so that they come up under it. The test compares the total
        // with the literal text 150.00, whose decimal point must not depend on the machine's
        // locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TEditTestEnvironment::SetUp();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Q1ImportEnvironment);

class Q1ImportEndToEnd : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here before anything is stored in a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        // The names live in a process-wide instance, and the same test runs once for each engine,
        // so names from the run before must go first.
        TQ1ImportedCustomerNames::Instance().Clear();
        auto settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        settings->Store();
        fSettings = TObjectRef<TQLboSystemSettings>(dynamic_cast<TQLboSystemSettings*>(settings.Get()));
        // The installed settings and fSettings are the same object, which is how the test can read
        // Q1DataImported from fSettings after the import.
        SetSystemSettings(fSettings.Get());
        auto user = TPersistentObject::Create(QStringLiteral("TQLboUser"));
        fUser = TObjectRef<TQLboUser>(dynamic_cast<TQLboUser*>(user.Get()));
        fUser->SetUniqueListName(QStringLiteral("Admin"));
        fUser->Store();
        fFolder = fgFixtureFolder(QStringLiteral("endtoend"));
        // Goes before the test's own fgWriteGeneratedDocuments, which fills in the same folder.
        fgWriteEmptyImportTables(fFolder);
    }
    void TearDown() override
    {
        // Editors go first, while the settings, the user and the database they may use are still
        // in place.
        CloseOpenEditors();
        // The global settings pointer is cleared before fSettings lets go of the object, so it is
        // not left pointing at a released one.
        SetSystemSettings(nullptr);
        fSettings = {};
        fUser = {};
        ForgetCachedLists();
        ModelDbTest::TearDown();
    }

    TObjectRef<TQLboSystemSettings> fSettings;
    TObjectRef<TQLboUser> fUser;
    QString fFolder;
};

TEST_P(Q1ImportEndToEnd, AGeneratedFolderImportsWholeAndTheEstimateOpensWithItsTotal)
{
    // 7 customers, 6 estimates (1000-1005) and 6 jobs (1006-1011) of 4 lines.
    const QStringList customers = fgWriteGeneratedDocuments(fFolder, 7, 6, 4);
    // Starts well below the imported numbers. The import has to raise it to the highest document
    // number: 6 estimates from 1000 and 6 jobs after them end at 1000 + 12 - 1 = 1011.
    kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QStringLiteral("50"));
    TkvQ1Importer importer{TFirstGenDatabase(fFolder), {}};
    importer.SetNoteUser(fUser.Get());
    QStringList log;
    // The lambda holds log by reference, so log has to outlive the importer's run; its lines
    // become the failure message below.
    importer.SetLog([&log](const QString& aLine) { log.append(aLine); });
    importer.Run();

    // Fatal, since the counts below mean nothing after an import that stopped halfway.
    ASSERT_TRUE(importer.Completed()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("Class='TQLboEstimate'")), 6);
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("Class='TQLboJob'")), 6);
    // Each document's lines under its root line.
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 12 * (1 + 4));
    // The generated customers and the placeholder; no document made one.
    EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("ListID='Customers'")), 7 + 1);
    EXPECT_EQ(kvgHighNumberManager->GetHighNumber(kvHighEstimateNumber), QStringLiteral("1011"));
    EXPECT_TRUE(fSettings->Q1DataImported());

    // The first generation's first estimate and its stored total:
    // lines 1 x 10.00, 2 x 12.50, 3 x 15.00 and 4 x 17.50 = 150.00.
    const auto table = TFirstGenDatabase(fFolder).OpenTable(QStringLiteral("estimate"));
    const TFirstGenRecord first = table->Record(0);
    // Ties record 0 to the estimate looked up by number 1000 below; otherwise the two totals could
    // belong to different documents.
    ASSERT_EQ(first.Int(QStringLiteral("ID")), 1000);
    EXPECT_DOUBLE_EQ(first.Float(QStringLiteral("Total")), 150.0);

    QSqlQuery q = Broker()->Execute(QStringLiteral("SELECT Id FROM FinDocs WHERE Class=? AND Number=?"),
                                    {QStringLiteral("TQLboEstimate"), QStringLiteral("1000")});
    ASSERT_TRUE(q.next());
    // Stays in scope to the end of the test because estimate is only a plain pointer into it,
    // which the editor also works on.
    const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), q.value(0).toString());
    auto* estimate = dynamic_cast<TQLboEstimate*>(stored.Get());
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(estimate->Customer());
    EXPECT_EQ(estimate->Customer()->UniqueListName(), customers.first());

    // The QPointer turns null if the form is deleted elsewhere. The test does not delete it;
    // CloseOpenEditors in TearDown does.
    QPointer<TEditEstimateForm> editor = new TEditEstimateForm;
    editor->Created();
    editor->GoModeless(estimate);
    QApplication::setActiveWindow(editor);
    EXPECT_EQ(Child<QLabel>(editor, "TotalLabel")->text(), QStringLiteral("150.00"));
    // Checks the model's own value as well as the label, so a wrong total cannot hide behind the
    // display format.
    EXPECT_EQ(estimate->Total(), Currency::FromDouble(first.Float(QStringLiteral("Total"))));
}

INSTANTIATE_BOTH_ENGINES(Q1ImportEndToEnd);

} // namespace
