/*
 * Drives line edits with simulated keys, and clears windows and cached lists through Qt's
 * top-level widgets and the global list registry.
 */
#include "EditorTestSupport.h"

#include "kvLists.h"
#include "kvuiBasicEditForm.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

void TypeInto(QLineEdit* aEdit, const QString& aText)
{
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClicks(aEdit, aText);
}

void CloseOpenEditors()
{
    // Guarded pointers, because hiding, event handling or an earlier delete may already have freed
    // an editor; a cleared one is skipped.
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
    if (!kvgListRegistry)
        return;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
        kvgListRegistry->Lists(i)->Clear();
    kvgListRegistry->MarkAllListsForRefreshment();
}
