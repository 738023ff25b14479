#include "loLineItemsFrame.h"

#include <QTableView>
#include <QVBoxLayout>

TLineItemsFrame::TLineItemsFrame(QWidget* aParent) : QWidget(aParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fGrid = new QTableView(this);
    fGrid->setObjectName(QStringLiteral("ItemsGrid"));
    layout->addWidget(fGrid);
}

TLineItemsFrame::~TLineItemsFrame() = default;

void TLineItemsFrame::SetLineItem(TQLboLineItem* aLineItem)
{
    fLineItem = aLineItem;
    Refresh();
}

void TLineItemsFrame::SetArchivedMode(bool aArchived)
{
    FArchivedMode = aArchived;
}

void TLineItemsFrame::Refresh()
{
}
