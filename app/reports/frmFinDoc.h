#pragma once

// The options dialogs of the estimate ("Print Estimate"), the invoice
// ("Print Invoice") and the packing slip ("Print Packing Slip"). Besides the
// options they edit the document in memory: which top-level lines print,
// the custom messages, the cover letter and the proof images. While the
// dialog is open the document's totals count only the lines that print.
// Storing the document stays with the editor that opened the dialog.

#include "dmFinDoc.h"
#include "frmBaseReport.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QToolButton;
class TQLboFinDoc;
class TkvMembersCombo;
class TWordProcessingFrame;

// Rows with an optional check box column and a text column, read through
// functions so that the rows are always those of the live document.
class TkvCheckRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct TSource
    {
        std::function<int()> Count;
        std::function<QString(int)> Text;
        std::function<bool(int)> Checked;          // empty: no check column
        std::function<void(int, bool)> SetChecked;
    };
    TkvCheckRowsModel(TSource aSource, QStringList aHeaders, QObject* aParent = nullptr);

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
    void Reload();

private:
    bool HasCheck() const { return bool(fSource.Checked); }
    TSource fSource;
    QStringList fHeaders;
};

// Proof images of this size or more are refused.
inline constexpr qint64 kvMaxProofImageBytes = 2048000;

class TFinDocReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    using TKind = TFinDocReportDM::TKind;
    explicit TFinDocReportForm(TKind aKind, QWidget* aParent = nullptr);
    ~TFinDocReportForm() override;

    TQLboFinDoc* Document() const;
    TKind Kind() const { return fKind; }

    // Adds the picture file as a printing proof image; raises EkvError
    // "Proof images cannot exceed 2mb in size." for a file of 2,048,000
    // bytes or more, and a plain message for a file that is no picture.
    void AddProofImageFile(const QString& aFileName);
    // Puts the saved cover letter of that name into the document, asking
    // first when the document already has one.
    void ChooseSavedCoverLetter(const QString& aName);

    QTabWidget* PageControl = nullptr;
    QLineEdit* edTitle = nullptr;
    QCheckBox* cbAppendNumberToTitle = nullptr;
    QCheckBox* cbTodaysDate = nullptr;
    QCheckBox* cbSuppressIndividualItemPrices = nullptr;
    QGroupBox* gbPrintOptions = nullptr;
    QCheckBox* cbIncludeSignatureLine = nullptr;
    QCheckBox* cbIncludeDeliveryTime = nullptr;
    QCheckBox* cbPrintTotals = nullptr;
    QCheckBox* cbDueDate = nullptr;
    QTableView* LineItemsGrid = nullptr;
    QTableView* CustomMessagesGrid = nullptr;
    TkvMembersCombo* cbCustomMessages = nullptr;
    QCheckBox* cbMessagesInFooter = nullptr;
    QCheckBox* cbPrintCoverPage = nullptr;
    TWordProcessingFrame* CoverLetterFrame = nullptr;
    QToolButton* SavedCoverLetters = nullptr;
    QTableView* ProofImagesGrid = nullptr;
    QCheckBox* cbShowProofOverlay = nullptr;

protected:
    // The window of each kind of printout keeps its own size and place.
    QString FormStateSubject() const override;
    void InitializeDefaults() override;
    void FormClose() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
    void StoreOptions() override;

private:
    QWidget* BuildPrintOptions();
    QWidget* BuildItemsToInclude();
    QWidget* BuildCustomMessages();
    QWidget* BuildCoverPage();
    QWidget* BuildProofImages();
    QList<QCheckBox*> RememberedBoxes() const;
    QString RegistryValueName(const QCheckBox* aBox) const;
    void LoadOptions();
    void BuildCoverLetterMenu();
    void SaveCoverLetter();
    void AddCustomMessage();
    void RemoveCustomMessage();
    void AddProofImage();
    void RemoveProofImage();
    // The "Image Preview" of the proof image in that row of the grid.
    void ShowProofImage(int aRow);
    void ReloadGrids();

    TKind fKind;
    TkvCheckRowsModel* fLines = nullptr;
    TkvCheckRowsModel* fMessages = nullptr;
    TkvCheckRowsModel* fProofs = nullptr;
    QMenu* fCoverLetterMenu = nullptr;
    bool fIgnoringNonPrinting = false;
    // Switching the totals to the printing lines and back is no edit: the
    // document says it is changed afterwards only when something differs.
    std::unique_ptr<TChangedMarkGuard> fKeepChangedMarks;
};

class TEstimateReportForm : public TFinDocReportForm
{
    Q_OBJECT
public:
    explicit TEstimateReportForm(QWidget* aParent = nullptr) : TFinDocReportForm(TFinDocReportDM::Estimate, aParent) {}
};

class TInvoiceReportForm : public TFinDocReportForm
{
    Q_OBJECT
public:
    explicit TInvoiceReportForm(QWidget* aParent = nullptr) : TFinDocReportForm(TFinDocReportDM::Invoice, aParent) {}
};

class TPackingSlipReportForm : public TFinDocReportForm
{
    Q_OBJECT
public:
    explicit TPackingSlipReportForm(QWidget* aParent = nullptr)
        : TFinDocReportForm(TFinDocReportDM::PackingSlip, aParent)
    {
    }
};
