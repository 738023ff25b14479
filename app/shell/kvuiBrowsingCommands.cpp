#include "kvuiBrowsingCommands.h"

#include "kvuiMainForm.h"
#include "kvuiNewFinDocOpenListForm.h"
#include "kvuiPurchaseOrderOpenListForm.h"
#include "loSingletonChildFormsController.h"
#include "louiSearchForm.h"

void kvWireBrowsingCommands(TMainForm* aMainForm)
{
    aMainForm->SetCommandHandler(QStringLiteral("acOpen"), [] {
        SingletonChildForms->ShowForm<TNewFinDocOpenListForm>();
    });
    aMainForm->SetCommandHandler(QStringLiteral("acViewPurchaseOrders"), [] {
        SingletonChildForms->ShowForm<TPurchaseOrderOpenListForm>();
    });
    aMainForm->SetCommandHandler(QStringLiteral("acFindTransactions"), [] {
        SingletonChildForms->ShowForm<TSearchForm>();
    });
}
