/*
 * Walks the rows of the list's Shown() model one at a time and fills a panel of labels from the
 * row it is at. The rows run from the oldest at 0 to the newest at the end, so going to a newer
 * estimate raises the row number. fCurrent holds the place; the moves and the model's structural
 * signals go through SetCurrentRow, which clamps the row, redraws through ShowFollowUp and then
 * emits CurrentRowChanged if the number changed. Without a list, or with no rows, fCurrent is -1
 * and the panel is hidden.
 */
#include "loFollowUpFrame.h"

#include "QLEditFormFactoryIntf.h"
#include "kvUtils.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiMemTableModel.h"
#include "loDM_OpenEstimatesController.h"
#include "qlboEstimate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* MoveButton(QWidget* aParent, const char* aName, const QString& aText, const QString& aTip)
{
    auto* button = new QToolButton(aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setText(aText);
    button->setToolTip(aTip);
    button->setAutoRaise(true);
    return button;
}

QLabel* Line(QWidget* aParent, const char* aName)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The list is chosen once, here, and only its pointer is kept, so it must outlive the frame. Both
// aList and DMOpenEstimates may be null: the widgets are then built as usual, but no model is
// followed.
TFollowUpFrame::TFollowUpFrame(QWidget* aParent, TDMOpenEstimates* aList)
    : QWidget(aParent),
      fList(aList ? aList : DMOpenEstimates)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Open Estimates To Follow Up On"), this);
    title->setObjectName(QStringLiteral("lblFUTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* days = new QHBoxLayout;
    auto* olderThan = new QLabel(tr("Older Than"), this);
    edFUDays = new QSpinBox(this);
    edFUDays->setObjectName(QStringLiteral("edFUDays"));
    edFUDays->setRange(0, 3650);
    edFUDays->setValue(7); // shown, not applied until the user changes it
    olderThan->setBuddy(edFUDays);
    days->addWidget(olderThan);
    days->addWidget(edFUDays);
    days->addWidget(new QLabel(tr("Days"), this));
    days->addStretch(1);
    layout->addLayout(days);

    FUPanel = new QWidget(this);
    FUPanel->setObjectName(QStringLiteral("FUPanel"));
    auto* panel = new QGridLayout(FUPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* moves = new QHBoxLayout;
    btnFUFirst = MoveButton(FUPanel, "btnFUFirst", QStringLiteral("|<"), tr("Newest"));
    btnFUPrior = MoveButton(FUPanel, "btnFUPrior", QStringLiteral("<<"), tr("Newer"));
    lblFUCount = new QLabel(FUPanel);
    lblFUCount->setObjectName(QStringLiteral("lblFUCount"));
    lblFUCount->setAlignment(Qt::AlignCenter);
    btnFUNext = MoveButton(FUPanel, "btnFUNext", QStringLiteral(">>"), tr("Older"));
    btnFULast = MoveButton(FUPanel, "btnFULast", QStringLiteral(">|"), tr("Oldest"));
    moves->addWidget(btnFUFirst);
    moves->addWidget(btnFUPrior);
    moves->addWidget(lblFUCount, 1);
    moves->addWidget(btnFUNext);
    moves->addWidget(btnFULast);
    panel->addLayout(moves, 0, 0, 1, 2);
    lblFUNumber = Line(FUPanel, "lblFUNumber");
    QFont numberFont = lblFUNumber->font();
    numberFont.setBold(true);
    lblFUNumber->setFont(numberFont);
    lblFUCustomer = Line(FUPanel, "lblFUCustomer");
    lblFUDate = Line(FUPanel, "lblFUDate");
    lblFUContact = Line(FUPanel, "lblFUContact");
    lblFUEmail = Line(FUPanel, "lblFUEmail");
    kvFollowMailLinks(lblFUEmail);
    lblFUPhone = Line(FUPanel, "lblFUPhone");
    btnFUOpen = new QToolButton(FUPanel);
    btnFUOpen->setObjectName(QStringLiteral("btnFUOpen"));
    btnFUOpen->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnFUOpen->setText(tr("Open"));
    btnFUOpen->setToolTip(tr("Open this estimate"));
    btnFUOpen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    panel->addWidget(lblFUNumber, 1, 0);
    panel->addWidget(btnFUOpen, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    panel->addWidget(lblFUCustomer, 2, 0);
    panel->addWidget(lblFUDate, 3, 0, 1, 2);
    panel->addWidget(lblFUContact, 4, 0, 1, 2);
    panel->addWidget(lblFUEmail, 5, 0, 1, 2);
    panel->addWidget(lblFUPhone, 6, 0, 1, 2);
    panel->setColumnStretch(0, 1);
    layout->addWidget(FUPanel);
    layout->addStretch(1);

    connect(btnFUFirst, &QToolButton::clicked, this, kvGuarded([this] { First(); }));
    connect(btnFUPrior, &QToolButton::clicked, this, kvGuarded([this] { Prior(); }));
    connect(btnFUNext, &QToolButton::clicked, this, kvGuarded([this] { Next(); }));
    connect(btnFULast, &QToolButton::clicked, this, kvGuarded([this] { Last(); }));
    connect(btnFUOpen, &QToolButton::clicked, this, kvGuarded([this] { OpenCurrentEstimate(); }));
    // Connected after setValue(7) above, since that call would otherwise send 7 on to the list.
    connect(edFUDays, &QSpinBox::valueChanged, this, kvGuarded([this](int aDays) { SetOlderThanDays(aDays); }));

    if (fList) {
        QAbstractItemModel* shown = fList->Shown();
        // A new list (login, a new period) starts at the newest estimate;
        // rows that come and go keep the place as far as it exists.
        connect(shown, &QAbstractItemModel::modelReset, this, kvGuarded([this] { First(); }));
        // Passing fCurrent again clamps it to the new row count and refreshes the labels even when
        // the row number stands. At row 4 of 5, losing one row leads to row 3. The place is a row
        // number, not an estimate, so a row inserted before it brings another estimate into view.
        connect(shown, &QAbstractItemModel::layoutChanged, this, kvGuarded([this] { SetCurrentRow(fCurrent); }));
        connect(shown, &QAbstractItemModel::rowsInserted, this, kvGuarded([this] { SetCurrentRow(fCurrent); }));
        connect(shown, &QAbstractItemModel::rowsRemoved, this, kvGuarded([this] { SetCurrentRow(fCurrent); }));
        connect(shown, &QAbstractItemModel::dataChanged, this, kvGuarded([this] { ShowFollowUp(); }));
    }
    First();
}

void TFollowUpFrame::SetCurrentRow(int aRow)
{
    const int count = fList ? fList->Shown()->rowCount() : 0;
    // Empty is tested first because std::clamp needs a low bound no greater than the high one, and
    // count - 1 would be -1. With 5 rows, 9 becomes 4 and -2 becomes 0.
    const int row = count == 0 ? -1 : std::clamp(aRow, 0, count - 1);
    const bool changed = row != fCurrent;
    // Stored before the signal goes out, so a receiver that calls back with the same row finds
    // nothing changed and the exchange ends there.
    fCurrent = row;
    ShowFollowUp();
    if (changed)
        emit CurrentRowChanged(fCurrent);
}

void TFollowUpFrame::First()
{
    // The newest is the last row; an empty list gives -1 here, which SetCurrentRow keeps.
    SetCurrentRow(fList ? fList->Shown()->rowCount() - 1 : -1);
}

void TFollowUpFrame::Prior()
{
    // May ask for one row past the end; SetCurrentRow brings it back to the newest.
    SetCurrentRow(fCurrent + 1);
}

void TFollowUpFrame::Next()
{
    SetCurrentRow(std::max(fCurrent - 1, 0));
}

void TFollowUpFrame::Last()
{
    SetCurrentRow(0);
}

void TFollowUpFrame::SetOlderThanDays(int aDays)
{
    // setValue emits valueChanged, and the nested call finds the box equal to its argument, so it
    // does not set it again.
    if (edFUDays->value() != aDays)
        edFUDays->setValue(aDays); // comes back here
    if (!fList)
        return;
    fList->SetOlderThanDays(aDays);
    // Another limit makes another list, so the old row number means nothing in it.
    First();
}

void TFollowUpFrame::OpenCurrentEstimate()
{
    if (!fList || fCurrent < 0)
        return;
    TObjectRef<TQLboEstimate> estimate = fList->CurrentEstimate(fCurrent);
    if (estimate && EditFormFactory)
        EditFormFactory->EditItem(estimate.Get(), true);
}

// Needs a list and a valid fCurrent, both of which ShowFollowUp has checked before it calls. The
// column number comes from Table() but is used on Shown(), so the two must keep their columns in
// the same order.
QString TFollowUpFrame::Cell(const QString& aColumn) const
{
    const int column = fList->Table()->ColumnIndex(aColumn);
    return fList->Shown()->index(fCurrent, column).data(TkvMemTableModel::RawValueRole).toString();
}

void TFollowUpFrame::ShowFollowUp()
{
    const int count = fList ? fList->Shown()->rowCount() : 0;
    if (count == 0 || fCurrent < 0) {
        // Only the panel is hidden: the days box lies outside it, so the user can still change the
        // limit and bring estimates back.
        FUPanel->hide();
        return;
    }
    // Counts from the newest: of 5 rows, row 4 reads 1/5 and row 0 reads 5/5. With a single row
    // all four move buttons are disabled.
    lblFUCount->setText(tr("%1/%2 Estimates").arg(count - fCurrent).arg(count));
    btnFUFirst->setEnabled(fCurrent < count - 1);
    btnFUPrior->setEnabled(fCurrent < count - 1);
    btnFUNext->setEnabled(fCurrent > 0);
    btnFULast->setEnabled(fCurrent > 0);
    lblFUCustomer->setText(Cell(QStringLiteral("UniqueListName")));
    lblFUContact->setText(Cell(QStringLiteral("ContactName")));
    lblFUEmail->setText(kvMailLinkMarkup(Cell(QStringLiteral("Email"))));
    lblFUPhone->setText(Cell(QStringLiteral("Phone1")));
    lblFUNumber->setText(tr("Estimate #%1").arg(Cell(QStringLiteral("Number"))));
    const int dateColumn = fList->Table()->ColumnIndex(QStringLiteral("Date"));
    // Read as a QDateTime and not through Cell, whose text would have to be parsed back.
    const QDateTime date = fList->Shown()->index(fCurrent, dateColumn).data(TkvMemTableModel::RawValueRole).toDateTime();
    lblFUDate->setText(tr("Dated %1").arg(kvFormatDate(date.date())));
    FUPanel->show();
}
