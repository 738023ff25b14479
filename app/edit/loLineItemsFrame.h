#pragma once

// The grid of line items that every document editor and the group editor
// embed: the children of one root line (a document's root line or a group
// line), with the commands that add, edit, copy, delete, move, group and
// ungroup them. Each command recalculates the lines and the document once.

#include <QWidget>

class QTableView;
class TQLboLineItem;

class TLineItemsFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TLineItemsFrame(QWidget* aParent = nullptr);
    ~TLineItemsFrame() override;

    // The root line whose children are shown; not owned. Null shows nothing.
    void SetLineItem(TQLboLineItem* aLineItem);
    TQLboLineItem* LineItem() const { return fLineItem; }

    // Archived documents are shown read-only: every command is disabled.
    void SetArchivedMode(bool aArchived);
    bool ArchivedMode() const { return FArchivedMode; }

    // Reads the rows again after the lines changed outside the frame.
    void Refresh();

signals:
    // A command changed the lines and recalculated them.
    void LinesChanged();

private:
    TQLboLineItem* fLineItem = nullptr;
    bool FArchivedMode = false;
    QTableView* fGrid = nullptr;
};
