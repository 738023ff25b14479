#pragma once

// The editor of one line-item group: its description and quantity, its
// quantity discount, the lines inside it (a line-items frame on the group
// line) and the group templates: saving the group as one, loading one into
// it, and the templates' management window. The group is a part of its
// document and is stored with it; OK keeps the edit, Cancel puts the group
// and its lines back as they were.

#include "kvuiBasicEditObjectForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TkvListLookup;
class TkvLookupCombo;
class TLineItemsFrame;
class TQLboLineItem;

class TEditLineItemGroupForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TEditLineItemGroupForm(QWidget* aParent = nullptr);
    ~TEditLineItemGroupForm() override;

    // Shows the editor modally on the group; a template name is loaded once
    // the window is shown. The modal result (mrOk for OK).
    int GoModal(TQLboLineItem* aLineItem, const QString& aTemplateName);
    using TBasicEditObjectForm::GoModal;

    TQLboLineItem* Group() const;
    TLineItemsFrame* LineItemsFrame() const { return fLineItemsFrame; }
    QMenu* TemplatesMenu() const { return pmTemplates; }

    // Replaces the group's values and lines by those of the named group
    // template.
    void LoadGroupTemplate(const QString& aTemplateName);
    // The template entries of the Templates menu read again.
    void LoadGroupTemplateMenu();
    // Asks for a name and saves the group as a template of that name.
    void miSaveAsTemplateClick();
    void miManageTemplatesClick();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void AfterShow() override;
    void ObserveEvent(const TkvEvent& aEvent) override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;
    void UpdateFormState() override;
    // The group is stored with its document, never on its own.
    bool StoresOnPost() const override { return false; }
    void FormClose() override;

private:
    void ShowQuantityDiscount();
    void ShowHardNumbers();

    QPlainTextEdit* memoDescription;
    QLineEdit* edQuantity;
    QLineEdit* edEach;
    QLineEdit* edTotal;
    QLabel* lblTotal;
    QCheckBox* cbApplyQDisc;
    TkvLookupCombo* cbQDisc;
    TkvListLookup* fQDiscLookup = nullptr;
    TLineItemsFrame* fLineItemsFrame;
    QToolButton* TemplatesButton;
    QMenu* pmTemplates;
    QString fIncomingTemplateName;
    bool fShowingQDisc = false;
};
