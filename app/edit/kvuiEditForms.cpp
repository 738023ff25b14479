#include "kvuiEditForms.h"

#include "kvIntfImpl.h"
#include "kvManageTemplatesForm.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiEditCustomerForm.h"
#include "kvuiEditFileAttachmentForm.h"
#include "kvuiEditFormFactory.h"
#include "kvuiEditNoteForm.h"
#include "kvuiEditPartItemForm.h"
#include "kvuiEditOneDimensionalItemForm.h"
#include "kvuiEditTwoDimItemForm.h"
#include "kvuiEditThreeDimItemForm.h"
#include "kvuiEditGarmentForm.h"
#include "kvuiEditLiquidForm.h"
#include "kvuiEditVendorForm.h"
#include "kvuiEditSalespersonForm.h"
#include "kvuiEditSalesTaxForm.h"
#include "kvuiEditTermsForm.h"
#include "kvuiEditUserForm.h"
#include "kvuiEditLaborRateForm.h"
#include "kvuiEditDiscountForm.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiEditQuantityDiscountForm.h"
#include "kvuiEditUpcharge.h"
#include "kvuiHardNumbersDialog.h"
#include "kvuiEditCustomMessageForm.h"
#include "kvuiEditMachineForm.h"
#include "kvuiEditSystemSettingsForm.h"
#include "kvuiEditCoverLetterForm.h"
#include "kvuiEditLaborItemForm.h"
#include "louiEditJobStatusFlag.h"
#include "louiEditTimesheetIntervalForm.h"
#include "kvuiListObjectNotInListDialog.h"
#include "qlboListMember.h"

void kvuiEditFormsInitialize()
{
    kvuiEditFormFactoryInitialize();
    kvuiEditCustomerFormRegister();
    kvuiEditVendorFormRegister();
    kvuiEditNoteFormRegister();
    kvuiEditFileAttachmentFormRegister();
    kvuiEditPartItemFormRegister();
    kvuiEditOneDimensionalItemFormRegister();
    kvuiEditTwoDimItemFormRegister();
    kvuiEditThreeDimItemFormRegister();
    kvuiEditGarmentFormRegister();
    kvuiEditLiquidFormRegister();
    kvuiEditSalespersonFormRegister();
    kvuiEditSalesTaxFormRegister();
    kvuiEditTermsFormRegister();
    kvuiEditUserFormRegister();
    kvuiEditLaborRateFormRegister();
    kvuiEditDiscountFormRegister();
    kvuiEditQuantityDiscountFormRegister();
    kvuiEditUpchargeRegister();
    kvuiEditCustomMessageFormRegister();
    kvuiEditMachineFormRegister();
    louiEditJobStatusFlagRegister();
    kvuiEditSystemSettingsFormRegister();
    kvuiEditCoverLetterFormRegister();
    kvuiEditLaborItemFormRegister();
    louiEditTimesheetIntervalFormRegister();
    kvuiEditEstimateJobFormsRegister();
    kvuiEditPurchaseOrderFormRegister();
    if (HydraHostDatamodule) {
        TkvHostWindows& windows = HydraHostDatamodule->HostWindows();
        windows.ItemNotInList = [](const QString& aListName, const QString& aMemberName, bool aQuickAddOK) {
            TListObjectNotInListDialog dialog;
            return dialog.GoModal(aMemberName, aListName, aQuickAddOK) == mrOk;
        };
        windows.EditListMember = [](TQLboListMember* aMember) {
            if (EditFormFactory)
                EditFormFactory->EditItem(aMember, true);
        };
        windows.ManageTemplates = [](const QString& aPluginID, IkvTemplateManager* aManager) {
            TManageTemplatesForm form;
            form.ShowModal(aPluginID, aManager);
        };
        // A plug-in's line or a group: numbers without a document.
        windows.ShowHardNumbers = [](IkvHardNumbers* aHardNumbers) {
            THardNumbersDialog dialog;
            dialog.GoModal(aHardNumbers, nullptr);
        };
    }
}

void kvuiEditFormsFinalize()
{
    if (HydraHostDatamodule) {
        TkvHostWindows& windows = HydraHostDatamodule->HostWindows();
        windows.ItemNotInList = nullptr;
        windows.EditListMember = nullptr;
        windows.ManageTemplates = nullptr;
        windows.ShowHardNumbers = nullptr;
    }
    kvuiEditFormFactoryFinalize();
}
