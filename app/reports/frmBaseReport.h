#pragma once

// The options dialog every report shows: a maroon caption across the top,
// the report's options in the middle (OptionsPanel), "Preview...",
// "Print..." and "Email..." at the bottom left, "Close" and "Cancel" at the
// bottom right. The dialog makes the report's data module and settings
// object when it is first shown; Preview, Print and Email copy its choices
// into the settings and hand them to the data module. Print and Email close
// the dialog, Preview does not. Dialogs that remember their options store
// them on Close and before Preview, Print and Email, never on Cancel.

#include "kvuiBasicChildForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TBaseReportDM;
class TPersistentObject;
class TQLReportSettings;

class TBaseReportForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBaseReportForm(QWidget* aParent = nullptr);
    ~TBaseReportForm() override;

    // Shows the dialog modally, centred, for aObj (the business object the
    // report is about, or nullptr); returns the modal result.
    int GoModal(TPersistentObject* aObj);
    using TBasicChildForm::GoModal;

    TPersistentObject* QLboObject() const { return fQLboObject; }
    // The object, for a dialog shown without GoModal (the gallery).
    void SetQLboObject(TPersistentObject* aObj) { fQLboObject = aObj; }
    TBaseReportDM* ReportDM() const { return fReportDM; }
    TQLReportSettings* ReportSettings() const { return fReportSettings.get(); }
    QWidget* OptionsPanel() const { return fOptionsPanel; }

    // The choices copied into the settings, as Preview would (tests, and
    // callers that print without the buttons).
    void ApplyUIToSettingsNow() { ApplyUIToSettings(); }

protected:
    void InitializeDefaults() override;
    void AfterShow() override;
    // Creates the data module (owned by the dialog) bound to QLboObject.
    virtual TBaseReportDM* CreateReportDM() = 0;
    virtual TQLReportSettings* CreateSettings() = 0;
    virtual void ApplyUIToSettings() {}
    // Stores the remembered options: run by Close and before Preview, Print
    // and Email when StoresOptionsOnClose; never by Cancel.
    virtual void StoreOptions() {}
    // Whether Close stores the options too.
    virtual bool StoresOptionsOnClose() const { return true; }

    QPushButton* PreviewButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* EmailButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* CaptionLabel = nullptr;

private:
    enum class TOutput { Preview, Print, Email };
    void Output(TOutput aOutput);
    void EnsureReportObjects();

    TPersistentObject* fQLboObject = nullptr;
    TBaseReportDM* fReportDM = nullptr;
    QWidget* fOptionsPanel = nullptr;
    std::unique_ptr<TQLReportSettings> fReportSettings;
};
