#include "frLabelSelector.h"

#include "kvuiGuard.h"
#include "kvuiModalResult.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A measure as the details show it: the number and the inch mark.
QString InchText(double aValue)
{
    return QString::number(aValue) + QLatin1Char('"');
}

QLabel* DetailLabel(QWidget* aParent, const char* aName)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setMinimumWidth(120);
    return label;
}

} // namespace

TLabelSelectorForm::TLabelSelectorForm(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Select Label Type"));
    auto* caption = new QLabel(tr("Avery Laser Label Types:"), MainPanel());
    caption->setObjectName(QStringLiteral("lblLabelTypes"));
    lbLabelTypes = new QListWidget(MainPanel());
    lbLabelTypes->setObjectName(QStringLiteral("lbLabelTypes"));
    lbLabelTypes->setMinimumSize(260, 260);
    caption->setBuddy(lbLabelTypes);

    auto* details = new QGroupBox(tr("Label Details"), MainPanel());
    details->setObjectName(QStringLiteral("gbLabelDetails"));
    lblType = DetailLabel(details, "lblType");
    lblHeight = DetailLabel(details, "lblHeight");
    lblWidth = DetailLabel(details, "lblWidth");
    lblPaperSize = DetailLabel(details, "lblPaperSize");
    auto* form = new QFormLayout(details);
    form->addRow(tr("Type"), lblType);
    form->addRow(tr("Height"), lblHeight);
    form->addRow(tr("Width"), lblWidth);
    form->addRow(tr("Paper Size"), lblPaperSize);

    OKButton = NewButton(QStringLiteral("OKButton"), tr("OK"), MainPanel());
    OKButton->setDefault(true);
    CancelButton = NewButton(QStringLiteral("CancelButton"), tr("Cancel"), MainPanel());

    auto* left = new QVBoxLayout;
    left->addWidget(caption);
    left->addWidget(lbLabelTypes, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(details);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(MainPanel());
    layout->addLayout(left, 1);
    layout->addLayout(right);

    fDefs = kvLabelDefinitions();
    for (const TLabelDef& def : fDefs)
        lbLabelTypes->addItem(def.DisplayName());
    connect(lbLabelTypes, &QListWidget::currentRowChanged, this, kvGuarded([this] { ShowDetails(); }));
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (lbLabelTypes->currentRow() >= 0)
            done(mrOk);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    lbLabelTypes->setCurrentRow(fDefs.empty() ? -1 : 0);
    ShowDetails();
}

TLabelDef TLabelSelectorForm::SelectedLabelDefinition() const
{
    const int row = lbLabelTypes->currentRow();
    return row >= 0 && row < int(fDefs.size()) ? fDefs[size_t(row)] : TLabelDef();
}

void TLabelSelectorForm::ShowDetails()
{
    const bool chosen = lbLabelTypes->currentRow() >= 0;
    const TLabelDef def = SelectedLabelDefinition();
    lblType->setText(chosen ? def.LabelType : QString());
    lblHeight->setText(chosen ? InchText(def.Height) : QString());
    lblWidth->setText(chosen ? InchText(def.Width) : QString());
    lblPaperSize->setText(chosen ? InchText(def.PaperWidth) + QStringLiteral(" x ") + InchText(def.PaperHeight)
                                 : QString());
    OKButton->setEnabled(chosen);
}
