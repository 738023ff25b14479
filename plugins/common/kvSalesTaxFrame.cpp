#include "kvSalesTaxFrame.h"

#include "MemTable.h"
#include "kvIntf.h"
#include "kvListLookup.h"
#include "kvuiLookupCombo.h"

#include <QLabel>
#include <QVBoxLayout>

TSalesTaxFrame::TSalesTaxFrame(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("SalesTaxFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fLabel = new QLabel(tr("Sales Tax To Use For This Plugin"), this);
    fLabel->setObjectName(QStringLiteral("lblSalesTax"));
    fLabel->setWordWrap(true);
    fLookup = new TkvListLookup(QStringLiteral("SalesTaxes"), this);
    fLabel->setBuddy(fLookup->Combo());
    layout->addWidget(fLabel);
    layout->addWidget(fLookup);
}

void TSalesTaxFrame::InitializeFrame(IQLHostServices* aHostSvcs, TPersistentObject* aObject,
                                     const QString& aAttributeName)
{
    fLookup->FillWith(aHostSvcs, [aHostSvcs] {
        MemTable taxes;
        if (aHostSvcs)
            aHostSvcs->LoadMemTableWithSalesTaxes(&taxes);
        return taxes;
    });
    fLookup->SetBinding(aObject, aAttributeName);
}
