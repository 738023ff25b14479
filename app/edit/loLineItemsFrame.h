#pragma once

// The grid of line items that every document editor and the group editor
// embed: the children of one root line (a document's root line or a group
// line), with the commands that add, edit, copy, delete, move, group and
// ungroup them. Each command recalculates the lines and the document once.
//
// Lines are added through a pricing plug-in (its window in the host's
// pricing window), from a plug-in's or a group's template, or as a group or
// discount line. A line whose plug-in is not loaded is shown with its own
// image, kept and moved like any other, but cannot be opened. The frame
// never stores the document: what it takes out of the root is removed from
// the database when the document is saved.

#include "loLineGridCommands.h"

#include <QWidget>


class QAction;
class QMenu;
class QTableView;
class QToolButton;
class QPushButton;
class TLineItemsModel;
class TQLboLineItem;
class TQLboObject;

// The plug-in ID under which line-item groups and group templates are kept
// like a plug-in's.
inline constexpr char kvGroupPseudoPluginID[] = "3624897E94574645BF35BDBD60448666";

class TLineItemsFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TLineItemsFrame(QWidget* aParent = nullptr);
    ~TLineItemsFrame() override;

    // The root line whose children are shown; not owned. Null shows
    // nothing. Builds the Add and Templates menus and reads the sales taxes.
    void SetLineItem(TQLboLineItem* aLineItem);
    TQLboLineItem* LineItem() const { return fLineItem; }
    void Initialize(TQLboLineItem* aLineItem) { SetLineItem(aLineItem); }

    // Archived documents are shown read-only: every command is disabled.
    void SetArchivedMode(bool aArchived);
    bool ArchivedMode() const { return FArchivedMode; }

    // Reads the rows again after the lines changed outside the frame.
    void Refresh();

    // Reads the sales taxes the tax column offers again.
    void LoadSalesTaxes();
    // Every command and the grid's editing off.
    void DisableAllControls();
    void UpdateActionStates();

    // The child at the focused row (clamped to the last); null when the
    // root has no children.
    TQLboLineItem* FocusedLineItem() const;
    int FocusedRow() const;
    void FocusRow(int aRow);
    // Checks the spelling of every line's description, row by row, through
    // the spell dialog; false when the user cancelled. Nothing in archived
    // mode.
    bool SpellCheckLineItems();

    TLineItemsModel* Model() const { return fModel; }
    QTableView* Grid() const { return fGrid; }
    QMenu* AddMenu() const { return pmAddItems; }
    QMenu* TemplatesMenu() const { return fTemplatesMenu; }

    // The commands, as the buttons, menus and the group editor run them.
    // A plug-in's new line: the descriptor at that index of the host's list,
    // started from the named template (none: empty).
    void AddItemFromPlugin(int aDescriptorIndex, const QString& aTemplateName = QString());
    // A new group line, opened in the group editor (with a group template).
    void LineItemGroup1Click(const QString& aTemplateName = QString());
    void miDiscountLineItemClick();
    void acEditItemExecute();
    void acCopyItemExecute();
    void acDeleteItemExecute();
    void acMoveItemUpExecute();
    void acMoveItemDownExecute();
    void acUngroupLineItemExecute();
    void acCreateLineItemGroupExecute();

    // Reads the Add menu's plug-ins and its Templates submenu again from what
    // is stored; the menu does so each time it opens.
    void BuildAddMenu();

    // The developer's controls in every frame made from now on: the
    // buttons "RF" and "RL" and, in the grid's context menu, "DEBUG: Show
    // PluginDataObject XML". Off unless the developer's program switches
    // them on.
    static void SetDeveloperControls(bool aOn);
    static bool DeveloperControls();
    // "RF": recalculates the root line's owner (the document, or the group
    // line whose lines these are); "RL": the root line. Each under the wait
    // cursor.
    void RecalculateOwner();
    void RecalculateRoot();
    // Shows the focused line's plug-in data (its XML) in a message.
    void ShowPluginDataObjectXml();

signals:
    // A command changed the lines and recalculated them.
    void LinesChanged();

private:
    void AddTemplateMenuItems(const QString& aPluginID, int aDescriptorIndex);
    QMenu* FindOrAddTemplateRootMenu(const QString& aPluginID, const QString& aCaption);
    void ShowContextMenu(const QPoint& aPosition);
    void LinesChangedAt(int aFocusRow);
    // Recalculates aObject (none: nothing) under the wait cursor and shows
    // the lines again.
    void RecalculateByHand(TQLboObject* aObject);

    TQLboLineItem* fLineItem = nullptr;
    bool FArchivedMode = false;
    TLineItemsModel* fModel = nullptr;
    QTableView* fGrid = nullptr;
    TLineGridCommands fRowCommands;
    QToolButton* btnAddItem = nullptr;
    QMenu* pmAddItems = nullptr;
    QMenu* fTemplatesMenu = nullptr;
    // The separator before the plug-ins' entries, the last of the fixed ones.
    QAction* fPluginsSeparator = nullptr;
    QAction* miLineItemGroup = nullptr;
    QAction* miDiscountLineItem = nullptr;
    QAction* acEditItem = nullptr;
    QAction* acCopyItem = nullptr;
    QAction* acDeleteItem = nullptr;
    QAction* acMoveItemUp = nullptr;
    QAction* acMoveItemDown = nullptr;
    QAction* acUngroupLineItem = nullptr;
    QAction* acCreateLineItemGroup = nullptr;
    // The developer's controls, when made.
    QPushButton* btnRF = nullptr;
    QPushButton* btnRL = nullptr;
    QAction* miShowPluginDataObjectXml = nullptr;
};
