#pragma once

// The information group of a dashboard's company (a customer, a vendor):
// on the left the form of its display name, company, contact, phone, fax
// and e-mail, any further values the dashboard adds, and the button that
// edits it; on the right a column of report links under a heading.

#include <QGroupBox>

class QAction;
class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TQLboCompany;

class TCompanyInformationGroup : public QGroupBox
{
    Q_OBJECT
public:
    // aEmailAsLink: the e-mail address shows as a link that mails to it.
    TCompanyInformationGroup(const QString& aTitle, const QString& aReportsHeading, bool aEmailAsLink,
                             QWidget* aParent);

    // A further value row below the contact rows.
    QLabel* AddValue(const char* aName, const QString& aCaption);
    // The button (object name aName) that triggers aEdit, below the values.
    QPushButton* AddEditButton(const char* aName, const QString& aText, QAction* aEdit);
    // A report link, below the ones added before.
    void AddReportLink(QWidget* aLink);
    // Shows the company's contact values (empty for none).
    void ShowCompany(const TQLboCompany* aCompany);

private:
    QFormLayout* fForm;
    QVBoxLayout* fReports;
    bool fEmailAsLink;
    QLabel* lblDisplayName;
    QLabel* lblCompany;
    QLabel* lblContact;
    QLabel* lblPhone;
    QLabel* lblFax;
    QLabel* lblEmail;
};
