// The importer window driven as a user would: connecting to the folder
// (refused while the first generation has its lock files), a whole run with
// its log, Cancel in the middle of a run, and the Close button after it.
#include "Q1ImportTestSupport.h"

#include "fgFixtureTables.h"
#include "kvRegistry.h"
#include "kvuiDialogScript.h"
#include "kvuiModalResult.h"
#include "kvuiQ1DataImporterForm.h"
#include "qlboCompanyLogo.h"
#include "qlboMeasure.h"
#include "qlboSystemSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

class Q1DataImporterFormTest : public Q1ImportTest
{
protected:
    void SetUp() override
    {
        Q1ImportTest::SetUp();
        fgWriteMachinesFixture(fFolder);
        TQ1DataImporterForm::SetMachinesSource(Q1MachinesPlugin);
        TFirstGenDatabase::SetDataFolderSetting(QString());
    }
    void TearDown() override
    {
        TQ1DataImporterForm::SetMachinesSource({});
        Q1ImportTest::TearDown();
    }

    template <class T>
    T* Find(TQ1DataImporterForm& aForm, const char* aName)
    {
        T* child = aForm.findChild<T*>(QString::fromLatin1(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }

    QString Page(TQ1DataImporterForm& aForm)
    {
        return Find<QStackedWidget>(aForm, "PageControl")->currentWidget()->objectName();
    }

    void Connect(TQ1DataImporterForm& aForm)
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Connect to Quillary 1.98+ Data"), TkvPromptAnswer::Text(fFolder));
        Find<QPushButton>(aForm, "btnSelectDataFile")->click();
        EXPECT_EQ(script.Pending(), 0);
    }

    QStringList Log(TQ1DataImporterForm& aForm)
    {
        return Find<QPlainTextEdit>(aForm, "ImportLogMemo")->toPlainText().split(QLatin1Char('\n'));
    }
};

TEST_F(Q1DataImporterFormTest, LockFilesRefuseTheConnectionUntilTheFirstGenerationCloses)
{
    TQ1DataImporterForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillary 1.98+ Data Importer"));
    EXPECT_EQ(Page(form), QStringLiteral("tsStart"));

    fgWriteLockFile(fFolder);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Connect to Quillary 1.98+ Data"), TkvPromptAnswer::Text(fFolder));
        QString error;
        script.Expect(QString(), [&](const TkvPrompt& aPrompt) {
            error = aPrompt.Text;
            return TkvPromptAnswer::Result(mrOk);
        });
        Find<QPushButton>(form, "btnSelectDataFile")->click();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to connect to Quillary 1.x data."))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("PDOXUSRS.LCK"))) << error.toStdString();
    }
    EXPECT_EQ(Page(form), QStringLiteral("tsStart"));
    EXPECT_TRUE(TFirstGenDatabase::DataFolderSetting().isEmpty());

    // Choosing no folder changes nothing.
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Connect to Quillary 1.98+ Data"), TkvPromptAnswer::Text(QString()));
        Find<QPushButton>(form, "btnSelectDataFile")->click();
    }
    EXPECT_EQ(Page(form), QStringLiteral("tsStart"));

    QFile::remove(QDir(fFolder).filePath(QStringLiteral("PDOXUSRS.LCK")));
    Connect(form);
    EXPECT_EQ(Page(form), QStringLiteral("tsImportData"));
    EXPECT_EQ(Find<QLabel>(form, "lblConnectionSucceeded")->text(),
              QStringLiteral("Successfully connected to Quillary 1.x Data"));
    EXPECT_EQ(TFirstGenDatabase::DataFolderSetting(), fFolder);
    EXPECT_TRUE(Find<QPushButton>(form, "btnImportNow")->isDefault());
}

TEST_F(Q1DataImporterFormTest, ARunFillsTheLogAndCloseThenEndsWithOK)
{
    fgWriteImportTable(fFolder, QStringLiteral("vinyl"), {{{"Code", QStringLiteral("Oracal 651 Black")}}});
    TQ1DataImporterForm form;
    form.show();
    Connect(form);
    Find<QPushButton>(form, "btnImportNow")->click();

    const QStringList log = Log(form);
    EXPECT_TRUE(log.contains(QStringLiteral("Imported Oracal 651 Black")));
    EXPECT_TRUE(log.contains(QStringLiteral("Imported Gerber Edge")));
    EXPECT_EQ(log.filter(QStringLiteral("Import complete: ")).size(), 1);
    EXPECT_TRUE(SystemSettings->Q1DataImported());
    EXPECT_EQ(Find<QLabel>(form, "lblProgress")->text(), QStringLiteral("Import complete"));

    auto* close = Find<QPushButton>(form, "CancelBtn");
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(close->isDefault());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(form, "btnImportNow")->isEnabled());
    close->click();
    EXPECT_EQ(form.result(), mrOk);
}

// The old program's length unit and invoice title lived on its own
// machine: the window asks for both (inches and "Invoice" unless told
// otherwise) and the import uses the answers.
TEST_F(Q1DataImporterFormTest, TheOldSettingsAreAskedBeforeTheImportAndUsed)
{
    const auto restore = qScopeGuard([] {
        RegGate->RegLMQuillary1()->DeleteKey(QString(), QStringLiteral("UseMM"));
        RegGate->RegLMQuillary1()->DeleteKey(QString(), QStringLiteral("InvoiceTitle"));
    });
    // A metric shop's logo, 190.5 mm x 50.8 mm: 7.5 in x 2 in.
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"LogoWidth", 190.5}, {"LogoHeight", 50.8}}});
    TQ1DataImporterForm form;
    form.show();
    Connect(form);
    auto* units = Find<QComboBox>(form, "cbLengthUnits");
    auto* title = Find<QLineEdit>(form, "edInvoiceTitle");
    EXPECT_EQ(units->currentText(), QStringLiteral("Inches"));
    EXPECT_EQ(title->text(), QStringLiteral("Invoice"));
    units->setFocus();
    QTest::keyClick(units, Qt::Key_Down);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Work Order"));
    Find<QPushButton>(form, "btnImportNow")->click();

    EXPECT_TRUE(TFirstGenDatabase::UseMM());
    EXPECT_EQ(SystemSettings->DefaultJobTitle(), QStringLiteral("Work Order"));
    TQLboDistanceMeasure* width = SystemSettings->CompanyLogo()->Width();
    EXPECT_EQ(width->GetUnitType(), euMillimeters);
    EXPECT_NEAR(width->ValueAsUnit(euInches), 7.5, 1e-9);
    EXPECT_NEAR(SystemSettings->CompanyLogo()->Height()->ValueAsUnit(euInches), 2.0, 1e-9);
    EXPECT_FALSE(units->isEnabled());
    EXPECT_FALSE(title->isEnabled());
}

TEST_F(Q1DataImporterFormTest, CancelLetsTheRunningStepCompleteAndPassesOverTheRest)
{
    TFixtureRows customers;
    for (int i = 1; i <= 5; ++i)
        customers.append({{"Company", QStringLiteral("Customer %1").arg(i)}});
    fgWriteImportTable(fFolder, QStringLiteral("customer"), customers);
    fgWriteImportTable(fFolder, QStringLiteral("salespeople"), {{{"Name", QStringLiteral("Pat")}}});

    TQ1DataImporterForm form;
    form.show();
    Connect(form);
    auto* cancel = Find<QPushButton>(form, "CancelBtn");
    auto* progress = Find<QLabel>(form, "lblProgress");
    // The user presses Cancel while the window shows the second customer,
    // and first says No, then Yes.
    TkvDialogScript script;
    script.Expect(QStringLiteral("Cancel import?"), mrNo);
    script.Expect(QStringLiteral("Cancel import?"), mrYes);
    int presses = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QString shown = progress->text();
        if ((presses == 0 && shown.endsWith(QStringLiteral("Customers, row 1 of 5"))) ||
            (presses == 1 && shown.endsWith(QStringLiteral("Customers, row 2 of 5")))) {
            ++presses;
            EXPECT_TRUE(cancel->isEnabled());
            cancel->click();
        }
    });
    watcher.start(0);
    Find<QPushButton>(form, "btnImportNow")->click();
    watcher.stop();
    EXPECT_EQ(script.Pending(), 0);

    // The step ended at the row it was on, with its completion line.
    EXPECT_EQ(Names(QStringLiteral("Customers")), (QStringList{"Customer 1", "Customer 2", "[Unknown Customer]"}));
    const QStringList log = Log(form);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Completed Customers"))).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("Importing Salespeople")).isEmpty());
    EXPECT_TRUE(Names(QStringLiteral("Salespeople")).isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("Import complete: ")).size(), 1);
    EXPECT_TRUE(SystemSettings->Q1DataImported());
    EXPECT_EQ(cancel->text(), QStringLiteral("Close"));
    cancel->click();
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(Q1DataImporterFormTest, AnErrorEndsTheRunWithCloseAndNoImportedFlag)
{
    QFile::remove(QDir(fFolder).filePath(QStringLiteral("supplier.DB")));
    TQ1DataImporterForm form;
    form.show();
    Connect(form);
    TkvDialogScript script;
    QString error;
    script.Expect(QString(), [&](const TkvPrompt& aPrompt) {
        error = aPrompt.Text;
        return TkvPromptAnswer::Result(mrOk);
    });
    Find<QPushButton>(form, "btnImportNow")->click();
    EXPECT_TRUE(error.contains(QStringLiteral("supplier"))) << error.toStdString();
    EXPECT_FALSE(SystemSettings->Q1DataImported());
    EXPECT_TRUE(Log(form).filter(QStringLiteral("Import complete")).isEmpty());
    auto* close = Find<QPushButton>(form, "CancelBtn");
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->click();
    EXPECT_EQ(form.result(), mrOk);
}

} // namespace
