#include "kvQuantityBox.h"

#include "kvuiGuard.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

TkvQuantityBox::TkvQuantityBox(const QString& aName, QWidget* aParent)
    : QDoubleSpinBox(aParent)
{
    setObjectName(aName);
    setAccessibleName(tr("Quantity"));
    setDecimals(0);
    setRange(1, 999999);
    connect(lineEdit(), &QLineEdit::textEdited, this, kvGuarded([this](const QString& aText) {
                bool ok = false;
                const double typed = QLocale().toDouble(aText, &ok);
                SetProblem(ok && typed < 1 ? tr("A quantity of %1 prices nothing: enter at least 1.").arg(aText)
                                           : QString());
            }));
    connect(this, &QDoubleSpinBox::editingFinished, this, kvGuarded([this] { SetProblem(QString()); }));
}

void TkvQuantityBox::SetProblem(const QString& aProblem)
{
    if (aProblem == fProblem)
        return;
    fProblem = aProblem;
    emit ProblemChanged(fProblem);
}

QLabel* kvNewProblemLabel(QWidget* aParent)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QStringLiteral("lblProblem"));
    label->setWordWrap(true);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    label->hide();
    return label;
}

void kvShowProblem(QLabel* aLabel, const QString& aProblem)
{
    aLabel->setText(aProblem);
    aLabel->setVisible(!aProblem.isEmpty());
}
