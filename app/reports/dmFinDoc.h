#pragma once

// The customer-facing printouts of a financial document: the estimate, the
// invoice of a job, and the packing slip (a reduced member of the family:
// no prices, totals, cover page or proof images). The data module reads
// the document as it is in memory, with the dialog's edits, and builds the
// banded report: page header with logo, title line and date; the cover
// page; the body with addresses, contact rows, custom messages, the
// printing top-level lines and the totals; the proof-image pages; and the
// "Page n / m" footer.

#include "PersistentObject.h"
#include "dmBaseReport.h"
#include "kvCurrency.h"
#include "kvReportFormat.h"

#include <QDate>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class TQLboFinDoc;

class TQLFinDocReportSettings : public TQLReportSettings
{
public:
    QString Title;
    bool AppendNumberToTitle = true;
    bool PrintUsingTodaysDate = true;
    bool SuppressIndividualItemPrices = false;
    bool PrintCoverPage = false;
    bool PrintProofOverlay = false;
    QString ShopEmail;
    QString EmailBody;

    // The setting "WatermarkTextForProofImages" (default "PROOF") and five
    // blanks, 150 times.
    QString ProofOverlayText() const;
};

class TQLEstimateReportSettings : public TQLFinDocReportSettings
{
public:
    bool IncludeSignatureLine = true;
    bool IncludeDeliveryTime = true;
    bool IncludeTotals = true;
};

class TQLInvoiceReportSettings : public TQLFinDocReportSettings
{
public:
    bool PrintDueDate = true;
};

class TQLPackingSlipReportSettings : public TQLFinDocReportSettings
{
};

// The title line: the title, " #" and the number when asked, and
// " - Customer PO# " and the PO number when there is one.
QString kvFinDocTitleLine(const QString& aTitle, bool aAppendNumber, const QString& aNumber, const QString& aCustomerPO);

// A document's billing (or shipping) address as printed: the block the
// customer rule writes into the document (company, contact and address
// lines in one text), else the separate fields of older data; empty lines
// at the end dropped.
QStringList kvDocumentAddressLines(const TQLboFinDoc& aDoc, bool aShipping);

// The e-mail the shop prints: the salesperson's, else the shop's.
QString kvFinDocShopEmail(const TQLboFinDoc* aDoc);

// The logo variables (CenterLogo, LogoHeight in millimetres) from the
// system settings.
void kvSetLogoVariables(TkvReportVariables& aVariables);
// The page header of the documents: the logo (centred or at the left, of
// the logo height), the title line at the left and the date at the right,
// a rule under both.
void kvAddDocumentPageHeader(TkvReport& aReport, const TkvReportVariables& aVariables, const QString& aTitleLine,
                             const QDate& aDate);

// A document's totals, from aY down: a row per caption and amount (as the
// currency format writes it), the caption at the right of its field, which
// ends kvCaptionGap before the amount's, and the amounts in one size. The
// last row is the total, in bold, under a rule across both when asked.
// Returns the bottom of the last row.
struct TkvTotalsColumn
{
    double CaptionLeft = 0;
    double AmountLeft = 0;
    double AmountWidth = 0;
    double RowHeight = 0;
    bool RuleOverTotal = false;
};
double kvAddTotalsColumn(TkvBand& aBand, const TkvTotalsColumn& aColumn, double aY,
                         const QList<QPair<QString, QString>>& aRows);

// A rule with "Signed by", "Date" and "Amt. Paid Today" under it; first,
// when asked, "I accept the artwork above for this project."
void kvAddSignatureBlock(TkvReport& aReport, bool aWithAcceptance);
// One page per printing proof image of the document: the picture centred
// and in proportion, the overlay text over it when asked, the copyright
// text for proofs and the signature block. A picture that cannot be read
// prints a line that says so.
void kvAddProofImagePages(TkvReport& aReport, TQLboFinDoc* aDoc, bool aOverlay, const QString& aOverlayText);

class TFinDocReportDM : public TBaseReportDM
{
    Q_OBJECT
public:
    enum TKind { Estimate, Invoice, PackingSlip };

    TFinDocReportDM(TKind aKind, QObject* aOwner = nullptr);

    void Initialize(TQLboFinDoc* aDoc) { fDoc = aDoc; }
    TQLboFinDoc* Document() const { return fDoc; }
    TKind Kind() const { return fKind; }

    // The name a sales tax prints under, by its Id; empty: no row. By
    // default the member of the list "SalesTaxes".
    std::function<QString(const QString& aSalesTaxID)> SalesTaxName;

    // What the last run printed (its tables): the tax rows and the custom
    // messages.
    const QList<QPair<QString, Currency>>& SalesTaxRows() const { return fSalesTaxRows; }
    const QList<QPair<QString, QString>>& CustomMessageRows() const { return fCustomMessages; }

protected:
    // While it prints, the document's totals count the printing lines only.
    void BeginRun() override;
    void EndRun() override;
    void PrepareReportData() override;
    void ApplySettingsToReport() override;
    TkvReport BuildReport() override;
    TkvPdfInfo PdfInfo() const override;
    TkvReportMail MailMessage() const override;
    QString PreviewCaption() const override;

private:
    void FillSalesTaxTable();
    void FillCustomMessagesTable();
    TQLFinDocReportSettings* Settings() const;
    QString TitleLine() const;
    QString SubjectTitle() const;

    void AddPreparedBlocks(TkvReport& aReport, bool aStartNewPage, bool aShipping);
    void AddCoverPage(TkvReport& aReport);
    void AddBody(TkvReport& aReport);
    void AddCustomMessages(TkvReport& aReport);
    void AddLines(TkvReport& aReport);
    void AddTotals(TkvReport& aReport);

    TKind fKind;
    TQLboFinDoc* fDoc = nullptr;
    bool fRestoreIgnoring = false;
    std::unique_ptr<TChangedMarkGuard> fKeepChangedMarks;
    QList<QPair<QString, Currency>> fSalesTaxRows;
    QList<QPair<QString, QString>> fCustomMessages;
};
