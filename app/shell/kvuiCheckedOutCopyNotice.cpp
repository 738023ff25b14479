#include "kvuiCheckedOutCopyNotice.h"

#include "kvHelpContextIDs.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiModalResult.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCheckedOutCopyNoticeForm::TCheckedOutCopyNoticeForm(QWidget* aParent) : TBasicChildForm(aParent)
{
    setWindowTitle(tr("Checked Out Copy"));
    SetHelpContext(kvHelpContextIDs::HC_CHECKED_OUT_COPY);

    auto* heading = new QLabel(tr("  Checked Out Copy - Please Read"), MainPanel());
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    auto* using_ = kvNewTextLabel(tr("You are using a \"checked out\" copy of your Quillary Database."), MainPanel());
    using_->setObjectName(QStringLiteral("lblUsing"));
    QFont bold = using_->font();
    bold.setBold(true);
    using_->setFont(bold);
    auto* about = kvNewTextLabel(
        tr("A \"checked out\" copy is a limited-functionality copy of the database intended for creating quotes in "
           "the field and then merging them with the data at the shop in the relatively near future.  There are "
           "several things you can *not* do with checked out data.  They are:"),
        MainPanel());
    about->setObjectName(QStringLiteral("lblAbout"));

    btnOK = new QPushButton(tr("OK"), MainPanel());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(heading);
    layout->addWidget(using_);
    layout->addWidget(about);
    int line = 0;
    for (const QString& text : Restrictions()) {
        auto* label = kvNewTextLabel(text, MainPanel());
        label->setObjectName(QStringLiteral("lblRestriction%1").arg(++line));
        label->setContentsMargins(16, 0, 0, 0);
        layout->addWidget(label);
    }
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
}

QStringList TCheckedOutCopyNoticeForm::Restrictions()
{
    return {tr("1. You cannot delete any items from any lists."),
            tr("2. You cannot delete any transactions (estimates or jobs)"),
            tr("3. You cannot archive transactions"),
            tr("4. You cannot edit system settings or manage users"),
            tr("5. You cannot make list items inactive (but you can reactivate them)."),
            tr("6. You cannot convert estimates to jobs or revert jobs to estimates.")};
}
