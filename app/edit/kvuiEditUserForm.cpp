#include "kvuiEditUserForm.h"

#include "Broker.h"
#include "kvuiDialogService.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString cAdminName = QStringLiteral("Admin");
}

TEditUserForm::TEditUserForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboUser"), aParent)
{
    SetPageCaption(tr("User Properties"));
    NameLabel(tr("User Name"));
    DescriptionLabel(tr("Notes:"));
    HideBaseRow(CategoryEdit());
    HideBaseRow(DescriptionHint());
    edPassword = new QLineEdit(BaseInfoPage());
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edConfirm = new QLineEdit(BaseInfoPage());
    edConfirm->setObjectName(QStringLiteral("edConfirmPassword"));
    edConfirm->setEchoMode(QLineEdit::Password);
    BaseInfoLayout()->insertRow(2, tr("Password"), edPassword);
    BaseInfoLayout()->insertRow(3, tr("Confirm Password"), edConfirm);
    lblAdminNote = new QLabel(tr("*Admin username cannot be edited"), BaseInfoPage());
    lblAdminNote->setObjectName(QStringLiteral("lblAdminNote"));
    BaseInfoLayout()->insertRow(4, QString(), lblAdminNote);
    gbPermission = new QGroupBox(tr("Select this user's permission level"), BaseInfoPage());
    gbPermission->setObjectName(QStringLiteral("gbPermission"));
    cbPermissionLevel = new QComboBox(gbPermission);
    cbPermissionLevel->setObjectName(QStringLiteral("cbPermissionLevel"));
    cbPermissionLevel->addItems({tr("General User"), tr("Manager"), tr("Administrator")});
    cbPermissionLevel->setAccessibleName(tr("Permission level"));
    lblLevel = new QLabel(gbPermission);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    lblLevel->setWordWrap(true);
    auto* permission = new QVBoxLayout(gbPermission);
    permission->addWidget(cbPermissionLevel);
    permission->addWidget(lblLevel);
    BaseInfoLayout()->insertRow(5, gbPermission);
    Exposer()->Bind(cbPermissionLevel, QStringLiteral("Permission.PermissionLevel"), TkvPostMode::AtOnce);
    connect(edPassword, &QLineEdit::textChanged, this, kvGuarded([this] { UpdateOKButton(); }));
    connect(edConfirm, &QLineEdit::textChanged, this, kvGuarded([this] { UpdateOKButton(); }));
    connect(cbPermissionLevel, &QComboBox::currentIndexChanged, this, kvGuarded([this] { LevelChosen(); }));
    SetDesignSize(420, 470);
}

QString TEditUserForm::LevelExplanation(int aLevel)
{
    switch (aLevel) {
    case plGeneralUser:
        return tr("General Users are restricted from:") + QLatin1Char('\n')
             + tr("- Changing the global system settings\n"
                  "- Deleting / deactivating users\n"
                  "- Viewing the \"Hard Numbers\" / Financial Reports\n"
                  "- Editing/Deleting/Deactivating List Items\n"
                  "- Deleting Estimates and Jobs\n"
                  "- Adjusting the bottom 3 subjectives sliders");
    case plManager:
        return tr("Managers are restricted from:") + QLatin1Char('\n')
             + tr("- Changing the global system settings\n"
                  "- Deleting / deactivating users");
    default:
        return tr("Administrators have full privileges.");
    }
}

int TEditUserForm::UserCount() const
{
    TBroker* broker = TBroker::Default();
    if (!broker)
        return 0;
    QSqlQuery query = broker->Execute(QStringLiteral("SELECT COUNT(*) FROM Users"));
    const int stored = query.next() ? query.value(0).toInt() : 0;
    const TQLboObject* user = eObject();
    return stored + (user && user->IsNew() ? 1 : 0);
}

void TEditUserForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    edPassword->clear();
    edConfirm->clear();
    LevelChosen();
    const auto* user = dynamic_cast<const TQLboUser*>(eObject());
    const bool admin = user && user->UniqueListName() == cAdminName;
    NameEdit()->setEnabled(!admin);
    cbPermissionLevel->setEnabled(!admin && !Exposer()->ReadOnly());
    BaseInfoLayout()->setRowVisible(lblAdminNote, admin);
    UpdateOKButton();
}

void TEditUserForm::AfterShow()
{
    TBasicEditListEditor::AfterShow();
    if (NameEdit()->isEnabled())
        NameEdit()->setFocus(Qt::OtherFocusReason);
    else
        edPassword->setFocus(Qt::OtherFocusReason);
}

void TEditUserForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    TBasicEditListEditor::SetPermissionLevel(aLevel);
    BaseInfoLayout()->setRowVisible(gbPermission, aLevel == plAdmin);
}

void TEditUserForm::LevelChosen()
{
    lblLevel->setText(LevelExplanation(cbPermissionLevel->currentIndex()));
}

void TEditUserForm::UpdateOKButton()
{
    OKButton()->setEnabled(edPassword->text() == edConfirm->text());
}

void TEditUserForm::OKButtonClick()
{
    OKButton()->setFocus(Qt::OtherFocusReason);
    auto* user = dynamic_cast<TQLboUser*>(eObject());
    if (!user || !OKButton()->isEnabled())
        return;
    const bool typed = !edPassword->text().isEmpty();
    // Nothing typed keeps the password the user has.
    const bool blank = !typed && !user->HasPassword();
    const bool typedBlank = typed && edPassword->text().trimmed().isEmpty();
    if ((blank || typedBlank) && UserCount() >= 2) {
        DialogService->ShowError(tr("Password cannot be blank if more than one user is defined."));
        edPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (typed)
        user->SetPassword(edPassword->text());
    TBasicEditListEditor::OKButtonClick();
}

void kvuiEditUserFormRegister()
{
    kvRegisterEditForm<TEditUserForm>(QStringLiteral("TQLboUser"));
}
