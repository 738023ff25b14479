#pragma once

// What the editor tests share: numbers and the clock without a database,
// finding a named control, typing into a line edit as a user would, and
// closing every editor a test left open.

#include "qlboServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QMdiArea;
class TQLboObject;

// Numbers and the clock without a database.
struct TNoDatabaseServices
{
    TqlDBServices Saved = qlDBServices();
    TNoDatabaseServices()
    {
        qlDBServices().PlaceholderNumber = [](const QString&) { return QStringLiteral("1"); };
        qlDBServices().ServerNow = [] { return QDateTime::currentDateTime(); };
    }
    ~TNoDatabaseServices() { qlDBServices() = Saved; }
};

// Document numbers counted up without the database's counters while it
// lives: the placeholder is Next, a reliable number takes Next and counts
// on. The services installed before come back after.
class TCountedNumbers
{
public:
    explicit TCountedNumbers(int aFirst);
    ~TCountedNumbers();
    TCountedNumbers(const TCountedNumbers&) = delete;
    TCountedNumbers& operator=(const TCountedNumbers&) = delete;

    int Next;

private:
    TqlDBServices fSaved;
};

// The control of that object name inside aParent; a test failure when none.
template <class T>
T* Child(QWidget* aParent, const char* aName)
{
    T* child = aParent->findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
}

// A new editor of that class on aObject, modeless and the active window.
template <class TForm>
TForm* OpenEditor(TQLboObject* aObject)
{
    auto* editor = new TForm;
    editor->Created();
    editor->GoModeless(aObject);
    QApplication::setActiveWindow(editor);
    return editor;
}

// A main window of aWidth x aHeight, shown, whose work area the editors
// open in while it lives.
class TEditorArea
{
public:
    TEditorArea(int aWidth, int aHeight);
    ~TEditorArea();
    TEditorArea(const TEditorArea&) = delete;
    TEditorArea& operator=(const TEditorArea&) = delete;

    QMdiArea* Area() const { return fArea; }

private:
    QMainWindow fMain;
    QMdiArea* fArea;
};

// A row command of a grid of lines: the row focused, the command's action
// name, the lines' descriptions after it and the row focused after it.
struct TLineCommandCase
{
    int Row;
    const char* Command;
    QStringList Expected;
    int Focus;
};

// Focuses the field, selects its text and types aText over it.
void TypeInto(QLineEdit* aEdit, const QString& aText);

// Whether aText put into the field shows whole at the field's present
// width: with the cursor at its end, its first character is still in view.
::testing::AssertionResult ShowsWhole(QLineEdit* aEdit, const QString& aText);

// Answers the "Item Not In List" question, which typing a name that no
// list holds asks, with Cancel once it comes; aAsked says whether it came.
void CancelItemNotInList(bool& aAsked);

// Empties every cached list, so that a test on another database (the other
// engine's) never sees the members of the one before.
void ForgetCachedLists();

// Hides, then frees, every editor window still open. Hidden first: freeing a
// visible dialog under the offscreen platform can crash inside Qt.
void CloseOpenEditors();
