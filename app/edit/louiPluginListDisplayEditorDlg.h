#pragma once

// "Manage Plugins": the quick-quote plug-ins installed, each ticked when it
// is offered in the Quick Quote and Add Item menus. OK stores the ticks.

#include "kvuiBasicChildForm.h"

class QListWidget;
class QPushButton;
class THydraHostDatamodule;
class TPluginListDisplayController;

class TPluginListDisplayEditorDlg : public TBasicChildForm
{
    Q_OBJECT
public:
    // The host module and controller default to the program's globals.
    explicit TPluginListDisplayEditorDlg(QWidget* aParent = nullptr, THydraHostDatamodule* aHost = nullptr,
                                         TPluginListDisplayController* aController = nullptr);

    QListWidget* PluginListBox() const { return fPluginListBox; }
    QPushButton* OKButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    void InitializeDefaults() override;

private:
    void ClickOK();
    void Fill();

    THydraHostDatamodule* fHost;
    TPluginListDisplayController* fController;
    QListWidget* fPluginListBox;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    bool fFilled = false;
};
