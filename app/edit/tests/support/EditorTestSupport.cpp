/*
 * Implements the shared helpers of the editor tests. Two of them are scoped: they replace global
 * state, the document number services or the main work area, on construction and put it back or
 * clear it on destruction. The rest drive line edits and dialogs with simulated input, or clean up
 * editors and cached lists between tests.
 */
#include "EditorTestSupport.h"

#include "kvLists.h"
#include "kvuiBasicEditForm.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// fSaved copies the services before the body replaces two of them. From 5, a placeholder gives 5
// and leaves Next alone, a reliable number gives 5 and moves Next to 6. Both lambdas hold this,
// hence no copying.
TCountedNumbers::TCountedNumbers(int aFirst)
    : Next(aFirst)
    , fSaved(qlDBServices())
{
    qlDBServices().PlaceholderNumber = [this](const QString&) { return QString::number(Next); };
    qlDBServices().ReliableNumber = [this](const QString&) { return QString::number(Next++); };
}

TCountedNumbers::~TCountedNumbers()
{
    qlDBServices() = fSaved;
}

TEditorArea::TEditorArea(int aWidth, int aHeight)
    : fArea(new QMdiArea)
{
    // The main window takes ownership of the area, so fArea is never deleted here.
    fMain.setCentralWidget(fArea);
    fMain.resize(aWidth, aHeight);
    fMain.show();
    TBasicChildForm::SetMainMdiArea(fArea);
}

TEditorArea::~TEditorArea()
{
    // Cleared before fMain is destroyed and takes the area with it.
    TBasicChildForm::SetMainMdiArea(nullptr);
}

void CancelItemNotInList(bool& aAsked)
{
    // Written again when the dialog comes, so the caller's variable must live until then.
    aAsked = false;
    kvWhenModal([&aAsked] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        aAsked = dialog->windowTitle() == QStringLiteral("Item Not In List");
        QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    });
}

void TypeInto(QLineEdit* aEdit, const QString& aText)
{
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClicks(aEdit, aText);
}

::testing::AssertionResult ShowsWhole(QLineEdit* aEdit, const QString& aText)
{
    // A line edit scrolls its text when it paints.
    aEdit->setText(aText);
    aEdit->home(false);
    aEdit->repaint();
    // With the cursor at the start, this is where the first character is drawn. After the jump to
    // the end, the character found at that point tells how far the text scrolled: 0 is not at all,
    // 3 means three are out of view.
    const QPoint first = aEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    aEdit->end(false);
    aEdit->repaint();
    const int shownFrom = aEdit->cursorPositionAt(first);
    const int needs = QFontMetrics(aEdit->font()).horizontalAdvance(aText);
    if (shownFrom == 0 && aEdit->width() > needs)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << aEdit->objectName().toStdString() << " is " << aEdit->width()
                                         << " px wide, the text needs " << needs << " px and shows from character "
                                         << shownFrom;
}

void CloseOpenEditors()
{
    // Guarded pointers, as hiding an editor or processing events may already delete some of them.
    QList<QPointer<QWidget>> editors;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBasicEditForm*>(w))
            editors << w;
    for (const QPointer<QWidget>& w : editors)
        if (w)
            w->hide();
    kvProcessEvents();
    for (const QPointer<QWidget>& w : editors)
        delete w.data();
}

void ForgetCachedLists()
{
    // Without a registry there is nothing cached to empty.
    if (!kvgListRegistry)
        return;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
        kvgListRegistry->Lists(i)->Clear();
    kvgListRegistry->MarkAllListsForRefreshment();
}
