// Contacts imported from delimited text into a real database, by the
// conduit and through the "Import Contacts" wizard driven as a user would.
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "EngineTestSupport.h"
#include "PersistentModel.h"
#include "ReportsTestSupport.h"
#include "kvContactConduitImpl.h"
#include "kvError.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiContactConduitWizard.h"
#include "kvuiDialogScript.h"
#include "qlboCustomer.h"
#include "qlboVendor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ContactImport : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qlcontacts"));
        fBroker = fDatabase.NewBroker();
        TBroker::SetDefault(fBroker.get());
        TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
        ASSERT_EQ(builder.Build(), 0);
        Customers()->Refresh(true);
        Vendors()->Refresh(true);
    }
    void TearDown() override
    {
        if (fBroker) {
            fBroker->Disconnect();
            TBroker::SetDefault(nullptr);
            fBroker.reset();
        }
        fDatabase.Drop();
    }

    static TkvCachedList* Customers() { return kvgListRegistry->FindList(QStringLiteral("Customers")); }
    static TkvCachedList* Vendors() { return kvgListRegistry->FindList(QStringLiteral("Vendors")); }

    void StoreCustomer(const QString& aName)
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(aName);
        customer->Store();
    }

    // Unique names of a table's rows, sorted.
    QStringList Names(const QString& aTable)
    {
        QStringList names;
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT UniqueListName FROM %1").arg(aTable), {});
        while (q.next())
            names.append(q.value(0).toString());
        names.sort();
        return names;
    }

    QString WriteFile(const QByteArray& aBytes)
    {
        const QString name = fFiles.filePath(QStringLiteral("contacts%1.csv").arg(++fFileCount));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aBytes);
        return name;
    }

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    QTemporaryDir fFiles;
    int fFileCount = 0;
};

TEST_P(ContactImport, CheckedRowsBecomeCustomersOnceEach)
{
    StoreCustomer(QStringLiteral("Old Client"));
    Customers()->Refresh(true);

    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("Company,Contact,Phone,City\n"
                                      "O'Brien Signs,Pat,555-0100,Springfield\n"
                                      "O'BRIEN SIGNS,Kim,555-0101,Shelbyville\n"
                                      "Old Client,Lee,555-0102,Ogdenville\n"
                                      "Left Out,Max,555-0103,Capital City\n"
                                      ",Nobody,,\n"));
    for (qint32 row : {0, 1, 2, 4})
        conduit.SetChecked(row, true);
    TkvContactMap& map = conduit.ContactMap();
    map.CompanyCol = 1;
    map.ContactCol = 2;
    map.Phone1Col = 3;
    map.BCityCol = 4;

    QList<QList<qint32>> calls;
    conduit.ImportCheckedContacts([&](qint32 aCurrent, qint32 aTotal, qint32 aAdded, qint32 aSkipped, qint32 aMerged) {
        calls.append({aCurrent, aTotal, aAdded, aSkipped, aMerged});
    });
    // The name met again in other letters is skipped without a call; the
    // existing one is skipped and counted; the unchecked one only calls; a
    // row without a name cannot be stored and is skipped.
    const QList<QList<qint32>> expected = {{1, 5, 1, 0, 0}, {3, 5, 1, 2, 0}, {4, 5, 1, 2, 0}, {5, 5, 1, 3, 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Names(QStringLiteral("Customers")), (QStringList{"O'Brien Signs", "Old Client"}));

    // The list knows the new members once the import is over.
    EXPECT_TRUE(Customers()->AutoRefresh());
    const auto imported = Customers()->RetrieveListMemberByName(QStringLiteral("O'Brien Signs"));
    auto* customer = dynamic_cast<TQLboCustomer*>(imported.Get());
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->ContactName(), QStringLiteral("Pat"));
    EXPECT_EQ(customer->Phone1(), QStringLiteral("555-0100"));
    EXPECT_EQ(customer->BCity(), QStringLiteral("Springfield"));
    // The company column names the member and is its company name, which
    // documents print.
    EXPECT_EQ(customer->CompanyName(), QStringLiteral("O'Brien Signs"));
}

TEST_P(ContactImport, TheWizardImportsOnceAndOnlyOKRemains)
{
    TContactConduitWizard wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // The step's caption, white on a maroon band.
    const QImage band = wizard.TitlePanel->grab().toImage();
    EXPECT_EQ(band.pixelColor(4, band.height() / 2), QColor(128, 0, 0));
    EXPECT_FALSE(wizard.FileDetailsPanel->isVisible());
    EXPECT_FALSE(wizard.NextBtn->isEnabled());

    // Three columns are enough to import. A quote in a name is saved
    // doubled.
    const QString file = WriteFile("Company,Phone,E-mail\r\nAcme,1,a@example.com\r\nBeta,2,b@example.com\r\n"
                                   "\"Harbor \"\"Quote\"\" Co\",3,c@example.com\r\nAcme,4,d@example.com\r\n"
                                   "Delta,5,e@example.com");
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Select File"), TkvPromptAnswer::Text(file));
        Click(&wizard, "btnSelectFile");
    }
    EXPECT_TRUE(wizard.FileDetailsPanel->isVisible());
    ASSERT_EQ(wizard.grdPreview->model()->rowCount(), 5);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    EXPECT_FALSE(wizard.lblStartHint->text().isEmpty());

    // A tick in the grid's check column, then a new delimiter clears it.
    QTableView* grid = wizard.grdPreview;
    const auto tick = [grid](int aRow) {
        grid->setCurrentIndex(grid->model()->index(aRow, 0));
        QTest::keyClick(grid, Qt::Key_Space);
    };
    tick(0);
    EXPECT_EQ(wizard.CheckCount(), 1);
    EXPECT_TRUE(wizard.NextBtn->isEnabled());
    // Each change of delimiter splits the file once.
    int splits = 0;
    const TkvEventObserver splitCounter(
        [&splits](const TkvEvent& aEvent) { splits += aEvent.Code() == kvecContactImportTableRebuilding ? 1 : 0; });
    wizard.cbDelimiter->setCurrentIndex(1);
    EXPECT_EQ(splits, 1);
    EXPECT_EQ(wizard.CheckCount(), 0);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    wizard.cbDelimiter->setCurrentIndex(0);
    EXPECT_EQ(splits, 2);
    ASSERT_EQ(grid->model()->columnCount(), 4);

    Click(&wizard, "lnkSelectAll");
    EXPECT_EQ(wizard.CheckCount(), 5);
    tick(4);
    EXPECT_EQ(wizard.CheckCount(), 4);
    Click(&wizard, "lnkInvertSelection");
    EXPECT_EQ(wizard.CheckCount(), 1);
    Click(&wizard, "lnkSelectNone");
    EXPECT_EQ(wizard.CheckCount(), 0);
    Click(&wizard, "lnkSelectAll");

    Click(&wizard, "NextBtn");
    ASSERT_EQ(wizard.PageControl->currentWidget(), wizard.tsMapFields);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    auto* company = wizard.findChild<QComboBox*>(QStringLiteral("cbCompanyCol"));
    auto* email = wizard.findChild<QComboBox*>(QStringLiteral("cbEmailCol"));
    ASSERT_TRUE(company && email);
    EXPECT_EQ(company->count(), 4);
    company->setCurrentIndex(1);
    emit company->activated(1);
    email->setCurrentIndex(3);
    emit email->activated(3);
    EXPECT_EQ(wizard.Conduit().ContactMap().CompanyCol, 1);
    EXPECT_TRUE(wizard.NextBtn->isEnabled());

    Click(&wizard, "NextBtn");
    ASSERT_EQ(wizard.PageControl->currentWidget(), wizard.tsImpReview);
    EXPECT_EQ(wizard.lblImpReview->text(),
              QStringLiteral("You have selected to import 5 contacts.  When you are ready press \"Import Now\" to "
                             "import them."));
    EXPECT_EQ(wizard.ProgressLabel->text(), QStringLiteral("Ready..."));
    wizard.ImpTypeCombo->setCurrentIndex(1);
    Click(&wizard, "ImportBtn");
    EXPECT_EQ(wizard.ProgressLabel->text(), QStringLiteral("4 Added, 1 Skipped"));
    EXPECT_FALSE(wizard.ImportBtn->isEnabled());
    EXPECT_FALSE(wizard.BackBtn->isVisible());
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    EXPECT_TRUE(wizard.OKButton->isVisible());
    EXPECT_EQ(wizard.OKButton->text(), QStringLiteral("OK"));
    EXPECT_FALSE(wizard.CancelButton->isVisible());
    // Vendors, as chosen before the import; the choice is closed now.
    EXPECT_FALSE(wizard.ImpTypeCombo->isEnabled());
    EXPECT_EQ(Names(QStringLiteral("Vendors")), (QStringList{"Acme", "Beta", "Delta", "Harbor \"Quote\" Co"}));
    EXPECT_TRUE(Names(QStringLiteral("Customers")).isEmpty());
    const auto beta = Vendors()->RetrieveListMemberByName(QStringLiteral("Beta"));
    auto* vendor = dynamic_cast<TQLboVendor*>(beta.Get());
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->Email(), QStringLiteral("b@example.com"));
}

TEST_P(ContactImport, AWindows1252FileAndAUtf8FileGiveTheSameCustomers)
{
    const QString names = QStringLiteral("N\u00fa\u00f1ez \u201cR\u00e9clame\u201d,Caf\u00e9 \u20ac");
    const QByteArray cp1252("Name\r\nN\xFA\xF1" "ez \x93R\xE9" "clame\x94\r\nCaf\xE9 \x80\r\n");
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Name\nN\u00fa\u00f1ez \u201cR\u00e9clame\u201d\nCaf\u00e9 \u20ac\n").toUtf8();
    QStringList imported[2];
    int i = 0;
    for (const QByteArray& bytes : {cp1252, utf8}) {
        TContactConduitWizard wizard;
        wizard.LoadFile(WriteFile(bytes));
        wizard.SelectAll();
        wizard.Conduit().ContactMap().CompanyCol = 1;
        wizard.ImportNow();
        imported[i++] = Names(QStringLiteral("Customers"));
        fBroker->Execute(QStringLiteral("DELETE FROM Customers"), {});
        Customers()->Refresh(true);
    }
    QStringList expected = names.split(QLatin1Char(','));
    expected.sort();
    EXPECT_EQ(imported[0], expected);
    EXPECT_EQ(imported[1], imported[0]);
}

// The notes under the grid: how the file was read, which lines went and
// which rows were read from several lines.
TEST_P(ContactImport, TheWizardSaysHowTheFileWasReadAndWhichLinesWereLeftOut)
{
    TContactConduitWizard wizard;
    wizard.show();
    wizard.LoadFile(WriteFile(QByteArray("Name,Phone\nCaf\xE9,1\nBe") + '\0' + "ta,2\nLong," +
                              QByteArray(cMaxContactCellLength + 1, 'x') + "\n\"Open,3\nDelta,4\n"));
    EXPECT_TRUE(wizard.lblEncoding->isVisible());
    EXPECT_TRUE(wizard.lblSkippedLines->isVisible());
    EXPECT_EQ(wizard.lblSkippedLines->text(),
              QStringLiteral("Line 3 was left out: it holds a NUL character.\n"
                             "Line 4 was left out: a cell holds more than 4000 characters.\n"
                             "Line 5 was left out: its quote is never closed."));
    EXPECT_EQ(wizard.Conduit().GetMemTable().RowCount(), 2);

    // Seven broken lines: five are named, the rest counted.
    wizard.LoadFile(WriteFile(QByteArray("Name\n") + QByteArray("x\0\n", 3).repeated(7) + "Acme\n"));
    EXPECT_FALSE(wizard.lblEncoding->isVisible());
    EXPECT_TRUE(wizard.lblSkippedLines->text().endsWith(
        QStringLiteral("Line 6 was left out: it holds a NUL character.\n2 more lines were left out.")));

    // A quote left open runs on 200 lines, too long for a cell, to a
    // quoted line break: only its own line goes, and the row read from two
    // lines is named.
    QByteArray openQuote("Company,Note,Street\nAcme,\"Best Signs,red\n");
    for (int i = 1; i <= 200; ++i)
        openQuote += "Customer " + QByteArray::number(i) + ",Pat,555-" + QByteArray::number(1000 + i) + "\n";
    openQuote += "\"Zed\",\"line one\nline two\",\"Oak\"\n";
    wizard.LoadFile(WriteFile(openQuote));
    EXPECT_EQ(wizard.lblSkippedLines->text(),
              QStringLiteral("Line 2 was left out: its quote is never closed.\n"
                             "Lines 203 to 204 were read as one row."));
    EXPECT_EQ(wizard.Conduit().GetMemTable().RowCount(), 201);

    // Seven rows of two lines among lines left out: five notices in line
    // order, the rest counted.
    wizard.LoadFile(WriteFile(QByteArray("Name\nx\0\n", 8) + QByteArray("\"a\nb\"\n").repeated(7) +
                              QByteArray("y\0\n", 3)));
    EXPECT_EQ(wizard.lblSkippedLines->text(),
              QStringLiteral("Line 2 was left out: it holds a NUL character.\n"
                             "Lines 3 to 4 were read as one row.\n"
                             "Lines 5 to 6 were read as one row.\n"
                             "Lines 7 to 8 were read as one row.\n"
                             "Lines 9 to 10 were read as one row.\n"
                             "1 more line was left out.\n"
                             "3 more rows were read from several lines."));

    wizard.LoadFile(WriteFile("Name,Phone\r\nAcme,1\r\n"));
    EXPECT_FALSE(wizard.lblEncoding->isVisible());
    EXPECT_FALSE(wizard.lblSkippedLines->isVisible());
}

TEST_P(ContactImport, AFileTooWideForTheWizardLeavesTheSettingsOpenWithAnEmptyGrid)
{
    const QString wide = WriteFile(QByteArray(cMaxContactColumns, ';') + "\n" + QByteArray(cMaxContactColumns, ';'));
    TContactConduitWizard wizard;
    wizard.show();
    wizard.cbDelimiter->setCurrentIndex(2);
    wizard.edCustomDelimiter->setText(QStringLiteral(";"));
    EXPECT_THROW(wizard.LoadFile(wide), EkvError);
    EXPECT_TRUE(wizard.FileDetailsPanel->isVisible());
    EXPECT_EQ(wizard.grdPreview->model()->columnCount(), 0);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    // A delimiter the file does not use gives one column again.
    wizard.edCustomDelimiter->setText(QStringLiteral(","));
    EXPECT_EQ(wizard.grdPreview->model()->columnCount(), 2);
}

INSTANTIATE_BOTH_ENGINES(ContactImport);

} // namespace
