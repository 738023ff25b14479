#pragma once

// Driving a modal host window as a user would: a step runs once the window
// is up (the host's GoNew and GoEdit wait in its modal loop meanwhile).

#include "kvuiLookupCombo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace HostTest {

// The id of the sheet-printing pricing plug-in, which the host tests of the
// flatbed library and of the line windows load.
inline const QString PlatenjetID = QStringLiteral("4F39B13C4DD9432C96FBA65590D3B790");

// Runs aStep with the modal window as soon as one is shown.
inline void WhenModal(std::function<void(QWidget*)> aStep)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, aStep] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // The user works in the window: it is the active one.
        QApplication::setActiveWindow(window);
        aStep(window);
    });
    timer->start();
}

template <class T>
T* Find(QWidget* aWindow, const char* aName)
{
    T* found = aWindow->findChild<T*>(QLatin1String(aName));
    if (!found)
        throw std::runtime_error(std::string("no control ") + aName);
    return found;
}

// Replaces the text of an edit as typed, and leaves it with Tab (a number
// goes into the line once it is typed).
inline void Type(QWidget* aWindow, const char* aName, const QString& aText)
{
    auto* edit = Find<QLineEdit>(aWindow, aName);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, aText);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Chooses a member of a look-up by typing its name and leaving the box.
inline void Choose(QWidget* aWindow, const char* aName, const QString& aMember)
{
    auto* combo = Find<TkvLookupCombo>(aWindow, aName);
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), aMember);
    combo->Commit();
}

inline void Click(QWidget* aWindow, const char* aName)
{
    QTest::mouseClick(Find<QPushButton>(aWindow, aName), Qt::LeftButton);
}

} // namespace HostTest
