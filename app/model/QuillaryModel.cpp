#include "QuillaryModel.h"

#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "kvCoreModel.h"
#include "kvLists.h"
#include "kvboModelVersion.h"
#include "qlboControlData.h"
#include "qlboCoverLetter.h"
#include "qlboCustom.h"
#include "qlboCustomMessage.h"
#include "qlboDiscount.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboJobStatusFlag.h"
#include "qlboListMember.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboTerms.h"
#include "qlboUpcharge.h"
#include "qlboCommission.h"
#include "qlboCompany.h"
#include "qlboContact.h"
#include "qlboCustomer.h"
#include "qlboFileAttachment.h"
#include "qlboNote.h"
#include "qlboProofImage.h"
#include "qlboSalesperson.h"
#include "qlboShopInfo.h"
#include "qlboTimesheet.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "qlboVendor.h"
#include "qlboWorkHours.h"

#include <QFile>

static void LoadModelResource()
{
    Q_INIT_RESOURCE(QuillaryModel);
    TPersistentModel::Live()->LoadFromFile(QStringLiteral(":/model/QuillaryModel.xml"));
    TPersistentModel::Live()->LoadFromFile(QStringLiteral(":/model/QuillaryModelPeople.xml"));
}

namespace {
bool gInitialized = false;
}

void QuillaryModelInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    PersistenceInitialize();
    LoadModelResource();

    TPersistentModel::RegisterFactory(QStringLiteral("TQLboObject"), MakeObjectFactory<TQLboObject>());
    TQLboObject::SetModelRegistered(true);
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboListMember"), MakeObjectFactory<TQLboListMember>());
    kvboModelVersionRegister();
    qlboControlDataRegister();
    qlboSalesTaxRegister();
    qlboTermsRegister();
    qlboDiscountRegister();
    qlboQuantityDiscountRegister();
    qlboUpchargeRegister();
    qlboJobStatusFlagRegister();
    qlboCoverLetterRegister();
    qlboCustomMessageRegister();
    qlboFinDocCustomMessageRegister();
    qlboCustomRegister();
    qlboFileAttachmentRegister();
    qlboNoteRegister();
    qlboProofImageRegister();
    qlboTimesheetRegister();
    qlboUserPermissionsRegister();
    qlboUserRegister();
    qlboContactRegister();
    qlboCompanyRegister();
    qlboCustomerRegister();
    qlboVendorRegister();
    qlboShopInfoRegister();
    qlboCommissionRegister();
    qlboSalespersonRegister();
    qlboWorkHoursRegister();

    kvgListRegistry = new TkvListRegistry;
}

void QuillaryModelFinalize()
{
    if (!gInitialized)
        return;
    delete kvgListRegistry;
    kvgListRegistry = nullptr;
    kvCoreModelFinalize();
    TQLboObject::SetModelRegistered(false);
    gInitialized = false;
}
