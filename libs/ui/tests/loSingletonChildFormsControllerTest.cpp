/*
 * Checks that the controller keeps one child window per form class in the MDI area: asking again
 * brings the open window to the front, and asking after a close creates another. Closing takes
 * effect through the event queue, so events are processed before the results are checked.
 */
#include "UiTestSupport.h"

#include "loSingletonChildFormsController.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class TListWindow : public TBasicChildForm
{
    Q_OBJECT
public:
    TListWindow() { setWindowTitle(QStringLiteral("List")); }
};

class TSearchWindow : public TBasicChildForm
{
    Q_OBJECT
public:
    TSearchWindow() { setWindowTitle(QStringLiteral("Search")); }
};

} // namespace

TEST(SingletonChildForms, OneWindowPerClassAndANewOneAfterClose)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    TBasicChildForm::SetMainMdiArea(area);
    main.show();

    // A QPointer turns null when the window is deleted; a plain pointer would dangle after the
    // close below.
    QPointer<TListWindow> list = SingletonChildForms->ShowForm<TListWindow>();
    TSearchWindow* search = SingletonChildForms->ShowForm<TSearchWindow>();
    EXPECT_EQ(area->activeSubWindow()->widget(), search);
    EXPECT_EQ(SingletonChildForms->ShowForm<TListWindow>(), list.data());
    EXPECT_EQ(area->activeSubWindow()->widget(), list.data()); // brought to the front
    EXPECT_EQ(area->subWindowList().size(), 2);

    list->parentWidget()->close();
    kvProcessEvents();
    ASSERT_TRUE(list.isNull());
    // Only tested for null, because the new window may get the address of the deleted one.
    TListWindow* fresh = SingletonChildForms->ShowForm<TListWindow>();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(SingletonChildForms->ShowForm<TSearchWindow>(), search); // tracked apart
    EXPECT_EQ(area->subWindowList().size(), 2);

    area->closeAllSubWindows();
    kvProcessEvents();
    EXPECT_TRUE(SingletonChildForms->ChildForms().isEmpty());
    // The area is set for the whole class and dies with main, so it is withdrawn before later
    // tests can meet it.
    TBasicChildForm::SetMainMdiArea(nullptr);
}

#include "loSingletonChildFormsControllerTest.moc"
