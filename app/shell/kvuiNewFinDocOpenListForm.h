#pragma once

// "Estimates And Jobs": the estimates-and-jobs open list filling the window
// over a bar with the "Tasks" menu button (the frame's pop-up menu) and the
// number of rows shown. The main window opens it once.

#include "kvuiBasicChildForm.h"

class QLabel;
class QPushButton;
class TFinDocOpenListFrame;
class TNewOpenListFrame;

// The bar under an open-list frame: "Tasks" and the item count.
class TkvOpenListTaskBar : public QWidget
{
    Q_OBJECT
public:
    TkvOpenListTaskBar(TNewOpenListFrame* aFrame, QWidget* aParent);
    // Follows the frame's rows ("12 Items").
    void Connect();
    void UpdateItemCount();
    // The frame over the bar, filling aPanel.
    static void LayOut(QWidget* aPanel, TNewOpenListFrame* aFrame, TkvOpenListTaskBar* aBar);

    QPushButton* btnTasks;
    QLabel* lblItemCount;

private:
    TNewOpenListFrame* fFrame;
};

class TNewFinDocOpenListForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TNewFinDocOpenListForm(QWidget* aParent = nullptr);

    TFinDocOpenListFrame* FinDocOpenListFrame1;
    TkvOpenListTaskBar* TaskBar;

protected:
    QString GetFormCaption() override;
};
