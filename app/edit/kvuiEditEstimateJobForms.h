#pragma once

// The estimate editor and the job editor on the document editor, with the
// two dialogs they use: the conversion choices (keep the source document,
// archived or not, or discard it) and the deposit of a job. Converting
// stores the new document first and retires the source after it, in one
// transaction (see qlConvertFinDoc).

#include "kvuiBasicDialog.h"
#include "kvuiBasicEditObjectForm.h"
#include "kvuiEditFinDocForm.h"

#include "qlboFinDocRules.h"

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class TQLboDeposit;
class TQLboEstimate;
class TQLboJob;

class TConversionConfirmationForm : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TConversionConfirmationForm(QWidget* aParent = nullptr);

    // True when the user chose "Convert >>"; aResults is filled only then.
    bool Execute(TQLboFinDoc* aFinDoc, TConversionConfirmationResults& aResults);
    using TBasicDialog::Execute;
    // The headline for a document ("Convert Estimate #12 To A Job?").
    static QString Headline(TQLboFinDoc* aFinDoc);

    QLabel* lblHeadline;
    QRadioButton* rbRetain;
    QRadioButton* rbDiscard;
    QCheckBox* cbArchive;
    QPushButton* btnConvert;
    QPushButton* btnCancel;

protected:
    QString GetFormCaption() override;
};

class TEditDepositForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TEditDepositForm(QWidget* aParent = nullptr);
    TQLboDeposit* GetDeposit() const;

protected:
    QString GetFormCaption() override;
};

// What both document editors add: the convert button's behaviour.
class TEditConvertibleFinDocForm : public TEditFinDocForm
{
    Q_OBJECT
public:
    using TEditFinDocForm::TEditFinDocForm;
    ~TEditConvertibleFinDocForm() override;

    // The document made by the last conversion (null before one).
    TQLboFinDoc* ConvertedDocument() const { return fConverted.Get(); }

protected:
    void InitializeDefaults() override;
    // A document never stored shows the number it would get next: when
    // another document of its number series is stored, it takes the next
    // placeholder number (unless the user chose its number).
    void ObserveEvent(const TkvEvent& aEvent) override;
    void ConvertButtonClick() override;
    // The counter of the document's numbers.
    virtual QString NumberCounter() const = 0;
    // The class of the document this one converts into, and the words.
    virtual QString TargetClass() const = 0;
    virtual QString AssociatedCaption() const = 0;
    virtual QString AssociatedMissingQuestion() const = 0;
    // Runs the printout dialog on the document with the controls held.
    void RunReport(class TBaseReportForm* aForm);

private:
    void Convert();
    TObjectRef<TQLboFinDoc> fConverted;
};

class TEditEstimateForm : public TEditConvertibleFinDocForm
{
    Q_OBJECT
public:
    explicit TEditEstimateForm(QWidget* aParent = nullptr);
    TQLboEstimate* GetEstimate() const;

    QDoubleSpinBox* edDefProdDays;

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void ApplyArchivedMode() override;
    void PrintButtonClick() override;
    QString TargetClass() const override { return QStringLiteral("TQLboJob"); }
    QString NumberCounter() const override { return QStringLiteral("HighEstimateNumber"); }
    QString AssociatedCaption() const override;
    QString AssociatedMissingQuestion() const override;
};

class TEditJobForm : public TEditConvertibleFinDocForm
{
    Q_OBJECT
public:
    explicit TEditJobForm(QWidget* aParent = nullptr);
    TQLboJob* GetJob() const;

    TkvDateEdit* edDueDate;
    QPushButton* btnDeposit;
    QLabel* lblDeposit;

    void btnDepositClick();
    void WorkOrder1Click();
    void JobManifest1Click();
    void miPackingSlipClick();
    void JobJacketClick();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void ApplyArchivedMode() override;
    void PrintButtonClick() override;
    QString TargetClass() const override { return QStringLiteral("TQLboEstimate"); }
    QString NumberCounter() const override { return QStringLiteral("HighJobNumber"); }
    QString AssociatedCaption() const override;
    QString AssociatedMissingQuestion() const override;
};

void kvuiEditEstimateJobFormsRegister();
