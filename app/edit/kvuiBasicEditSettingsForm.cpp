#include "kvuiBasicEditSettingsForm.h"

#include "kvuiFormConventions.h"
#include "kvuiGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TBasicEditSettingsForm::TBasicEditSettingsForm(QWidget* aParent)
    : TBasicEditForm(aParent)
{
    fTitle = new QLabel(MainPanel());
    fTitle->setObjectName(QStringLiteral("TitleLabel"));
    QFont title = fTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    fTitle->setFont(title);
    fNavBar = new QListWidget(MainPanel());
    fNavBar->setObjectName(QStringLiteral("NavBar"));
    fNavBar->setAccessibleName(tr("Settings pages"));
    fNavBar->setMaximumWidth(200);
    fPages = new QStackedWidget(MainPanel());
    fPages->setObjectName(QStringLiteral("PageControl"));
    fOKButton = new QPushButton(tr("&OK"), MainPanel());
    fOKButton->setObjectName(QStringLiteral("OKButton"));
    fOKButton->setDefault(true);
    fCancelButton = new QPushButton(tr("&Cancel"), MainPanel());
    fCancelButton->setObjectName(QStringLiteral("CancelButton"));
    fHelpButton = new QPushButton(tr("&Help"), MainPanel());
    fHelpButton->setObjectName(QStringLiteral("HelpButton"));
    auto* right = new QVBoxLayout;
    right->addWidget(fTitle);
    right->addWidget(fPages, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(fNavBar);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fOKButton);
    buttons->addWidget(fCancelButton);
    buttons->addWidget(fHelpButton);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    connect(fNavBar, &QListWidget::currentRowChanged, this, kvGuarded([this](int aRow) { NavBarLinkPress(aRow); }));
    connect(fOKButton, &QPushButton::clicked, this, kvGuarded([this] { OKButtonClick(); }));
    connect(fCancelButton, &QPushButton::clicked, this, kvGuarded([this] { CancelButtonClick(); }));
    connect(fHelpButton, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(HelpContext()); }));
    DisableWithoutHelp(fHelpButton);
}

void TBasicEditSettingsForm::AddPage(QWidget* aPage, const QString& aCaption)
{
    // The link and the title show the caption as plain text: one "&" for
    // its "&&".
    const QString shown = kvWithoutMnemonics(aCaption);
    aPage->setWindowTitle(shown);
    fPages->addWidget(aPage);
    fNavBar->addItem(shown);
}

void TBasicEditSettingsForm::NavBarLinkPress(int aIndex)
{
    if (aIndex < 0 || aIndex >= fPages->count())
        return;
    fPages->setCurrentIndex(aIndex);
    if (fNavBar->currentRow() != aIndex)
        fNavBar->setCurrentRow(aIndex);
    fTitle->setText(QStringLiteral(" ") + fPages->widget(aIndex)->windowTitle());
    PageShown(aIndex);
}

void TBasicEditSettingsForm::FormShow()
{
    TBasicEditForm::FormShow();
    NavBarLinkPress(0);
}

void TBasicEditSettingsForm::OKButtonClick()
{
    fOKButton->setFocus(Qt::OtherFocusReason);
    if (PostObject())
        done(mrOk);
}

void TBasicEditSettingsForm::CancelButtonClick()
{
    done(mrCancel);
}

void TBasicEditSettingsForm::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        kvRunGuarded([this] {
            if (MayDiscardOnEscape())
                CancelButtonClick();
        });
        return;
    }
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
        && (aEvent->modifiers() == Qt::NoModifier || aEvent->modifiers() == Qt::KeypadModifier)) {
        kvRunGuarded([this] { OKButtonClick(); });
        return;
    }
    TBasicEditForm::keyPressEvent(aEvent);
}
