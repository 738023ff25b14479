#pragma once

// A user of the program: name, password and permission level. Passwords
// are kept as hashes and never shown: both password fields start empty,
// and left empty they keep the password as it is. The built-in
// administrator keeps its name and level; only administrators see the
// level. Once the database has more than one user, nobody may be without
// a password.

#include "kvuiBasicEditListEditors.h"

class QComboBox;
class QGroupBox;
class QLabel;

class TEditUserForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditUserForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

    // The explanation of a permission level.
    static QString LevelExplanation(int aLevel);

protected:
    void InitializeDefaults() override;
    void AfterShow() override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;

private:
    void UpdateOKButton();
    void LevelChosen();
    // Users in the database, this one counted when it is new.
    int UserCount() const;

    QLineEdit* edPassword;
    QLineEdit* edConfirm;
    QGroupBox* gbPermission;
    QComboBox* cbPermissionLevel;
    QLabel* lblLevel;
    QLabel* lblAdminNote;
};

void kvuiEditUserFormRegister();
