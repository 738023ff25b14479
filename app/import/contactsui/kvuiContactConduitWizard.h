#pragma once

// "Import Contacts": picks a delimited text file, shows it as a grid while
// the user adjusts the delimiter, the quote character and the header
// option, lets the user check the rows to import, map columns to contact
// fields and import the checked rows once as customers or vendors.

#include "kvContactConduitImpl.h"
#include "kvuiBasicWizard.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QTreeWidget;
class TContactPreviewModel;

class TContactConduitWizard : public TBasicWizard
{
    Q_OBJECT
public:
    explicit TContactConduitWizard(QWidget* aParent = nullptr);
    ~TContactConduitWizard() override;

    TkvContactConduit2& Conduit() { return fConduit2; }
    qint32 CheckCount() const { return fCheckCount; }

    // Reads the file into the conduit and shows the settings and the grid.
    void LoadFile(const QString& aFileName);
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    // "Import Now".
    void ImportNow();

    bool CanAdvance() override;

    QWidget* StartPage = nullptr;
    QWidget* FileDetailsPanel = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QLineEdit* edCustomDelimiter = nullptr;
    QLineEdit* edSeparator = nullptr;
    QCheckBox* cbHeaderRow = nullptr;
    QTableView* grdPreview = nullptr;
    QLabel* lblStartHint = nullptr;
    // Says the file was read as Windows-1252, when it was.
    QLabel* lblEncoding = nullptr;
    // The lines of the file that made no row, and why, and the rows read
    // from several lines.
    QLabel* lblSkippedLines = nullptr;
    QWidget* tsMapFields = nullptr;
    QTreeWidget* grdMap = nullptr;
    QWidget* tsImpReview = nullptr;
    QLabel* lblImpReview = nullptr;
    QComboBox* ImpTypeCombo = nullptr;
    QPushButton* ImportBtn = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* ProgressLabel = nullptr;

protected:
    QString GetFormCaption() override { return tr("Import Contacts"); }
    void UpdateFormState() override;
    void ObserveEvent(const TkvEvent& aEvent) override;

private:
    QWidget* BuildStartPage();
    QWidget* BuildMapPage();
    QWidget* BuildReviewPage();
    void ChooseFile();
    void DelimiterChosen();
    void PageShown(QWidget* aPage);
    void FillMapCombos();
    void ShowImportProgress(qint32 aCurrent, qint32 aTotal, qint32 aAdded, qint32 aSkipped);
    void CheckChanged(bool aChecked);
    QString StartHint() const;
    // The lines left out and the rows read from several lines, in line
    // order, the first few named.
    QString LineNoticesText() const;
    QString LeftOutText(const TkvSkippedLine& aLine) const;

    QString fFileName;
    TkvContactConduit2 fConduit2;
    TContactPreviewModel* fPreviewModel = nullptr;
    QList<QComboBox*> fMapCombos;
    qint32 fCheckCount = 0;
    bool fWindows1252 = false;
    bool fImported = false;
};
