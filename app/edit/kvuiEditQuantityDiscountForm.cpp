/*
 * Builds the editor for a quantity discount by adding three fields to the common list editor and
 * binding each to a property of the record; loading and storing are left to the base class and the
 * exposer.
 */
#include "kvuiEditQuantityDiscountForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QFormLayout>

TEditQuantityDiscountForm::TEditQuantityDiscountForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboQuantityDiscount"), aParent)
{
    SetPageCaption(tr("Quantity Discount Properties"));
    HideBaseRow(CategoryEdit());
    HideBaseRow(DescriptionMemo());
    HideBaseRow(DescriptionHint());
    auto* percent = new QLineEdit(BaseInfoPage());
    percent->setObjectName(QStringLiteral("edDiscountPerNumPieces"));
    auto* pieces = new QSpinBox(BaseInfoPage());
    pieces->setObjectName(QStringLiteral("edNumPieces"));
    pieces->setRange(0, 100);
    auto* most = new QLineEdit(BaseInfoPage());
    most->setObjectName(QStringLiteral("edMaxDiscount"));
    BaseInfoLayout()->insertRow(2, tr("% Discount"), percent);
    // The spin box and the word after it share one row, so the form reads as a sentence, such as
    // every 12 pieces. The row's caption is then tied to a layout instead of the box, hence the
    // accessible name set on the box below.
    auto* every = new QHBoxLayout;
    every->addWidget(pieces, 1);
    every->addWidget(new QLabel(tr("Pieces"), BaseInfoPage()));
    BaseInfoLayout()->insertRow(3, tr("Every"), every);
    pieces->setAccessibleName(tr("Every so many pieces"));
    BaseInfoLayout()->insertRow(4, tr("Max Discount %"), most);
    Exposer()->Bind(percent, QStringLiteral("DiscountPerNumPieces"), TkvPostMode::OnApply, QStringLiteral("##0.00"));
    Exposer()->Bind(pieces, QStringLiteral("NumPieces"));
    Exposer()->Bind(most, QStringLiteral("MaxDiscount"), TkvPostMode::OnApply, QStringLiteral("##0.00"));
    // Both percentages are held to 0 to 100, the same span setRange gives the pieces.
    LimitRange(percent, 0, 100);
    LimitRange(most, 0, 100);
}

void kvuiEditQuantityDiscountFormRegister()
{
    kvRegisterEditForm<TEditQuantityDiscountForm>(QStringLiteral("TQLboQuantityDiscount"));
}
