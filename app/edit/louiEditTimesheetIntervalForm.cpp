#include "louiEditTimesheetIntervalForm.h"

#include "kvHelpContextIDs.h"
#include "kvUtils.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboTimesheet.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TEditTimesheetIntervalForm::TEditTimesheetIntervalForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    setWindowTitle(tr("Timesheet Interval"));
    SetHelpContext(kvHelpContextIDs::HC_TIMESHEET_INTERVAL);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboTimesheetInterval"));
    const QString format = kvDateFormat() + QStringLiteral(" ") + QLocale().timeFormat(QLocale::ShortFormat);
    edStart = new QDateTimeEdit(MainPanel());
    edStart->setObjectName(QStringLiteral("edStartTime"));
    edStart->setDisplayFormat(format);
    edEnd = new QDateTimeEdit(MainPanel());
    edEnd->setObjectName(QStringLiteral("edEndTime"));
    edEnd->setDisplayFormat(format);
    lblElapsed = new QLabel(MainPanel());
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblUser = new QLabel(MainPanel());
    lblUser->setObjectName(QStringLiteral("lblUser"));
    memoDescription = new QPlainTextEdit(MainPanel());
    memoDescription->setObjectName(QStringLiteral("memoDescription"));
    memoDescription->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Start Time"), edStart);
    form->addRow(tr("End Time"), edEnd);
    form->addRow(tr("Elapsed Time:"), lblElapsed);
    form->addRow(tr("User:"), lblUser);
    form->addRow(tr("Description (required):"), memoDescription);
    ContentLayout()->addLayout(form);
    Exposer()->Bind(edStart, QStringLiteral("StartDateTime"), TkvPostMode::AtOnce);
    Exposer()->Bind(lblUser, QStringLiteral("User.UniqueListName"));
    Exposer()->Bind(memoDescription, QStringLiteral("Description"));
    connect(memoDescription, &QPlainTextEdit::textChanged, this, kvGuarded([this] { UpdateOKButton(); }));
    connect(edStart, &QDateTimeEdit::dateTimeChanged, this, kvGuarded([this] { ShowElapsed(); }));
    connect(edEnd, &QDateTimeEdit::dateTimeChanged, this, kvGuarded([this] {
                if (auto* interval = dynamic_cast<TQLboTimesheetInterval*>(eObject()))
                    interval->SetEndDateTime(edEnd->dateTime());
                ShowElapsed();
            }));
    SetDesignSize(400, 320);
}

void TEditTimesheetIntervalForm::InitializeDefaults()
{
    TBasicEditObjectForm::InitializeDefaults();
    if (const auto* interval = dynamic_cast<const TQLboTimesheetInterval*>(eObject())) {
        const QSignalBlocker quiet(edEnd);
        edEnd->setDateTime(interval->EndDateTime());
    }
    ShowElapsed();
    UpdateOKButton();
}

void TEditTimesheetIntervalForm::ShowElapsed()
{
    const auto* interval = dynamic_cast<const TQLboTimesheetInterval*>(eObject());
    lblElapsed->setText(interval ? interval->ElapsedSecondsAsString() : QString());
}

void TEditTimesheetIntervalForm::UpdateOKButton()
{
    OKButton()->setEnabled(!memoDescription->toPlainText().trimmed().isEmpty());
}

void TEditTimesheetIntervalForm::OKButtonClick()
{
    UpdateOKButton();
    TBasicEditObjectForm::OKButtonClick();
}

void louiEditTimesheetIntervalFormRegister()
{
    kvRegisterEditForm<TEditTimesheetIntervalForm>(QStringLiteral("TQLboTimesheetInterval"));
}
