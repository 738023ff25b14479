// Dates and amounts under the user's locale, in the program as app/main.cpp
// puts it together (the build's real plug-ins, the main window wired): the
// open list of estimates and jobs, the open-estimates report read back from
// its PDF, the estimate's editor and the hourly-rate wizard each show one
// estimate's date and amounts as the locale writes them, on both engines.
#include "ProgramWindowTest.h"

#include "NewObject.h"
#include "ReportsTestSupport.h"
#include "UiTestSupport.h"
#include "dmBaseReport.h"
#include "kvReportOutput.h"
#include "kvShellSessionHost.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs aPress; the first modal window of class aClass that it opens gets
// aInside and is closed unless aInside closed it. Whether one opened.
bool InLocaleModal(const std::function<void()>& aPress, const char* aClass, const std::function<void(QWidget*)>& aInside)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->inherits(aClass))
            return;
        poll.stop();
        opened = true;
        QApplication::setActiveWindow(modal);
        aInside(modal);
        if (modal->isVisible())
            modal->close();
    });
    poll.start();
    aPress();
    poll.stop();
    return opened;
}

template <class T>
T* Named(QWidget* aWindow, const char* aName)
{
    T* child = aWindow ? aWindow->findChild<T*>(QString::fromLatin1(aName)) : nullptr;
    EXPECT_NE(child, nullptr) << aName;
    return child;
}

// The texts a grid shows under the column of that heading, empty ones left out.
QStringList ColumnTexts(QAbstractItemView* aGrid, const QString& aHeading)
{
    QStringList texts;
    const QAbstractItemModel* model = aGrid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() != aHeading)
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            if (const QString text = model->index(row, column).data().toString(); !text.isEmpty())
                texts << text;
    }
    return texts;
}

struct TLocaleRow
{
    QLocale Locale;
    // 17 December 2026 and 1,234.50 as the locale writes them: in the
    // currency format, and as a plain amount (the editor's totals).
    QString Date, Money, Amount;
    // The wizard's profit field around its digits, and its summary's
    // overhead of 120,000.00 and rate of 107.4074.
    QString ProfitPrefix, ProfitSuffix, Overhead, Rate;
};

class LocaleDisplay : public ProgramWindowTest
{
protected:
    // A command of the main window's menus by its caption, in a group's menu
    // or the Reports menu too.
    QAction* Entry(const QString& aCaption) const
    {
        QList<QAction*> actions = fForm->Commands();
        actions += fForm->ReportsMenu()->actions();
        for (QAction* action : actions) {
            if (action->text() == aCaption)
                return action;
            if (action->menu())
                for (QAction* inner : action->menu()->actions())
                    if (inner->text() == aCaption)
                        return inner;
        }
        ADD_FAILURE() << "no command " << aCaption.toStdString();
        return nullptr;
    }

    // Acme's estimate of 17 December 2026 with one line of 1,234.50.
    void StoreEstimate()
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(QStringLiteral("Acme"));
        customer->SetCompanyName(QStringLiteral("Acme Signs"));
        customer->SetTaxExempt(true);
        customer->Store();
        auto line = NewObject<TQLboLineItem>("TQLboLineItem");
        line->SetQuantityDiscount(nullptr);
        line->SetSalesTax(nullptr);
        line->SetNonDiscountedEachPrice(1234.5);
        line->SetEach(1234.5);
        line->SetQuantity(1);
        line->Recalculate();
        auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        estimate->LineItem()->AddLineItem(line.Get());
        estimate->SetCustomer(customer.Get());
        estimate->SetDate(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
        estimate->RecalculateAll();
        estimate->Store();
        ASSERT_EQ(estimate->Total(), Currency::Parse(QStringLiteral("1234.50")));
    }

    // The open list's dates; the estimate opened from it in its editor,
    // with the editor's date and total.
    void ReadOpenListAndEditor(const TLocaleRow& aRow)
    {
        fForm->Command(QStringLiteral("acOpen"))->trigger();
        kvProcessEvents();
        auto* grid = Named<QTableView>(ActiveChild(), "FinDocView");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(ColumnTexts(grid, QStringLiteral("Date")).join(u'|').toStdString(), aRow.Date.toStdString());
        QModelIndex cell;
        for (int row = 0; row < grid->model()->rowCount() && !cell.isValid(); ++row)
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                if (grid->model()->index(row, column).data().toString() == QLatin1String("Acme"))
                    cell = grid->model()->index(row, column);
        ASSERT_TRUE(cell.isValid());
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        kvProcessEvents();
        QWidget* editor = ActiveChild();
        ASSERT_TRUE(editor && !editor->isAncestorOf(grid)) << "no editor opened";
        if (auto* date = Named<QLineEdit>(editor, "DateEdit")) {
            EXPECT_EQ(date->text().toStdString(), aRow.Date.toStdString());
        }
        if (auto* total = Named<QLabel>(editor, "TotalLabel")) {
            EXPECT_EQ(total->text().toStdString(), aRow.Amount.toStdString());
        }
        CloseChildren();
    }

    // The open-estimates report as its dialog previews it, written to a PDF
    // and read back.
    QString OpenEstimatesReport()
    {
        TkvReportTargets saved = kvReportTargets();
        const auto restore = qScopeGuard([&] { kvReportTargets() = saved; });
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("open-estimates.pdf"));
        bool written = false;
        kvReportTargets().Preview = [&](const TkvReportLayout& aLayout, const QString&) {
            kvWriteReportPdf(aLayout, file, TkvPdfInfo{});
            written = true;
        };
        QAction* report = Entry(QStringLiteral("Open Estimates"));
        if (!report)
            return QString();
        EXPECT_TRUE(InLocaleModal([report] { report->trigger(); }, "TBaseReportForm",
                                  [](QWidget* aDialog) { Click(aDialog, "PreviewButton"); }));
        EXPECT_TRUE(written);
        // The locale's blanks inside an amount read back as blanks.
        return written ? Squeezed(PdfText(file).replace(QChar(0x00A0), QLatin1Char(' '))) : QString();
    }

    // The wizard's profit field (a fixed amount, as a new worksheet has it)
    // and its summary page.
    void ReadHourlyRateWizard(const TLocaleRow& aRow)
    {
        QAction* wizard = Entry(QStringLiteral("Hourly Rate Wizard"));
        ASSERT_NE(wizard, nullptr);
        TkvDialogScript script;
        EXPECT_TRUE(InLocaleModal([wizard] { wizard->trigger(); }, "TPluginHostForm", [&](QWidget* aHost) {
            if (auto* profit = Named<QDoubleSpinBox>(aHost, "edProfitAmount")) {
                EXPECT_EQ(profit->prefix().toStdString(), aRow.ProfitPrefix.toStdString());
                EXPECT_EQ(profit->suffix().toStdString(), aRow.ProfitSuffix.toStdString());
            }
            Named<QTabWidget>(aHost, "pcWizard")->setCurrentIndex(3);
            EXPECT_EQ(Named<QLabel>(aHost, "lblTotal")->text().toStdString(), aRow.Overhead.toStdString());
            EXPECT_EQ(Named<QLabel>(aHost, "lblSummary1")->text().toStdString(),
                      (QStringLiteral("Your annual overhead is ") + aRow.Overhead).toStdString());
            EXPECT_EQ(Named<QLabel>(aHost, "lblHourlyRate")->text().toStdString(), aRow.Rate.toStdString());
            Click(aHost, "btnCancel");
        }));
        EXPECT_EQ(script.Pending(), 0);
    }

};

} // namespace

// One date and one amount rule for every place that shows them: what the
// open list, the report, the editor and the wizard show is what the locale
// writes, never a fixed month-first date or a dollar sign.
TEST_P(LocaleDisplay, ListsReportsEditorsAndPluginsFollowTheUsersLocale)
{
    const QString nbsp(QChar(0x00A0));
    const TLocaleRow rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("17/12/2026"), QStringLiteral("£1,234.50"),
         QStringLiteral("1,234.50"), QStringLiteral("£"), QString(), QStringLiteral("£120,000.00"),
         QStringLiteral("£107.41")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("17.12.2026"), QStringLiteral("1.234,50") + nbsp + u'€',
         QStringLiteral("1.234,50"), QString(), nbsp + u'€', QStringLiteral("120.000,00") + nbsp + u'€',
         QStringLiteral("107,41") + nbsp + u'€'},
    };
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    StoreEstimate();
    for (const TLocaleRow& row : rows) {
        SCOPED_TRACE(row.Locale.name().toStdString());
        QLocale::setDefault(row.Locale);
        ReadOpenListAndEditor(row);
        const QString report = OpenEstimatesReport();
        const QString money = QString(row.Money).replace(nbsp, QStringLiteral(" "));
        EXPECT_TRUE(report.contains(QStringLiteral("Date: ") + row.Date)) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Total: ") + money)) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Grand Total: ") + money)) << report.toStdString();
        EXPECT_FALSE(report.contains(QLatin1Char('$'))) << report.toStdString();
        ReadHourlyRateWizard(row);
    }
}

INSTANTIATE_BOTH_ENGINES(LocaleDisplay);
