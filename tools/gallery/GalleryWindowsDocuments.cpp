// The document editors filled from the sample database: an estimate with
// its lines, a job with a deposit, and the dialogs they open (the
// conversion choices, the deposit, the hard numbers).
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "NewObject.h"
#include "QuillaryEdit.h"
#include "kvLists.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiHardNumbersDialog.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboEstimate.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

namespace {

// A line priced by the plug-in of that name, as the shop's lines are.
TObjectRef<TQLboLineItem> Line(const char* aDescription, double aQuantity, double aEach, const char* aCost,
                               const char* aPlugin)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(nullptr);
    line->SetPluginName(QString::fromLatin1(aPlugin));
    line->SetDescription(QString::fromLatin1(aDescription));
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(aQuantity);
    line->Recalculate();
    line->HardNumbers()->SetMaterialCost(Currency::Parse(QString::fromLatin1(aCost)));
    return line;
}

void Fill(TQLboFinDoc* aDoc, TQLboCustomer* aCustomer)
{
    aDoc->SetNumber(QStringLiteral("1042"));
    aDoc->SetCustomer(aCustomer);
    aDoc->SetDescription(QStringLiteral("Lobby sign and window graphics for the new office."));
    aDoc->SetCustomerPO(QStringLiteral("RD-2231"));
    aDoc->LineItem()->AddLineItem(
        Line("Lobby sign, printed aluminium 24 x 72 in", 1, 1480, "610", "PlatenjetPlugin").Get());
    aDoc->LineItem()->AddLineItem(Line("Window vinyl, frosted with logo", 3, 145, "120", "PlatenjetPlugin").Get());
    aDoc->LineItem()->AddLineItem(
        Line("Door signs, sandblasted cedar 8 x 24 in", 4, 85, "140", "GritcarvePlugin").Get());
    aDoc->RecalculateAll();
}

// An editor shown on a document as it opens for the user.
template <class TForm>
void ShowEditor(TForm& aForm, TQLboFinDoc* aDoc)
{
    aForm.Created();
    aForm.SeteObject(aDoc);
    aForm.show();
    QCoreApplication::processEvents();
    aForm.resize(aForm.size().expandedTo(aForm.minimumSizeHint()).expandedTo(aForm.sizeHint()));
}

} // namespace

void TGalleryWindows::DocumentEditors()
{
    // The plug-ins are loaded, as in the program: each line shows its
    // plug-in's picture.
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    kvgListRegistry->RefreshAllLists(true);
    TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(
        fSample.List(QStringLiteral("Customers"))->RetrieveListMemberByName(QStringLiteral("Riverton Dental")).Get()));
    if (!customer) {
        customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(QStringLiteral("Riverton Dental"));
        customer->SetCompanyName(QStringLiteral("Riverton Dental Group"));
        customer->Store();
        kvgListRegistry->RefreshAllLists(true);
    }

    auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    Fill(estimate.Get(), customer.Get());
    {
        TEditEstimateForm editor;
        ShowEditor(editor, estimate.Get());
        Save(QStringLiteral("estimate-editor"), &editor);
        // The user guide shows this window: each line with its plug-in's
        // picture, none with the mark of a plug-in not loaded.
        if (const auto* frame = editor.findChild<TLineItemsFrame*>())
            for (int row = 0; row < frame->Model()->rowCount(); ++row)
                if (TLineItemsModel::ImageIndexOf(frame->Model()->LineAt(row)) == 1)
                    fProblems << QStringLiteral("estimate-editor: line %1 shows its plug-in as not loaded").arg(row + 1);
    }
    auto job = NewObject<TQLboJob>("TQLboJob");
    Fill(job.Get(), customer.Get());
    job->Deposit()->SetTotal(Currency::FromUnits(500));
    job->Deposit()->SetDescription(QStringLiteral("Check 2231"));
    job->RecalculateAll();
    {
        TEditJobForm editor;
        ShowEditor(editor, job.Get());
        Save(QStringLiteral("job-editor"), &editor);
    }
    {
        TEditDepositForm editor;
        editor.Created();
        editor.SeteObject(job->Deposit());
        Save(QStringLiteral("deposit-editor"), &editor);
    }
    {
        TConversionConfirmationForm dialog;
        dialog.Created();
        dialog.lblHeadline->setText(TConversionConfirmationForm::Headline(estimate.Get()));
        dialog.rbRetain->setText(QStringLiteral("Retain original Estimate"));
        dialog.rbDiscard->setText(QStringLiteral("Discard original Estimate"));
        Save(QStringLiteral("conversion-confirmation"), &dialog);
    }
    {
        THardNumbersDialog dialog;
        dialog.Created();
        dialog.ShowHardNumbers(estimate->LineItem()->HardNumbers(), estimate.Get());
        Save(QStringLiteral("hard-numbers"), &dialog);
    }
}
