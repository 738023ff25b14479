// The user guide as the program opens it: every help-context number the
// windows and list registrations pass has its page, every page is in the
// contents, no link or picture of the guide leads nowhere, a number without
// a page of its own opens its section's, and the help window shows what it
// is asked for, through its contents, its index, its search and F1.
#include "QuillaryTest.h"
#include "kvHelpCatalog.h"
#include "kvHelpContextIDs.h"
#include "kvuiHelpWindow.h"
#include "kvuiCheckedOutCopyNotice.h"
#include "kvuiNewDatabaseForm.h"

#include <QDirIterator>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

const QString cSourceRoot = QStringLiteral(QUILLARY_SOURCE_DIR);

std::unique_ptr<TkvHelpCatalog> OpenGuide()
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("guide"));
    return std::make_unique<TkvHelpCatalog>(QStringLiteral(QUILLARY_HELP_FILE), folder + QStringLiteral("/guide.qhc"));
}

QString FileText(const QString& aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The named numbers, from the one file that names them.
std::map<QString, qint32> NamedContexts()
{
    std::map<QString, qint32> named;
    static const QRegularExpression constant(QStringLiteral(R"(constexpr qint32 (HC_\w+) = (\d+);)"));
    auto it = constant.globalMatch(FileText(cSourceRoot + QStringLiteral("/libs/base/kvHelpContextIDs.h")));
    while (it.hasNext()) {
        const auto match = it.next();
        if (const qint32 number = match.captured(2).toInt(); number > 0)
            named[match.captured(1)] = number;
    }
    return named;
}

// Places in the program's sources (tests aside) that pass a help-context
// number written as a bare number: a window's SetHelpContext, a plug-in's
// help property or override, a company editor's page numbers, and the rows
// of the list registrations.
QStringList BareNumbers()
{
    static const QRegularExpression passed(
        QStringLiteral(R"((SetHelpContext|SetPageHelp|HelpContext\(\)\s*const\s*override\s*\{\s*return|)"
                       R"(setProperty\("HelpContext",)\s*\(?\s*[1-9]\d{2,})"));
    static const QRegularExpression listRow(QStringLiteral(R"(\blt[A-Z]\w*,\s*(\{[^}]*\}|\w+)?,?\s*[1-9]\d{2,}\b)"));
    static const QRegularExpression registered(QStringLiteral(R"(RegisterList\([^;]*,\s*[1-9]\d{2,}\s*\);)"));
    QStringList found;
    for (const char* folder : {"libs", "app", "plugins", "tools"}) {
        QDirIterator files(cSourceRoot + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QStringLiteral("/tests/")) || path.endsWith(QStringLiteral("kvHelpContextIDs.h")))
                continue;
            const QString text = FileText(path);
            for (const auto* pattern : {&passed, &listRow, &registered}) {
                auto it = pattern->globalMatch(text);
                while (it.hasNext())
                    found << path.mid(cSourceRoot.size() + 1) + QStringLiteral(": ") + it.next().captured(0);
            }
        }
    }
    return found;
}

QString Page(const QUrl& aUrl)
{
    return aUrl.fileName() + (aUrl.hasFragment() ? QStringLiteral("#") + aUrl.fragment() : QString());
}

bool HasAnchor(const TkvHelpCatalog& aGuide, const QUrl& aPage, const QString& aAnchor)
{
    QUrl page = aPage;
    page.setFragment(QString());
    const QString text = QString::fromUtf8(aGuide.FileData(page));
    return text.contains(QStringLiteral("id=\"%1\"").arg(aAnchor))
        || text.contains(QStringLiteral("name=\"%1\"").arg(aAnchor));
}

void CollectContents(QHelpContentItem* aItem, std::set<QString>& aPages)
{
    if (!aItem)
        return;
    aPages.insert(aItem->url().adjusted(QUrl::RemoveFragment).toString());
    for (int i = 0; i < aItem->childCount(); ++i)
        CollectContents(aItem->child(i), aPages);
}

} // namespace

TEST(Help, EveryNumberTheWindowsPassHasItsPage)
{
    // A number written bare is a number no one looks up here.
    const QStringList bare = BareNumbers();
    EXPECT_TRUE(bare.isEmpty()) << "help-context numbers written bare (name them in kvHelpContextIDs.h):\n"
                                << bare.join(QLatin1Char('\n')).toStdString();

    const auto guide = OpenGuide();
    ASSERT_TRUE(guide->IsAvailable()) << guide->ErrorText().toStdString();
    const auto named = NamedContexts();
    ASSERT_GT(named.size(), 50u);
    for (const auto& [name, number] : named) {
        SCOPED_TRACE(name.toStdString());
        const QUrl page = guide->ExactPage(number);
        ASSERT_TRUE(page.isValid()) << number << " has no page (no keyword id \"context-" << number << "\")";
        EXPECT_FALSE(guide->FileData(page.adjusted(QUrl::RemoveFragment)).isEmpty()) << Page(page).toStdString();
        if (page.hasFragment()) {
            EXPECT_TRUE(HasAnchor(*guide, page, page.fragment())) << Page(page).toStdString();
        }
    }
}

TEST(Help, ANumberWithoutAPageOfItsOwnOpensItsSectionOrTheContents)
{
    const auto guide = OpenGuide();
    ASSERT_TRUE(guide->IsAvailable()) << guide->ErrorText().toStdString();
    const QUrl contents = guide->ContentsPage();
    EXPECT_EQ(contents.fileName(), QStringLiteral("index.html"));
    const struct
    {
        qint32 Number;
        QUrl Expected;
    } cases[] = {
        {kvHelpContextIDs::HC_PO_LINE_ITEM, guide->ExactPage(kvHelpContextIDs::HC_PO_LINE_ITEM)},
        // Below it in its hundred, the nearest number that has a page.
        {kvHelpContextIDs::HC_PO_LINE_ITEM + 5, guide->ExactPage(kvHelpContextIDs::HC_PO_LINE_ITEM)},
        {kvHelpContextIDs::HC_SYSTEM_SETTINGS + 9, guide->ExactPage(kvHelpContextIDs::HC_SYSTEM_SETTINGS)},
        // Nothing in its hundred: the front page, never nothing.
        {2999, contents},
        {kvHelpContextIDs::HC_CONTENTS, contents},
        {-1, contents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number);
        ASSERT_TRUE(c.Expected.isValid());
        EXPECT_EQ(guide->PageFor(c.Number), c.Expected);
    }
    EXPECT_FALSE(guide->ExactPage(kvHelpContextIDs::HC_PO_LINE_ITEM + 5).isValid());
}

TEST(Help, EveryPageIsInTheContentsAndNoLinkLeadsNowhere)
{
    const auto guide = OpenGuide();
    ASSERT_TRUE(guide->IsAvailable()) << guide->ErrorText().toStdString();
    QHelpEngine* engine = guide->Engine();
    QHelpContentModel* model = engine->contentModel();
    if (model->isCreatingContents() || model->rowCount() == 0) {
        QSignalSpy created(model, &QHelpContentModel::contentsCreated);
        ASSERT_TRUE(created.wait(20000));
    }
    std::set<QString> inContents;
    for (int row = 0; row < model->rowCount(); ++row)
        CollectContents(model->contentItemAt(model->index(row, 0)), inContents);

    const QString ns = QHelpEngineCore::namespaceName(QStringLiteral(QUILLARY_HELP_FILE));
    const QList<QUrl> pages = engine->files(ns, QString(), QStringLiteral("html"));
    ASSERT_GT(pages.size(), 30);
    static const QRegularExpression link(QStringLiteral(R"re(href="([^"]*)")re"));
    static const QRegularExpression picture(QStringLiteral(R"re(<img\b[^>]*>)re"));
    static const QRegularExpression source(QStringLiteral(R"re(\bsrc="([^"]*)")re"));
    static const QRegularExpression alt(QStringLiteral(R"re(\balt="([^"]*)")re"));
    std::set<QString> shown;
    for (const QUrl& page : pages) {
        SCOPED_TRACE(page.fileName().toStdString());
        EXPECT_TRUE(inContents.count(page.toString())) << "not reachable from the contents";
        const QString text = QString::fromUtf8(guide->FileData(page));
        // A picture is one the guide holds, and says what it shows to those
        // who cannot see it.
        auto pictures = picture.globalMatch(text);
        while (pictures.hasNext()) {
            const QString tag = pictures.next().captured(0);
            const QString target = source.match(tag).captured(1);
            EXPECT_FALSE(alt.match(tag).captured(1).trimmed().isEmpty())
                << "picture without a text: " << tag.toStdString();
            const QUrl resolved = page.resolved(QUrl(target));
            shown.insert(resolved.toString());
            EXPECT_FALSE(QImage::fromData(guide->FileData(resolved)).isNull())
                << "missing picture: " << target.toStdString();
        }
        auto it = link.globalMatch(text);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            const QUrl resolved = page.resolved(QUrl(target));
            ASSERT_EQ(resolved.scheme(), QStringLiteral("qthelp")) << "leads out of the guide: " << target.toStdString();
            EXPECT_FALSE(guide->FileData(resolved.adjusted(QUrl::RemoveFragment)).isEmpty())
                << "broken link: " << target.toStdString();
            if (resolved.hasFragment()) {
                EXPECT_TRUE(HasAnchor(*guide, resolved, resolved.fragment()))
                    << "no such place: " << target.toStdString();
            }
        }
    }
    // Every picture the guide carries is shown on a page.
    for (const QUrl& file : engine->files(ns, QString(), QStringLiteral("png")))
        EXPECT_TRUE(shown.count(file.toString())) << "picture no page shows: " << file.fileName().toStdString();
}

TEST(Help, TheWindowShowsPagesFromItsContentsIndexAndSearch)
{
    THelpWindow window(OpenGuide());
    QHelpSearchEngine* search = window.Catalog()->Engine()->searchEngine();
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    window.show();
    window.ShowContext(kvHelpContextIDs::HC_ESTIMATE);
    EXPECT_EQ(window.CurrentTitle(), QStringLiteral("Estimates"));
    window.ShowContext(kvHelpContextIDs::HC_DEPOSIT);
    EXPECT_EQ(Page(window.CurrentPage()), QStringLiteral("invoices-deposits.html#deposits"));
    auto* back = window.findChild<QToolButton*>(QStringLiteral("btnBack"));
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(window.CurrentTitle(), QStringLiteral("Estimates"));

    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("btnContents")), Qt::LeftButton);
    EXPECT_EQ(window.CurrentTitle(), QStringLiteral("Quillary User Guide"));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("HelpTabs"));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("HelpContents"));

    // The index: typing narrows it, Enter opens the entry.
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("IndexPage")));
    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("edtIndexFilter"));
    auto* index = window.findChild<QHelpIndexWidget*>(QStringLiteral("HelpIndex"));
    QTRY_VERIFY_WITH_TIMEOUT(index->model()->rowCount() > 50, 20000);
    QTest::keyClicks(filter, QStringLiteral("Sandblast masks"));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(Page(window.CurrentPage()), QStringLiteral("pricing-sandblasted.html#lists"));

    // The search finds a page by a word on it.
    ASSERT_TRUE(!indexed.isEmpty() || indexed.wait(30000));
    QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
    search->search(QStringLiteral("fingerprint"));
    ASSERT_TRUE(searched.count() > 0 || searched.wait(20000));
    std::set<QString> found;
    for (const QHelpSearchResult& result : search->searchResults(0, search->searchResultCount()))
        found.insert(result.url().fileName());
    EXPECT_TRUE(found.count(QStringLiteral("second-station.html")));
}

// The contents are read in the background after the guide opens: the
// window, asked for a page before they are ready (the first F1 after the
// start), shows them once they are, open on their first level and with
// that page chosen.
TEST(Help, TheContentsFillInOnceReadWithThePageShownChosen)
{
    THelpWindow window(OpenGuide());
    QHelpContentModel* model = window.Catalog()->Engine()->contentModel();
    QSignalSpy created(model, &QHelpContentModel::contentsCreated);
    window.show();
    window.ShowContext(kvHelpContextIDs::HC_ESTIMATE);
    ASSERT_TRUE(created.count() > 0 || created.wait(20000));
    auto* contents = window.findChild<QHelpContentWidget*>(QStringLiteral("HelpContents"));
    ASSERT_GT(contents->model()->rowCount(), 0);
    const QModelIndex guide = contents->model()->index(0, 0);
    EXPECT_TRUE(contents->isExpanded(guide));
    EXPECT_GT(contents->model()->rowCount(guide), 5);
    const QModelIndex current = contents->currentIndex();
    ASSERT_TRUE(current.isValid()) << "no page chosen in the contents";
    EXPECT_EQ(model->contentItemAt(current)->url().fileName().toStdString(), "estimates.html");
    EXPECT_TRUE(contents->isExpanded(current.parent())) << "the chosen page is out of sight";
}

TEST(Help, AGuideThatIsNotThereIsSaidSo)
{
    const QString missing = QuillaryTest::NewTempFolder(QStringLiteral("noguide")) + QStringLiteral("/quillary.qch");
    auto guide = std::make_unique<TkvHelpCatalog>(missing, QuillaryTest::NewTempFolder() + QStringLiteral("/c.qhc"));
    EXPECT_FALSE(guide->IsAvailable());
    EXPECT_TRUE(guide->ErrorText().contains(missing)) << guide->ErrorText().toStdString();
    EXPECT_FALSE(guide->PageFor(kvHelpContextIDs::HC_ESTIMATE).isValid());
    THelpWindow window(std::move(guide));
    window.ShowContext(kvHelpContextIDs::HC_ESTIMATE);
    EXPECT_TRUE(window.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"))->toPlainText().contains(missing));
}

// The shell installs the help window as every window's help: F1 in the
// checked-out notice opens its page in it.
TEST(Help, F1InAShellWindowOpensItsPage)
{
    ASSERT_TRUE(TBasicForm::HelpAvailable());
    THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_HELP_FILE));
    TCheckedOutCopyNoticeForm notice;
    notice.show();
    QApplication::setActiveWindow(&notice);
    QTest::keyClick(&notice, Qt::Key_F1);
    THelpWindow* help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(Page(help->CurrentPage()), QStringLiteral("check-out-in.html"));
    help->close();
}

// F1 in one window, then in another: the help window, shown again, chooses
// the second window's page in its contents, not the one it showed before.
TEST(Help, F1InAnotherWindowChoosesThatWindowsPageInTheContents)
{
    THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_HELP_FILE));
    const auto pressF1 = [](QWidget* aWindow) {
        aWindow->show();
        QApplication::setActiveWindow(aWindow);
        QTest::keyClick(aWindow, Qt::Key_F1);
        THelpWindow* help = THelpWindow::Current();
        EXPECT_TRUE(help && help->isVisible());
        return help;
    };
    // The page chosen in the contents, once they are read.
    const auto chosen = [](THelpWindow* aHelp) {
        auto* contents = aHelp->findChild<QHelpContentWidget*>(QStringLiteral("HelpContents"));
        QHelpContentModel* model = aHelp->Catalog()->Engine()->contentModel();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !model->isCreatingContents() && model->rowCount() > 0 && contents->currentIndex().isValid(); },
            20000));
        const QHelpContentItem* item = model->contentItemAt(contents->currentIndex());
        return item ? item->url().fileName() : QString();
    };

    TCheckedOutCopyNoticeForm notice;
    THelpWindow* help = pressF1(&notice);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(chosen(help), QStringLiteral("check-out-in.html"));
    help->close();
    notice.close();

    TNewDatabaseForm newDatabase;
    help = pressF1(&newDatabase);
    ASSERT_NE(help, nullptr);
    const QString page = help->Catalog()->ExactPage(kvHelpContextIDs::HC_NEW_DATABASE).fileName();
    ASSERT_NE(page, QStringLiteral("check-out-in.html"));
    EXPECT_EQ(help->CurrentPage().fileName(), page);
    EXPECT_EQ(chosen(help), page);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Quillary Help - ") + help->CurrentTitle());
    help->close();
}

// The help window closes as a window of its own does: by its Close button,
// or by Escape wherever its focus is.
TEST(Help, CloseAndEscapeCloseTheWindow)
{
    THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_HELP_FILE));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        TBasicForm::ShowHelp(kvHelpContextIDs::HC_CONTENTS);
        THelpWindow* help = THelpWindow::Current();
        ASSERT_TRUE(help && help->isVisible());
        QApplication::setActiveWindow(help);
        if (escape) {
            QTest::keyClick(help->findChild<QWidget*>(QStringLiteral("HelpBrowser")), Qt::Key_Escape);
        } else {
            auto* close = help->findChild<QPushButton*>(QStringLiteral("btnClose"));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), QStringLiteral("Close"));
            QTest::mouseClick(close, Qt::LeftButton);
        }
        EXPECT_FALSE(help->isVisible());
    }
}
