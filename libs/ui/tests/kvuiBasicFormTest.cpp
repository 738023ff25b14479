#include "UiTestSupport.h"

#include "kvError.h"
#include "kvEvents.h"
#include "kvRegistry.h"
#include "kvuiBasicDialog.h"
#include "kvuiDialogScript.h"
#include "kvuiWindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A child window that records the steps it runs.
class TTestChildForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TTestChildForm(const QString& aCaption = QStringLiteral("Test Window"), QWidget* aParent = nullptr)
        : TBasicChildForm(aParent)
    {
        setWindowTitle(aCaption);
        SetHelpContext(1500);
        resize(300, 200);
    }
    QStringList Steps;
    QList<int> Levels;
    QList<quint16> Observed;
    std::function<void()> OnObserve;
    TkvVisualPluginControls* Controls = nullptr;

protected:
    void UpdateFormState() override { Steps << QStringLiteral("UpdateFormState"); }
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override { Levels << aLevel; }
    void ObserveEvent(const TkvEvent& aEvent) override
    {
        TBasicChildForm::ObserveEvent(aEvent);
        Observed << aEvent.Code();
        if (OnObserve)
            OnObserve();
    }
    void BuildVisualPluginControls(TkvVisualPluginControls& aControls) override
    {
        aControls.push_back(new QWidget(MainPanel()));
        aControls.push_back(new QWidget(MainPanel()));
    }
};

// Another kind of window, which may have the test window's caption.
class TOtherChildForm : public TTestChildForm
{
    Q_OBJECT
public:
    using TTestChildForm::TTestChildForm;
};

// A window whose content follows what it shows, as a list browser's
// follows its list: its caption stays the same.
class TShowingChildForm : public TTestChildForm
{
    Q_OBJECT
public:
    explicit TShowingChildForm(const QString& aShows)
        : TTestChildForm(QStringLiteral("Browse"))
        , fShows(aShows)
    {
    }

protected:
    QString FormStateSubject() const override { return fShows; }

private:
    QString fShows;
};

class TTestDialog : public TBasicDialog
{
    Q_OBJECT
public:
    TTestDialog() { setWindowTitle(QStringLiteral("Test Dialog")); }
};

// A window whose set-up fails: its records cannot be read.
class TFailingDialog : public TBasicDialog
{
    Q_OBJECT
public:
    TFailingDialog() { setWindowTitle(QStringLiteral("Failing Dialog")); }

protected:
    void InitializeDefaults() override { throw EkvError(QStringLiteral("The records cannot be read.")); }
};

// Records the form events of the bus: "code ClassName".
class FormEvents
{
public:
    FormEvents()
        : fObserver([this](const TkvEvent& e) {
            if (const auto* f = dynamic_cast<const TkvFormEvent*>(&e))
                Seen << QStringLiteral("%1 %2").arg(e.Code()).arg(f->FormClassName());
        })
    {
    }
    QStringList Seen;

private:
    TkvEventObserver fObserver;
};

// A shown main window with an MDI area that child windows open in.
class FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fMain.resize(1000, 700);
        fMain.setCentralWidget(fArea = new QMdiArea);
        TBasicChildForm::SetMainMdiArea(fArea);
        fMain.show();
        RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
    }
    void TearDown() override
    {
        fArea->closeAllSubWindows();
        kvProcessEvents();
        TBasicChildForm::SetMainMdiArea(nullptr);
        TBasicForm::SetPermissionLevelSource({});
    }
    QMainWindow fMain;
    QMdiArea* fArea = nullptr;
};

} // namespace

TEST_F(FormTest, ALifeCycleIsAnnouncedInOrderWithTheDerivedClassName)
{
    FormEvents events;
    QPointer<TTestChildForm> form = new TTestChildForm;
    kvProcessEvents(); // a window made with plain new announces itself here
    EXPECT_EQ(events.Seen, QStringList{QStringLiteral("2001 TTestChildForm")});
    form->GoModeless(poDefaultPosOnly, true);
    EXPECT_TRUE(form->IsModeless());
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    EXPECT_FALSE(form->Initializing());
    form->parentWidget()->close();
    kvProcessEvents();
    EXPECT_TRUE(form.isNull()); // a modeless window frees itself
    EXPECT_EQ(events.Seen, (QStringList{QStringLiteral("2001 TTestChildForm"), QStringLiteral("2006 TTestChildForm"),
                                        QStringLiteral("2008 TTestChildForm"), QStringLiteral("2010 TTestChildForm"),
                                        QStringLiteral("2002 TTestChildForm")}));
}

TEST_F(FormTest, AModalWindowIsDestroyedByItsCreatorOnlyAndExecuteIsTrueForOkAlone)
{
    FormEvents events;
    auto* dialog = kvNewForm<TTestDialog>();
    kvWhenModal([dialog] { dialog->close(); }); // the window's close button
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->result(), mrCancel);
    EXPECT_EQ(events.Seen.last(), QStringLiteral("2010 TTestDialog"));
    kvProcessEvents();
    EXPECT_FALSE(events.Seen.contains(QStringLiteral("2002 TTestDialog")));

    for (const int result : {int(mrOk), int(mrCancel), int(mrYes)}) {
        kvWhenModal([dialog, result] { dialog->done(result); });
        EXPECT_EQ(dialog->Execute(), result == mrOk) << result;
    }
    kvWhenModal([dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog->GoModal(poScreenCenter, false), mrCancel);
    delete dialog;
    EXPECT_EQ(events.Seen.last(), QStringLiteral("2002 TTestDialog"));

    TTestDialog modelessToo;
    try {
        modelessToo.GoModeless(poDefaultPosOnly, true);
        ADD_FAILURE() << "a dialog opened modeless";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Access input forms through Execute() or GoModal() only"));
    }
}

// A window keeps its size and place under its own name: its class, and
// what it shows where windows of one class show different things. The
// same window opened again (an editor of another member, its caption
// changed) comes back where it was closed; another window never takes
// that place, even when it has the same caption.
TEST_F(FormTest, AReopenedWindowComesBackWhereItWasClosedAndNoOtherWindowDoes)
{
    using TMake = std::function<TTestChildForm*()>;
    const auto window = [](const char* aCaption) -> TMake {
        return [aCaption] { return kvNewForm<TTestChildForm>(QString::fromLatin1(aCaption)); };
    };
    const auto other = [](const char* aCaption) -> TMake {
        return [aCaption] { return kvNewForm<TOtherChildForm>(QString::fromLatin1(aCaption)); };
    };
    const auto showing = [](const char* aShows) -> TMake {
        return [aShows] { return kvNewForm<TShowingChildForm>(QString::fromLatin1(aShows)); };
    };
    const struct
    {
        const char* Case;
        TMake First;
        TMake Second;
        bool Shared;
    } cases[] = {
        {"the same window again", window("Test Window"), window("Test Window"), true},
        {"the same window, another caption", window("Acme Signs"), window("New Entry"), true},
        {"another window of the same caption", window("New Entry"), other("New Entry"), false},
        {"the same window showing the same list", showing("Customers"), showing("Customers"), true},
        {"the same window showing another list", showing("Customers"), showing("Vendors"), false},
    };
    const QRect closedAt(40, 60, 420, 310);
    for (const bool child : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Case) + (child ? ", child window" : ", window"));
            RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
            TTestChildForm* first = c.First();
            first->GoModeless(poDefaultPosOnly, child);
            QWidget* frame = child ? first->parentWidget() : first;
            const QRect opened = frame->geometry();
            frame->setGeometry(closedAt);
            frame->close();
            kvProcessEvents();

            TTestChildForm* second = c.Second();
            second->GoModeless(poDefaultPosOnly, child);
            frame = child ? second->parentWidget() : second;
            EXPECT_EQ(frame->geometry(), c.Shared ? closedAt : opened)
                << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
            frame->close();
            kvProcessEvents();
        }
}

// What a window kept under its caption before it had a name of its own
// (its size and place, its grids' layouts) is read while its own name
// holds nothing; once it holds something, that counts.
TEST_F(FormTest, WhatAWindowKeptUnderItsCaptionIsReadUntilItKeepsItsOwn)
{
    TkvRegIniFile* reg = RegGate->RegCU();
    const QString byCaption = QStringLiteral("Form States\\Acme SignsFormState");
    reg->WriteInteger(byCaption, QStringLiteral("Left"), 40);
    reg->WriteInteger(byCaption, QStringLiteral("Top"), 30);
    reg->WriteInteger(byCaption, QStringLiteral("Width"), 420);
    reg->WriteInteger(byCaption, QStringLiteral("Height"), 310);
    reg->WriteString(byCaption, QStringLiteral("GridLayout"), QStringLiteral("Name|0|120;"));

    auto* form = kvNewForm<TTestChildForm>(QStringLiteral("Acme Signs"));
    form->GoModeless(poDefaultPosOnly, true);
    EXPECT_EQ(form->parentWidget()->geometry(), QRect(40, 30, 420, 310));
    const QString own = QStringLiteral("Form States\\") + form->FormStateSection();
    EXPECT_NE(own, byCaption);
    EXPECT_EQ(reg->ReadString(own, QStringLiteral("GridLayout"), QString()), QStringLiteral("Name|0|120;"));
    form->parentWidget()->setGeometry(5, 6, 250, 200);
    form->parentWidget()->close();
    kvProcessEvents();

    form = kvNewForm<TTestChildForm>(QStringLiteral("Acme Signs"));
    form->GoModeless(poDefaultPosOnly, true);
    EXPECT_EQ(form->parentWidget()->geometry(), QRect(5, 6, 250, 200));
    form->parentWidget()->close();
    kvProcessEvents();
}

TEST_F(FormTest, TheStatePassRunsOnShowSelectionModelChangeAndMenuShowWithTheUsersLevel)
{
    TTestChildForm form;
    QStandardItemModel model(3, 1);
    QItemSelectionModel selection(&model);
    QMenu menu;
    form.UpdateStateOn(&selection);
    form.UpdateStateOn(&model);
    form.UpdateStateOn(&menu);

    form.show();
    EXPECT_EQ(form.Steps.size(), 1);
    EXPECT_TRUE(form.Levels.isEmpty()); // nobody logged in

    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plManager); });
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    const int afterSelection = form.Steps.size();
    EXPECT_GE(afterSelection, 2);
    model.setData(model.index(0, 0), QStringLiteral("x"));
    EXPECT_EQ(form.Steps.size(), afterSelection + 1);
    emit menu.aboutToShow();
    EXPECT_EQ(form.Steps.size(), afterSelection + 2);
    EXPECT_EQ(form.Levels.last(), plManager);

    // Nothing polls: an idle window runs no pass, and no timer of the
    // window's waits to start one.
    const int idle = form.Steps.size();
    kvProcessEvents();
    EXPECT_EQ(form.Steps.size(), idle);
    QList<QObject*> window = form.findChildren<QObject*>();
    window << &form;
    for (QObject* object : window)
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            << object->metaObject()->className() << " " << object->objectName().toStdString();
}

TEST_F(FormTest, TheWindowHearsNoEventItSendsWhileHandlingOneAndPlugInControlsFollowTheSession)
{
    TTestChildForm form;
    int sentInside = 0;
    form.OnObserve = [&] {
        if (sentInside++ == 0)
            kvEventDispatcher->SendEvent(quint16(5001));
    };
    QList<quint16> others;
    TkvEventObserver other([&](const TkvEvent& e) { others << e.Code(); });

    kvEventDispatcher->SendEvent(quint16(4001));
    EXPECT_EQ(form.Observed, QList<quint16>{4001});
    EXPECT_EQ(others, (QList<quint16>{5001, 4001}));
    EXPECT_EQ(form.MainPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 2);

    kvEventDispatcher->SendEvent(quint16(4003));
    EXPECT_EQ(form.Observed, (QList<quint16>{4001, 4003}));
    EXPECT_TRUE(form.MainPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(FormTest, CommandsHaveStableNamesAndHelpGoesToTheViewerWithTheContext)
{
    TTestChildForm form;
    int runs = 0;
    QAction* save = form.AddCommand(QStringLiteral("actSave"), QStringLiteral("Save"), [&] { ++runs; });
    EXPECT_EQ(form.findChild<QAction*>(QStringLiteral("actSave")), save);
    save->trigger();
    EXPECT_EQ(runs, 1);

    // Without a help viewer F1 does nothing, so it is disabled and says so.
    QAction* noHelp = form.findChild<QAction*>(QStringLiteral("actHelp"));
    EXPECT_FALSE(noHelp->isEnabled());
    EXPECT_EQ(noHelp->toolTip(), QStringLiteral("There is no help for this yet."));

    QList<qint32> shown;
    TBasicForm::SetHelpViewer([&](qint32 c) { shown << c; });
    {
        TTestChildForm helped;
        QAction* help = helped.findChild<QAction*>(QStringLiteral("actHelp"));
        EXPECT_TRUE(help->isEnabled());
        help->trigger();
    }
    TBasicForm::SetHelpViewer({});
    EXPECT_EQ(shown, QList<qint32>{1500});

    // An error in a command reaches the user, not the event loop.
    TkvDialogScript script;
    script.Expect(QStringLiteral("No printer"), mrOk);
    form.AddCommand(QStringLiteral("actPrint"), QStringLiteral("Print"), [] { throw EkvError(QStringLiteral("No printer")); })
        ->trigger();
}

// A window whose set-up fails says why and goes; it is no longer being set
// up, so nothing that asks while it closes takes it for a window opening.
TEST_F(FormTest, AFailedSetUpEndsTheInitializingState)
{
    QPointer<TFailingDialog> form = new TFailingDialog;
    form->setAttribute(Qt::WA_DeleteOnClose);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("The records cannot be read."), mrOk);
        form->show();
    }
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->Initializing());
    QTRY_VERIFY(form.isNull());
}

TEST_F(FormTest, EscapeDoesNotCloseAModelessWindow)
{
    auto* form = kvNewForm<TTestChildForm>();
    form->GoModeless(poDefaultPosOnly, true);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

#include "kvuiBasicFormTest.moc"

TEST(WindowPlacement, ASavedRectangleIsMovedOntoTheNearestScreen)
{
    const QRect left(0, 0, 1920, 1040), right(1920, 0, 1280, 984);
    const struct
    {
        QRect Saved;
        QList<QRect> Screens;
        QRect Placed;
    } cases[] = {
        {{100, 100, 600, 400}, {left, right}, {100, 100, 600, 400}},       // on a screen: kept
        {{2100, 50, 600, 400}, {left, right}, {2100, 50, 600, 400}},       // on the second
        {{2100, 50, 600, 400}, {left}, {1320, 50, 600, 400}},              // second undocked
        {{-3000, -2000, 600, 400}, {left, right}, {0, 0, 600, 400}},       // far off, up left
        {{1500, 900, 600, 400}, {left, right}, {1320, 640, 600, 400}},     // mostly on the left one
        {{3000, 100, 900, 500}, {left, right}, {2300, 100, 900, 500}},     // hanging off the right
        {{10, 10, 2500, 1500}, {right}, {1920, 0, 1280, 984}},             // larger than the screen
        {{100, 100, 600, 400}, {}, {100, 100, 600, 400}},                  // no screens known
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvPlaceOnScreens(c.Saved, c.Screens), c.Placed)
            << c.Saved.x() << "," << c.Saved.y() << " " << c.Saved.width() << "x" << c.Saved.height();
}

// A window is placed by its frame: the frame given, the whole framed window
// lies on the screen; a window whose frame is not known yet keeps room for
// a title bar and borders, one on the screen uses the frame it has, and one
// that asks for no frame needs none.
TEST(WindowPlacement, AWindowIsPlacedByItsFrame)
{
    const QRect screen(0, 0, 1366, 728);
    const QMargins titled(4, 20, 4, 4);
    const struct
    {
        QRect Client;
        QMargins Frame;
        QRect Placed;
    } cases[] = {
        {{100, 100, 600, 400}, titled, {100, 100, 600, 400}}, // on the screen: kept
        {{100, 0, 600, 400}, titled, {100, 20, 600, 400}},    // title bar above the screen
        {{100, 4, 920, 728}, titled, {100, 20, 920, 704}},    // as tall as the screen
        {{900, 500, 600, 400}, titled, {762, 324, 600, 400}}, // off the bottom right
        {{100, 0, 600, 400}, {}, {100, 0, 600, 400}},         // no frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvPlaceFramedOnScreens(c.Client, c.Frame, {screen}), c.Placed)
            << c.Client.x() << "," << c.Client.y() << " " << c.Client.width() << "x" << c.Client.height();

    QWidget window;
    window.resize(300, 200);
    EXPECT_EQ(kvFrameMargins(&window), kvFrameReserve()) << "never shown";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QMargins measured(window.geometry().left() - window.frameGeometry().left(),
                            window.geometry().top() - window.frameGeometry().top(),
                            window.frameGeometry().right() - window.geometry().right(),
                            window.frameGeometry().bottom() - window.geometry().bottom());
    EXPECT_EQ(kvFrameMargins(&window), measured) << "on the screen";
    QWidget bare(nullptr, Qt::FramelessWindowHint);
    EXPECT_EQ(kvFrameMargins(&bare), QMargins()) << "no frame asked for";
}

// A window of its own comes back wholly on a screen, and with room above
// it for the title bar its frame will have: it is placed before the window
// manager frames it.
TEST_F(FormTest, ARememberedPlacePutsTheWholeFramedWindowOnAScreen)
{
    const QRect screen = fMain.screen()->availableGeometry();
    const struct
    {
        const char* Case;
        QRect Remembered;
    } cases[] = {
        {"off every screen", {5000, 4000, 320, 240}},
        {"at the top edge", {screen.left() + 40, screen.top(), 320, 240}},
        {"as tall as the screen", {screen.left() + 40, screen.top(), 320, screen.height()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        auto* lost = kvNewForm<TTestChildForm>(QStringLiteral("Lost Window"));
        const QString section = QStringLiteral("Form States\\") + lost->FormStateSection();
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteInteger(section, QStringLiteral("Left"), c.Remembered.x());
        reg->WriteInteger(section, QStringLiteral("Top"), c.Remembered.y());
        reg->WriteInteger(section, QStringLiteral("Width"), c.Remembered.width());
        reg->WriteInteger(section, QStringLiteral("Height"), c.Remembered.height());
        lost->GoModeless(poDefaultPosOnly, false);
        const QRect framed = lost->geometry().marginsAdded(kvFrameReserve());
        EXPECT_TRUE(screen.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                             << framed.height();
        EXPECT_EQ(lost->width(), 320);
        lost->close();
        kvProcessEvents();
    }
}

// A size remembered (at a smaller font, or under the caption by an older
// version, where another window of that caption may have left it) is a
// wish: the window, alone or in the main window's work area, opens no
// smaller than its content needs, and whole within that area (or, frame
// and all, the screen) even when it was remembered near the right edge at
// a width its content has since outgrown.
TEST_F(FormTest, ARememberedSizeNeverSqueezesTheContent)
{
    const struct
    {
        const char* Case;
        // The remembered rectangle in the room the window opens in.
        std::function<QRect(const QRect& aRoom)> Remembered;
    } cases[] = {
        {"small, top left", [](const QRect& aRoom) { return QRect(aRoom.topLeft() + QPoint(10, 10), QSize(120, 90)); }},
        {"narrow, at the right edge",
         [](const QRect& aRoom) { return QRect(aRoom.right() - 320, aRoom.top() + 20, 300, 200); }},
    };
    for (const auto& c : cases)
        for (const bool child : {false, true})
            for (const bool byCaption : {false, true}) {
                SCOPED_TRACE(std::string(c.Case) + (child ? ", child window" : ", window")
                             + (byCaption ? ", under the caption" : ""));
                const QString caption = QStringLiteral("Squeezed Window");
                const QRect room = child ? QRect(QPoint(0, 0), fArea->viewport()->size())
                                         : fMain.screen()->availableGeometry();
                const QRect remembered = c.Remembered(room);
                auto* form = kvNewForm<TTestChildForm>(caption);
                TkvRegIniFile* reg = RegGate->RegCU();
                reg->EraseSection(QStringLiteral("Form States"));
                const QString section = QStringLiteral("Form States\\")
                                      + (byCaption ? caption + QStringLiteral("FormState") : form->FormStateSection());
                reg->WriteInteger(section, QStringLiteral("Left"), remembered.x());
                reg->WriteInteger(section, QStringLiteral("Top"), remembered.y());
                reg->WriteInteger(section, QStringLiteral("Width"), remembered.width());
                reg->WriteInteger(section, QStringLiteral("Height"), remembered.height());
                auto* content = new QWidget(form->MainPanel());
                content->setMinimumSize(500, 300);
                (new QVBoxLayout(form->MainPanel()))->addWidget(content);
                form->GoModeless(poDefaultPosOnly, child);
                QWidget* frame = child ? form->parentWidget() : form;
                ASSERT_NE(frame, nullptr);
                EXPECT_GE(form->width(), 500);
                EXPECT_GE(form->height(), 300);
                EXPECT_GE(content->width(), 500);
                EXPECT_GE(content->height(), 300);
                const QRect framed = child ? frame->geometry() : frame->geometry().marginsAdded(kvFrameReserve());
                EXPECT_TRUE(room.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                                   << framed.height() << " in " << room.width() << "x" << room.height();
                frame->close();
                kvProcessEvents();
            }
}

// Content that grows while the window is open (a group shown, a list
// filled) grows the window, alone or in the main window's work area; a
// child window grows as far as the work area allows and stays inside it.
TEST_F(FormTest, ContentThatGrowsGrowsItsWindowWithinItsRoom)
{
    const struct
    {
        const char* Case;
        bool Child;
        bool Beyond;
    } cases[] = {
        {"window", false, false},
        {"child window", true, false},
        {"child window, content larger than the work area", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        auto* form = kvNewForm<TTestChildForm>(QStringLiteral("Growing Window"));
        auto* content = new QWidget(form->MainPanel());
        content->setMinimumSize(200, 150);
        (new QVBoxLayout(form->MainPanel()))->addWidget(content);
        form->GoModeless(poDefaultPosOnly, c.Child);
        QWidget* frame = c.Child ? form->parentWidget() : form;
        ASSERT_NE(frame, nullptr);
        const QRect room =
            c.Child ? QRect(QPoint(0, 0), fArea->viewport()->size()) : frame->screen()->availableGeometry();
        // A child window near the work area's middle must move to grow.
        frame->move(room.topLeft() + (c.Child ? QPoint(room.width() / 2, room.height() / 3) : QPoint(10, 10)));
        const QSize wanted = c.Beyond ? room.size() + QSize(200, 200) : QSize(room.width() / 2 + 40, 320);
        content->setMinimumSize(wanted);
        // The frame adds no more than this around the window.
        const QSize most = room.size() - QSize(40, 80);
        const bool grown = QTest::qWaitFor([&] {
            return form->width() >= qMin(wanted.width(), most.width())
                && form->height() >= qMin(wanted.height(), most.height());
        });
        EXPECT_TRUE(grown) << form->width() << "x" << form->height();
        if (!c.Beyond) {
            EXPECT_GE(content->width(), wanted.width());
            EXPECT_GE(content->height(), wanted.height());
        }
        EXPECT_TRUE(room.contains(frame->geometry()))
            << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x"
            << frame->height() << " in " << room.width() << "x" << room.height();
        frame->close();
        kvProcessEvents();
    }
}
