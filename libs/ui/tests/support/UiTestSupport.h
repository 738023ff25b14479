#pragma once

// Helpers for tests of windows.

#include "kvInterface.h"
#include "kvIntf.h"

#include <QMap>
#include <QString>

#include <functional>

class QHeaderView;
class QMenu;
class QModelIndex;
class QTableView;

// A settings store in memory, installed as the program's settings store for
// its lifetime.
class TMemorySettings : public TkvInterfacedObject<IQLSettings>
{
public:
    void AddSetting(const QString& aName, const QString& aValue) override { fValues.insert(aName, aValue); }
    QString GetSettingValue(const QString& aName, const QString& aDefault) override
    {
        return fValues.value(aName, aDefault);
    }
    bool SettingExists(const QString& aName) override { return fValues.contains(aName); }
    void UpdateSetting(const QString& aName, const QString& aValue) override { fValues.insert(aName, aValue); }

    const QMap<QString, QString>& Values() const { return fValues; }

private:
    QMap<QString, QString> fValues;
};

// Installs a fresh memory settings store as kvgSettings while it lives,
// and puts back the store that was there before.
class TScopedMemorySettings
{
public:
    TScopedMemorySettings();
    ~TScopedMemorySettings();
    TMemorySettings* operator->() const { return fSettings; }

private:
    TkvIntfPtr<IQLSettings> fPrevious;
    TMemorySettings* fSettings;
};

// Runs aAction once the event loop is running the next modal window (at
// the first chance the loop gets), for clicking through modal windows.
void kvWhenModal(std::function<void()> aAction);

// Delivers posted events, deferred deletions included.
void kvProcessEvents();

// A user's hand on a grid's header, with the mouse: the header of column
// aLogical dragged and dropped on that of aOnto (before it when aOnto is
// left of it, after it when right), and the right edge of column aLogical
// dragged aBy pixels.
void kvDragHeaderSection(QHeaderView* aHeader, int aLogical, int aOnto);
void kvDragHeaderEdge(QHeaderView* aHeader, int aLogical, int aBy);
// The menu a right click on the header of column aLogical opens, once it
// is shown; nullptr when none opens.
QMenu* kvOpenHeaderMenu(QHeaderView* aHeader, int aLogical);
// Clicks the entry of the shown aMenu that reads aText; false (and a test
// failure) when there is none.
bool kvClickMenuEntry(QMenu* aMenu, const QString& aText);
// What the grid's cell shows of its text, drawn as the grid draws it (its
// delegate's options, its style): the text whole when it fits the cell on
// one line, else as the cell cuts it ("" for a text that wraps).
QString kvShownCellText(QTableView* aGrid, const QModelIndex& aIndex);
