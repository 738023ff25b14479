#include "frmBaseReport.h"

#include "dmBaseReport.h"
#include "kvuiCaptionPanel.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TBaseReportForm::TBaseReportForm(QWidget* aParent) : TBasicChildForm(aParent)
{
    auto* captionPanel = new TkvCaptionPanel(MainPanel(), "CaptionLabel", QString(), QColor(128, 0, 0));
    CaptionLabel = captionPanel->Caption();

    fOptionsPanel = new QWidget(MainPanel());
    fOptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));

    PreviewButton = new QPushButton(tr("Preview..."), MainPanel());
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    // Return runs the report; Close is a click away.
    PreviewButton->setDefault(true);
    PrintButton = new QPushButton(tr("Print..."), MainPanel());
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    EmailButton = new QPushButton(tr("Email..."), MainPanel());
    EmailButton->setObjectName(QStringLiteral("EmailButton"));
    CloseButton = new QPushButton(tr("Close"), MainPanel());
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CancelButton = new QPushButton(tr("Cancel"), MainPanel());
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(EmailButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(captionPanel);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(10, 4, 10, 4);
    options->addWidget(fOptionsPanel, 1);
    layout->addLayout(options, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 0, 10, 0);
    buttonRow->addLayout(buttons);
    layout->addLayout(buttonRow);

    connect(PreviewButton, &QPushButton::clicked, this, kvGuarded([this] { Output(TOutput::Preview); }));
    connect(PrintButton, &QPushButton::clicked, this, kvGuarded([this] { Output(TOutput::Print); }));
    connect(EmailButton, &QPushButton::clicked, this, kvGuarded([this] { Output(TOutput::Email); }));
    connect(CloseButton, &QPushButton::clicked, this, kvGuarded([this] {
                if (StoresOptionsOnClose())
                    StoreOptions();
                done(mrOk);
            }));
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TBaseReportForm::~TBaseReportForm() = default;

int TBaseReportForm::GoModal(TPersistentObject* aObj)
{
    fQLboObject = aObj;
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TBaseReportForm::EnsureReportObjects()
{
    if (!fReportDM) {
        fReportDM = CreateReportDM();
        if (fReportDM) {
            fReportDM->setParent(this);
            fReportDM->SetDialogParent(this);
        }
    }
    if (!fReportSettings)
        fReportSettings.reset(CreateSettings());
}

void TBaseReportForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    EnsureReportObjects();
}

void TBaseReportForm::AfterShow()
{
    TBasicChildForm::AfterShow();
    CaptionLabel->setText(windowTitle());
}

void TBaseReportForm::Output(TOutput aOutput)
{
    EnsureReportObjects();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    StoreOptions();
    ApplyUIToSettings();
    switch (aOutput) {
    case TOutput::Preview:
        fReportDM->ShowReport(fReportSettings.get());
        return;
    case TOutput::Print:
        fReportDM->PrintReport(fReportSettings.get());
        break;
    case TOutput::Email:
        fReportDM->EmailReport(fReportSettings.get());
        break;
    }
    done(mrOk);
}
