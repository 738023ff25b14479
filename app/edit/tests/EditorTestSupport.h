#pragma once

// What the editor tests share: numbers and the clock without a database,
// finding a named control, typing into a line edit as a user would, and
// closing every editor a test left open.

#include "qlboServices.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QWidget>

class QLineEdit;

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

// The control of that object name inside aParent; a test failure when none.
template <class T>
T* Child(QWidget* aParent, const char* aName)
{
    T* child = aParent->findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
}

// Focuses the field, selects its text and types aText over it.
void TypeInto(QLineEdit* aEdit, const QString& aText);

// Empties every cached list, so that a test on another database (the other
// engine's) never sees the members of the one before.
void ForgetCachedLists();

// Hides, then frees, every editor window still open. Hidden first: freeing a
// visible dialog under the offscreen platform can crash inside Qt.
void CloseOpenEditors();
