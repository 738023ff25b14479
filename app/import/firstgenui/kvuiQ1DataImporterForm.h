#pragma once

// "Quillary 1.98+ Data Importer": connects to the folder of the first
// generation's data, then runs the import with its progress log. Cancel
// stays usable during a run: it asks, and the running step finishes the
// row it is on and completes, the later ones are passed over. After a run
// the Cancel button reads "Close" and ends the window with OK, which tells
// the caller to restart the program.

#include "kvInterface.h"
#include "kvQ1MachinesIntf.h"
#include "kvuiBasicDialog.h"

#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TQLboCompany;
class TkvQ1Importer;

class TQ1DataImporterForm : public TBasicDialog
{
    Q_OBJECT
public:
    // Where the window gets the machines import plug-in from (the program
    // creates "Q1MachinesPlugin" by name); without one, or when it gives
    // none, the machine steps are passed over with a line in the log.
    using TMachinesSource = std::function<TkvIntfPtr<IqQ1ImportFactory>()>;
    static void SetMachinesSource(TMachinesSource aSource);
    static bool HasMachinesSource();

    explicit TQ1DataImporterForm(QWidget* aParent = nullptr);
    ~TQ1DataImporterForm() override;

    // btnSelectDataFile: choose (or confirm) the folder and connect.
    void ConnectToData();
    // btnImportNow: the whole run.
    void ImportNow();
    // CancelBtn: during a run, asks "Cancel import?"; otherwise closes.
    void CancelClicked();

    bool Processing() const;
    static bool UseMetricUnits();
    void LogLine(const QString& aText, bool aSeparatorBefore = false, bool aSeparatorAfter = false);
    void ParseAddress(const QStringList& aAddressStringList, TQLboCompany* aCompany);

    // After a run, closing the window in any way ends it with OK.
    void reject() override;

protected:
    void InitializeDefaults() override;
    bool CloseQuery() override;

private:
    void ShowProgress(int aStep, int aStepCount, const QString& aCaption, int aRow, int aRowCount);
    void AfterRun();

    TkvIntfPtr<IqQ1ImportFactory> fMachineFactory;
    std::unique_ptr<TkvQ1Importer> fImporter;
    QString fFolder;

    QStackedWidget* PageControl;
    QWidget* tsStart;
    QWidget* tsImportData;
    QPushButton* btnSelectDataFile;
    QLabel* lblConnectionSucceeded;
    QComboBox* cbLengthUnits;
    QLineEdit* edInvoiceTitle;
    QPushButton* btnImportNow;
    QLabel* lblProgress;
    QPlainTextEdit* ImportLogMemo;
    QPushButton* CancelBtn;
    int fCloseResult;
};
