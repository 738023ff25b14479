#pragma once

// The developer test plug-in (in a build with the developer tools only): a
// button that builds a test object, shows it in the grid and frees it
// again, to try the plug-in classes' defaults and the host's window.

#include "kvPlugin.h"

class QPushButton;
class QTableView;
class TkvPartsTableModel;

inline const QString TestVisualPluginID = QStringLiteral("10577C2FA9A242259F0DC58C1D953B16");

class TTestVisualPlugin : public TkvVisualPlugin
{
    Q_OBJECT
public:
    explicit TTestVisualPlugin(QWidget* aParent = nullptr);

    QString GetPluginID() override { return TestVisualPluginID; }
    bool GetAlwaysModal() override { return true; }

private:
    void ClickMe();

    QPushButton* btnClickMe = nullptr;
    QTableView* grdObjects = nullptr;
};
