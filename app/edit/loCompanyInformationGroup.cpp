#include "loCompanyInformationGroup.h"

#include "kvuiBasicDashboardForm.h"
#include "kvuiLinkLabel.h"
#include "qlboCompany.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCompanyInformationGroup::TCompanyInformationGroup(const QString& aTitle, const QString& aReportsHeading,
                                                   bool aEmailAsLink, QWidget* aParent)
    : QGroupBox(aTitle, aParent)
    , fForm(new QFormLayout)
    , fReports(new QVBoxLayout)
    , fEmailAsLink(aEmailAsLink)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(2);
    row->addLayout(fForm, 1);
    fReports->setSpacing(4);
    fReports->addWidget(new QLabel(aReportsHeading, this));
    row->addLayout(fReports);
    fReports->addStretch();
    lblDisplayName = AddValue("lblDisplayName", tr("Display Name:"));
    lblCompany = AddValue("lblCompany", tr("Company:"));
    lblContact = AddValue("lblContact", tr("Contact:"));
    lblPhone = AddValue("lblPhone", tr("Phone:"));
    lblFax = AddValue("lblFax", tr("Fax:"));
    lblEmail = AddValue("lblEmail", tr("Email:"));
    if (fEmailAsLink)
        kvFollowMailLinks(lblEmail);
}

QLabel* TCompanyInformationGroup::AddValue(const char* aName, const QString& aCaption)
{
    QLabel* label = TBasicDashboardForm::ValueLabel(this, aName);
    fForm->addRow(aCaption, label);
    return label;
}

QPushButton* TCompanyInformationGroup::AddEditButton(const char* aName, const QString& aText, QAction* aEdit)
{
    auto* button = new QPushButton(aText, this);
    button->setObjectName(QString::fromLatin1(aName));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, aEdit, &QAction::trigger);
    fForm->addRow(QString(), button);
    return button;
}

void TCompanyInformationGroup::AddReportLink(QWidget* aLink)
{
    // Above the column's closing stretch.
    fReports->insertWidget(fReports->count() - 1, aLink);
}

void TCompanyInformationGroup::ShowCompany(const TQLboCompany* aCompany)
{
    lblDisplayName->setText(aCompany ? aCompany->UniqueListName() : QString());
    lblCompany->setText(aCompany ? aCompany->CompanyName() : QString());
    lblContact->setText(aCompany ? aCompany->ContactName() : QString());
    lblPhone->setText(aCompany ? aCompany->Phone1() : QString());
    lblFax->setText(aCompany ? aCompany->Fax() : QString());
    const QString email = aCompany ? aCompany->Email() : QString();
    lblEmail->setText(fEmailAsLink ? kvMailLinkMarkup(email) : email);
}
