#pragma once

// The "Manage Templates" window of one plug-in, which a pricing plug-in
// opens through the template manager: the plug-in's templates by name, to
// delete (several at once) or rename. Every change goes to the template
// manager at once; a template saved, renamed or removed elsewhere while the
// window is open (another window, another station) shows as it now is.

#include "kvIntf.h"
#include "kvuiBasicChildForm.h"

class QListWidget;
class QPushButton;

class TManageTemplatesForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TManageTemplatesForm(QWidget* aParent = nullptr);
    ~TManageTemplatesForm() override;

    // Lists the plug-in's templates and shows the window modally.
    int ShowModal(const QString& aPluginID, IkvTemplateManager* aTemplateManager);

    QListWidget* ListBox() const { return fListBox; }
    void DeleteTemplateBtnClick();
    void RenameBtnClick();

protected:
    QString GetFormCaption() override;
    void ObserveEvent(const TkvEvent& aEvent) override;
    void UpdateFormState() override;

private:
    // Lists the plug-in's templates as stored; the selected ones stay so.
    void FillList();

    TkvIntfPtr<IkvTemplateManager> fTemplateManager;
    QString fPluginID;
    QListWidget* fListBox;
    QPushButton* DeleteTemplateBtn;
    QPushButton* RenameBtn;
    QPushButton* CloseBtn;
};
