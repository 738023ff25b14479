#include "kvuiSalesTaxDlg.h"

#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSalesTaxDlg::TSalesTaxDlg(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Sales Tax"));
    edtName = new QLineEdit(MainPanel());
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(edtName->fontMetrics().averageCharWidth() * 30);
    auto* nameLabel = new QLabel(tr("&Name:"), MainPanel());
    nameLabel->setBuddy(edtName);
    edtPercentage = new QLineEdit(MainPanel());
    edtPercentage->setObjectName(QStringLiteral("edtPercentage"));
    edtPercentage->setPlaceholderText(tr("e.g. 6.5%"));
    auto* percentageLabel = new QLabel(tr("&Percentage:"), MainPanel());
    percentageLabel->setBuddy(edtPercentage);
    btnOK = NewButton(QStringLiteral("btnOK"), tr("OK"), MainPanel());
    btnOK->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());

    auto* fields = new QFormLayout;
    fields->addRow(nameLabel, edtName);
    fields->addRow(percentageLabel, edtPercentage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    // The name's length and the number's reading come from the model.
    fBinding.SetSubjectClass(QStringLiteral("TQLboSalesTax"));
    fBinding.Bind(edtName, QStringLiteral("UniqueListName"));
    fBinding.Bind(edtPercentage, QStringLiteral("Percentage"), TkvPostMode::OnApply, QStringLiteral("0.00##"));
    FollowBinding(&fBinding);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

bool TSalesTaxDlg::Edit(TPersistentObject* aSalesTax)
{
    fBinding.SetSubject(aSalesTax);
    edtName->setFocus();
    const bool stored = Execute();
    fBinding.SetSubject(nullptr);
    return stored;
}

QString TSalesTaxDlg::PercentageFault() const
{
    const QString text = edtPercentage->text().trimmed();
    // Blank is no tax at all, however the binding would read it.
    if (text.isEmpty())
        return tr("Percentage: type the tax's percentage, for example 6.5%.");
    const std::optional<double> value = kvParseDisplayFloat(text);
    if (!value || (*value >= 0 && *value <= 100))
        return QString();
    return tr("Percentage: %1 is not a percentage from 0 to 100.").arg(text);
}

void TSalesTaxDlg::done(int aModalResult)
{
    if (aModalResult == mrOk) {
        if (const QString fault = PercentageFault(); !fault.isEmpty()) {
            DialogService->ShowError(fault);
            edtPercentage->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    TBasicDialog::done(aModalResult);
}
