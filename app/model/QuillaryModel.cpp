#include "QuillaryModel.h"

#include "PersistenceError.h"
#include "PersistentModel.h"
#include "kvCoreModel.h"
#include "kvLists.h"
#include "kvboModelVersion.h"
#include "qlboCommission.h"
#include "qlboCompany.h"
#include "qlboCompanyLogo.h"
#include "qlboContact.h"
#include "qlboControlData.h"
#include "qlboCoverLetter.h"
#include "qlboCustom.h"
#include "qlboCustomMessage.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboDiscount.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboFileAttachment.h"
#include "qlboFinDoc.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboHRW.h"
#include "qlboHardNumbers.h"
#include "qlboHardNumbers2.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborItem.h"
#include "qlboLaborRate.h"
#include "qlboLineItem.h"
#include "qlboLiquidItem.h"
#include "qlboListMember.h"
#include "qlboMachine.h"
#include "qlboMarkup.h"
#include "qlboMeasure.h"
#include "qlboNote.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboPluginDataStore.h"
#include "qlboPluginDefaults.h"
#include "qlboProductionSpeed.h"
#include "qlboProofImage.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTemplateItem.h"
#include "qlboTerms.h"
#include "qlboThreeDimensionalItem.h"
#include "qlboTimesheet.h"
#include "qlboTransaction.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboUpcharge.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "qlboUserSession.h"
#include "qlboVendor.h"
#include "qlboWorkHours.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The program's model resources, read as one model: a class of one may
// refer to a class of another, in either direction.
static const char* const kModelResources[] = {
    ":/model/QuillaryModel.xml",
    ":/model/QuillaryModelItems.xml",
    ":/model/QuillaryModelPeople.xml",
    ":/model/QuillaryModelDocuments.xml",
};

// The classes of every resource under one Model element.
static QByteArray JoinedModelResources()
{
    QByteArray joined;
    QXmlStreamWriter out(&joined);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("Model"));
    for (const char* name : kModelResources) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            throw EPersistenceError(QStringLiteral("The model resource %1 cannot be read").arg(file.fileName()));
        QXmlStreamReader in(&file);
        int depth = 0;
        while (!in.atEnd()) {
            in.readNext();
            if (in.isStartElement())
                ++depth;
            // Everything inside the resource's Model element, but not the
            // element itself.
            if (depth > 1 || (depth == 1 && !in.isStartElement() && !in.isEndElement()))
                out.writeCurrentToken(in);
            if (in.isEndElement())
                --depth;
        }
        if (in.hasError())
            throw EPersistenceError(QStringLiteral("The model resource %1 is not well-formed: %2")
                                        .arg(file.fileName(), in.errorString()));
    }
    out.writeEndElement();
    out.writeEndDocument();
    return joined;
}

static void LoadModelResource()
{
    Q_INIT_RESOURCE(QuillaryModel);
    TPersistentModel::Live()->LoadFromXML(JoinedModelResources());
}

namespace {

void StartQuillaryModel()
{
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
    qlboMeasureRegister();
    qlboHRWRegister();
    qlboMarkupRegister();
    qlboLiquidItemRegister();
    qlboPartItemRegister();
    qlboGarmentImageAreaRegister();
    qlboGarmentRegister();
    qlboOneDimensionalItemRegister();
    qlboTwoDimensionalItemRegister();
    qlboThreeDimensionalItemRegister();
    qlboLaborRateRegister();
    qlboLaborItemRegister();
    qlboMachineRegister();
    qlboProductionSpeedRegister();
    qlboFileAttachmentRegister();
    qlboNoteRegister();
    qlboProofImageRegister();
    qlboTimesheetRegister();
    qlboUserPermissionsRegister();
    qlboUserRegister();
    qlboUserSessionRegister();
    qlboContactRegister();
    qlboCompanyRegister();
    qlboCustomerRegister();
    qlboVendorRegister();
    qlboShopInfoRegister();
    qlboCommissionRegister();
    qlboSalespersonRegister();
    qlboWorkHoursRegister();
    qlboCompanyLogoRegister();
    qlboSystemSettingsRegister();
    qlboHardNumbersRegister();
    qlboHardNumbers2Register();
    qlboLineItemRegister();
    qlboDiscountLineItemRegister();
    qlboFinDocRegister();
    qlboEstimateRegister();
    qlboTransactionRegister();
    qlboDepositRegister();
    qlboJobRegister();
    qlboPurchaseOrderLineItemRegister();
    qlboPurchaseOrderRegister();
    qlboPluginDataStoreRegister();
    qlboTemplateItemRegister();
    qlboPluginDefaultsRegister();

    kvgListRegistry = new TkvListRegistry;
}

void StopQuillaryModel()
{
    qlboSystemSettingsFinalize();
    delete kvgListRegistry;
    kvgListRegistry = nullptr;
    kvCoreModelFinalize();
    TQLboObject::SetModelRegistered(false);
}

constinit TkvLibraryStart gQuillaryModelStart({QuillbaseLibrary}, &StartQuillaryModel, &StopQuillaryModel);

} // namespace

void QuillaryModelInitialize()
{
    gQuillaryModelStart.Initialize();
}

void QuillaryModelFinalize()
{
    gQuillaryModelStart.Finalize();
}
