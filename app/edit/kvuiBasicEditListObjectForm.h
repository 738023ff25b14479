#pragma once

// The editor of any member of a named list, and the editor of the members
// whose class has none of its own (the plug-ins' list members): the name
// (unique in its list), category, description and the "Active" mark, the
// date it was last edited, and a page on which the list's member-editor
// plug-in, when the list names one, edits the member's extra data.

#include "kvuiBasicEditObjectForm.h"

#include "kvIntf.h"
#include "kvModuleIntf.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

class TkvCachedList;
class TQLboListMember;

class TBasicEditListObjectForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TBasicEditListObjectForm(QWidget* aParent = nullptr);
    ~TBasicEditListObjectForm() override;

    TQLboListMember* ListMember() const;
    QString ListObjectClass() const { return ObjectClass(); }
    // The list the member belongs to; null when it names none registered.
    TkvCachedList* List() const;
    // The member-editor plug-in shown on the extra page; empty without one.
    TkvIntfPtr<IkvListMemberEditorPlugin> ListMemberEditorPlugin() const;

    int GoModal(TQLboObject* aObject) override;
    void GoModeless(TQLboObject* aObject) override;
    void OKButtonClick() override;
    void CancelButtonClick() override;

    // Whether no other member of the list has the member's unique name.
    bool UniqueNameIsFree();

protected:
    QString GetFormCaption() override;
    // The editor of each list whose members a plug-in edits on the page of
    // details keeps its own size and place.
    QString FormStateSubject() const override { return fPluginName; }
    void InitializeDefaults() override;
    void AfterShow() override;
    void showEvent(QShowEvent* aEvent) override;

    QTabWidget* BasePageControl() const { return fBasePageControl; }
    QWidget* BaseInfoPage() const { return ftsBaseInfo; }
    QFormLayout* BaseInfoLayout() const { return fBaseInfoLayout; }
    QWidget* AdditionalDetailsPage() const { return ftsAdditionalDetails; }
    QLineEdit* NameEdit() const { return fedUNL; }
    QLineEdit* CategoryEdit() const { return fedCategory; }
    QPlainTextEdit* DescriptionMemo() const { return fmemoDescription; }
    QLabel* DescriptionHint() const { return fDescriptionHint; }
    QCheckBox* ActiveCheck() const { return fcbActive; }
    QLabel* LastEdited() const { return fmemoLastEdited; }
    // Hides a row of the base page (its label too).
    void HideBaseRow(QWidget* aField);

private:
    void LoadListMemberEditorPlugin(TQLboObject* aObject);
    void FitListMemberEditorPlugin(QWidget* aForm);
    void ReleasePlugin();

    QTabWidget* fBasePageControl;
    QWidget* ftsBaseInfo;
    QFormLayout* fBaseInfoLayout;
    QWidget* ftsAdditionalDetails;
    QLineEdit* fedUNL;
    QLineEdit* fedCategory;
    QPlainTextEdit* fmemoDescription;
    QLabel* fDescriptionHint;
    QCheckBox* fcbActive;
    QLabel* fmemoLastEdited;
    TkvIntfPtr<IHYVisualPlugin> fPlugin;
    QString fPluginName;
    bool fDescriptionLast = false;
};
