#include "kvuiBasicEditObjectForm.h"

#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboObject.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TBasicEditObjectForm::TBasicEditObjectForm(QWidget* aParent)
    : TBasicEditForm(aParent)
{
    auto* layout = new QVBoxLayout(MainPanel());
    fContent = new QVBoxLayout;
    fContent->setContentsMargins(0, 0, 0, 0);
    fButtons = new QHBoxLayout;
    layout->addLayout(fContent, 1);
    layout->addLayout(fButtons);
    fButtons->addStretch();
    fOKButton = new QPushButton(tr("OK"), MainPanel());
    fOKButton->setObjectName(QStringLiteral("OKButton"));
    fOKButton->setDefault(true);
    fCancelButton = new QPushButton(tr("Cancel"), MainPanel());
    fCancelButton->setObjectName(QStringLiteral("CancelButton"));
    fHelpButton = new QPushButton(tr("Help"), MainPanel());
    fHelpButton->setObjectName(QStringLiteral("HelpButton"));
    fButtons->addWidget(fOKButton);
    fButtons->addWidget(fCancelButton);
    fButtons->addWidget(fHelpButton);
    connect(fOKButton, &QPushButton::clicked, this, kvGuarded([this] { OKButtonClick(); }));
    connect(fCancelButton, &QPushButton::clicked, this, kvGuarded([this] { CancelButtonClick(); }));
    connect(fHelpButton, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(HelpContext()); }));
    DisableWithoutHelp(fHelpButton);
    connect(Exposer(), &TkvObjectBinding::Changed, this, kvGuarded([this] { SourceDataChange(); }));
}

void TBasicEditObjectForm::FormShow()
{
    TBasicEditForm::FormShow();
    if (HelpContext() == 0)
        CSErrors.SendWarning(QStringLiteral("HelpContext not assigned for form ") + FormClassName());
}

bool TBasicEditObjectForm::ValidateAndPost()
{
    TQLboObject* object = eObject();
    if (!ApplyEdits())
        return false;
    if (object && !object->IsValid()) {
        DialogService->ShowError(object->ValidationResults().join(QLatin1Char('\n')));
        return false;
    }
    return PostObject();
}

void TBasicEditObjectForm::OKButtonClick()
{
    // The field being edited hands its value over (a look-up settles its
    // typed name) before anything is read.
    fOKButton->setFocus(Qt::OtherFocusReason);
    if (!fOKButton->isEnabled())
        return;
    if (ValidateAndPost())
        done(mrOk);
}

void TBasicEditObjectForm::CancelButtonClick()
{
    done(mrCancel);
}

void TBasicEditObjectForm::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        if (fCancelButton->isVisible() && fCancelButton->isEnabled())
            kvRunGuarded([this] {
                if (MayDiscardOnEscape())
                    CancelButtonClick();
            });
        return;
    }
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
        && (aEvent->modifiers() == Qt::NoModifier || aEvent->modifiers() == Qt::KeypadModifier)) {
        if (fOKButton->isVisible() && fOKButton->isEnabled())
            kvRunGuarded([this] { OKButtonClick(); });
        return;
    }
    TBasicEditForm::keyPressEvent(aEvent);
}
