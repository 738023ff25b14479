#pragma once

// The shop's system settings: its company and address, general
// preferences, its logo, job management and the advanced settings. Most
// are fields of the system-settings record; a few are entries of the
// settings store, written only by OK (the query time-out is also sent to
// the database layer).

#include "kvuiBasicEditSettingsForm.h"

#include "kvIntf.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QSpinBox;
class TkvListLookup;
class TkvLookupCombo;

class TEditSystemSettingsForm : public TBasicEditSettingsForm
{
    Q_OBJECT
public:
    explicit TEditSystemSettingsForm(QWidget* aParent = nullptr);

    void OKButtonClick() override;
    void CopyAddressClick();
    // Reads a picture file into the logo (its printed size from its pixels).
    void SelectImageFile(const QString& aFileName);
    void ClearImage();

protected:
    // A picture file or picture dropped on the logo becomes the logo.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void InitializeDefaults() override;
    void PageShown(int aIndex) override;

private:
    QWidget* CompanyPage();
    QWidget* GeneralPage();
    QWidget* LogoPage();
    QWidget* JobPage();
    QWidget* AdvancedPage();
    QLineEdit* Line(QWidget* aParent, const char* aName, const QString& aPath);
    TkvLookupCombo* Lookup(QWidget* aParent, const char* aName, const QString& aList, const QString& aPath, bool aQuickAdd);
    TkvListLookup* NewLookup(QWidget* aParent, const char* aName, const QString& aList, const QString& aPath,
                             bool aQuickAdd);
    // A look-up of the terms whose typed new name is offered as terms of
    // aType (estimate or invoice terms).
    TkvLookupCombo* TermsLookup(QWidget* aParent, const char* aName, const QString& aPath, TQLTermsType aType);
    void ShowLogo();
    void DropPicture(const QMimeData* aData);
    void UpdateJobNumberState();

    QComboBox* cbDefaultUnits;
    QLineEdit* edWatermark;
    QLabel* imgLogo;
    QComboBox* cbLogoUnits;
    QCheckBox* cbUseV1Range;
    QCheckBox* cbTrackSeparately;
    QLineEdit* edHighEstimate;
    QLineEdit* edHighJob;
    QLabel* lblHighJob;
    QSpinBox* edQueryTimeout;
    QCheckBox* cbEnableNumber;
    QString fShownEstimate;
    QString fShownJob;
    bool fFilling = false;
};

void kvuiEditSystemSettingsFormRegister();
