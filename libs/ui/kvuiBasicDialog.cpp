#include "kvuiBasicDialog.h"

#include "kvError.h"
#include "kvuiDialogService.h"

#include <QPushButton>

TBasicDialog::TBasicDialog(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setMaximumSize(700, 500);
}

bool TBasicDialog::Execute()
{
    return GoModal(poScreenCenter, false) == mrOk;
}

void TBasicDialog::GoModeless(TPosition, bool)
{
    throw EkvError(QStringLiteral("Access input forms through Execute() or GoModal() only"));
}

QPushButton* TBasicDialog::NewButton(const QString& aName, const QString& aText, QWidget* aParent)
{
    auto* button = new QPushButton(aText, aParent);
    button->setObjectName(aName);
    return button;
}
