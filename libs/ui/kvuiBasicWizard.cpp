#include "kvuiBasicWizard.h"

#include "kvuiGuard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TBasicWizard::TBasicWizard(QWidget* aParent)
    : TBasicDialog(aParent)
{
    resize(388, 280);

    auto* titlePanel = TitlePanel = new QFrame(MainPanel());
    titlePanel->setObjectName(QStringLiteral("TitlePanel"));
    titlePanel->setFrameShape(QFrame::StyledPanel);
    titlePanel->setBackgroundRole(QPalette::Base);
    titlePanel->setAutoFillBackground(true);
    lblStep = new QLabel(titlePanel);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    QFont bold = lblStep->font();
    bold.setBold(true);
    lblStep->setFont(bold);
    auto* titleLayout = new QHBoxLayout(titlePanel);
    titleLayout->addWidget(lblStep);

    PageControl = new QTabWidget(MainPanel());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(tr("Wizard steps"));
    PageControl->tabBar()->hide();
    PageControl->setDocumentMode(true);

    BackBtn = NewButton(QStringLiteral("BackBtn"), tr("<< Prev"), MainPanel());
    NextBtn = NewButton(QStringLiteral("NextBtn"), tr("Next >>"), MainPanel());
    OKButton = NewButton(QStringLiteral("OKButton"), tr("Finish"), MainPanel());
    OKButton->setDefault(true);
    OKButton->hide();
    CancelButton = NewButton(QStringLiteral("CancelButton"), tr("Cancel"), MainPanel());
    HelpButton = NewButton(QStringLiteral("HelpButton"), tr("Help"), MainPanel());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    for (QPushButton* b : {BackBtn, NextBtn, OKButton, CancelButton})
        buttons->addWidget(b);
    imgSide = new QLabel(MainPanel());
    imgSide->setObjectName(QStringLiteral("imgSide"));
    imgSide->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    imgSide->hide();
    auto* pages = new QHBoxLayout;
    pages->addWidget(imgSide);
    pages->addWidget(PageControl, 1);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(titlePanel);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);

    connect(BackBtn, &QPushButton::clicked, this, kvGuarded([this] { Prev(); }));
    connect(NextBtn, &QPushButton::clicked, this, kvGuarded([this] { Next(); }));
    connect(OKButton, &QPushButton::clicked, this, kvGuarded([this] { done(mrOk); }));
    connect(CancelButton, &QPushButton::clicked, this, kvGuarded([this] { done(mrCancel); }));
    connect(HelpButton, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(HelpContext()); }));
    DisableWithoutHelp(HelpButton);
    connect(PageControl, &QTabWidget::currentChanged, this, kvGuarded([this] { ApplyPermissions(); }));
}

int TBasicWizard::AddPage(QWidget* aPage, const QString& aCaption)
{
    return PageControl->addTab(aPage, aCaption);
}

int TBasicWizard::PageCount() const
{
    return PageControl->count();
}

int TBasicWizard::PageIndex() const
{
    return PageControl->currentIndex();
}

bool TBasicWizard::CanAdvance()
{
    return true;
}

bool TBasicWizard::GetFinished()
{
    return PageIndex() == PageCount() - 1 && CanAdvance();
}

void TBasicWizard::Next()
{
    if (PageIndex() + 1 < PageCount() && CanAdvance())
        PageControl->setCurrentIndex(PageIndex() + 1);
    ApplyPermissions();
}

void TBasicWizard::Prev()
{
    if (PageIndex() > 0)
        PageControl->setCurrentIndex(PageIndex() - 1);
    ApplyPermissions();
}

void TBasicWizard::ShowStepOnBand(const QColor& aBand)
{
    QPalette palette = TitlePanel->palette();
    palette.setColor(QPalette::Window, aBand);
    palette.setColor(QPalette::WindowText, Qt::white);
    TitlePanel->setPalette(palette);
    TitlePanel->setBackgroundRole(QPalette::Window);
    lblStep->setPalette(palette);
}

void TBasicWizard::ShowSidePicture(const QPixmap& aPicture)
{
    imgSide->setPixmap(aPicture);
    imgSide->setVisible(!aPicture.isNull());
}

void TBasicWizard::FormShow()
{
    TBasicDialog::FormShow();
    PageControl->setCurrentIndex(0);
    ApplyPermissions();
}

void TBasicWizard::UpdateFormState()
{
    TBasicDialog::UpdateFormState();
    BackBtn->setEnabled(PageIndex() > 0);
    lblStep->setText(PageControl->tabText(PageIndex()));
    // Enter moves on: "Next >>" on the way, "Finish" on the last page.
    NextBtn->setDefault(!Finished());
    OKButton->setDefault(Finished());
    if (Finished()) {
        CancelButton->hide();
        OKButton->show();
        NextBtn->setEnabled(false);
    } else {
        CancelButton->show();
        OKButton->hide();
        NextBtn->setEnabled(PageIndex() + 1 < PageCount() && CanAdvance());
    }
}
