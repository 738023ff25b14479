#pragma once

// The "Manage All Templates" window: every quick-quote plug-in and the
// line-item groups on the left, the chosen one's templates on the right,
// with commands to add a template (the plug-in's pricing window, or the
// group editor, makes the line it keeps), edit one (started from it and
// stored over it), copy, delete and rename one. Every change goes to the
// template manager at once; a template saved, renamed or removed elsewhere
// while the window is open (another window, another station) shows as it
// now is.

#include "kvIntf.h"
#include "kvuiBasicChildForm.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TManageAllTemplatesForm : public TBasicChildForm
{
    Q_OBJECT
public:
    enum { PluginIDColumn, PluginImageIndexColumn, PluginNameColumn };

    explicit TManageAllTemplatesForm(QWidget* aParent = nullptr);
    ~TManageAllTemplatesForm() override;

    QTableView* PluginGrid() const { return fPluginGrid; }
    QStandardItemModel* PluginTable() const { return fPluginTable; }
    QListWidget* Templates() const { return lbTemplates; }
    // The plug-in ID of the focused row; empty when none.
    QString FocusedPluginID() const;
    void FocusPlugin(const QString& aPluginID);

    void acAddExecute();
    void acEditExecute();
    void acCopyExecute();
    void acDeleteExecute();
    void acRenameExecute();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void ObserveEvent(const TkvEvent& aEvent) override;
    void UpdateFormState() override;

private:
    // The focused plug-in's templates as stored, aChosen chosen while it
    // exists, else the first.
    void FillTemplates(const QString& aChosen = QString());
    QString FocusedPluginName() const;
    QString SelectedTemplate() const;
    // Adds the name to the list unless it shows it, and selects it.
    void ShowTemplateName(const QString& aName);
    QListWidgetItem* NewTemplateItem(const QString& aName);

    TkvIntfPtr<IkvTemplateManager> fTemplateManager;
    QStandardItemModel* fPluginTable;
    QTableView* fPluginGrid;
    QListWidget* lbTemplates;
    QAction* acAdd;
    QAction* acEdit;
    QAction* acCopy;
    QAction* acDelete;
    QAction* acRename;
    QPushButton* btnClose;
};
