/*
 * Fills a window with an open-list frame above a bar that carries the frame's pop-up menu and a
 * live item count. The window builds the frame, then the bar that points to it, lays both out,
 * runs the frame's Initialize and lastly the bar's Connect. The order matters: the bar borrows the
 * menu made in the frame's constructor, but needs the table that exists only after Initialize.
 * From then on, changes to that table drive the count with no help from the window.
 */
#include "kvuiNewFinDocOpenListForm.h"

#include "kvuiFinDocOpenListFrame.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TkvOpenListTaskBar::TkvOpenListTaskBar(TNewOpenListFrame* aFrame, QWidget* aParent)
    : QWidget(aParent), fFrame(aFrame)
{
    setObjectName(QStringLiteral("BottomPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    btnTasks = new QPushButton(tr("Tasks"), this);
    btnTasks->setObjectName(QStringLiteral("btnTasks"));
    btnTasks->setMenu(aFrame->PopupMenu());
    btnTasks->setDefault(true);
    lblItemCount = new QLabel(this);
    lblItemCount->setObjectName(QStringLiteral("lblItemCount"));
    lblItemCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(btnTasks);
    row->addStretch(1);
    row->addWidget(lblItemCount);
}

// Call it after the frame's Initialize: before that there is no model, and it returns with nothing
// connected and the label blank.
void TkvOpenListTaskBar::Connect()
{
    // The list's own table: a proxy tells of removed rows before the table
    // has lost them, and the count is the table's.
    QAbstractItemModel* model = fFrame->Grid()->model();
    if (fFrame->OpenList())
        model = fFrame->OpenList()->GetMemTable();
    if (!model)
        return;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, kvGuarded([this] { UpdateItemCount(); }));
    connect(model, &QAbstractItemModel::modelReset, this, kvGuarded([this] { UpdateItemCount(); }));
    connect(model, &QAbstractItemModel::layoutChanged, this, kvGuarded([this] { UpdateItemCount(); }));
    // The rows read by Initialize came before these connections, so the first count has to be
    // taken here.
    UpdateItemCount();
}

void TkvOpenListTaskBar::UpdateItemCount()
{
    // The documents of the list, also those on pages not read yet.
    const int count = fFrame->OpenList() ? fFrame->OpenList()->GetItemCount() : fFrame->RowCount();
    // Only exactly one takes the singular; an empty list reads "0 Items".
    lblItemCount->setText(count == 1 ? tr("1 Item") : tr("%1 Items").arg(count));
}

void TkvOpenListTaskBar::LayOut(QWidget* aPanel, TNewOpenListFrame* aFrame, TkvOpenListTaskBar* aBar)
{
    auto* column = new QVBoxLayout(aPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(aFrame, 1);
    column->addWidget(aBar);
}

TNewFinDocOpenListForm::TNewFinDocOpenListForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("NewFinDocOpenListForm"));
    setMinimumSize(640, 400);
    FinDocOpenListFrame1 = new TFinDocOpenListFrame(MainPanel());
    FinDocOpenListFrame1->setObjectName(QStringLiteral("FinDocOpenListFrame1"));
    TaskBar = new TkvOpenListTaskBar(FinDocOpenListFrame1, MainPanel());
    TkvOpenListTaskBar::LayOut(MainPanel(), FinDocOpenListFrame1, TaskBar);
    FinDocOpenListFrame1->Initialize();
    TaskBar->Connect();
}

QString TNewFinDocOpenListForm::GetFormCaption()
{
    return tr("Estimates And Jobs");
}
