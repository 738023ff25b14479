// The editors of business objects, filled from the sample database: the
// customer and vendor with each of their pages, the materials, the other
// list members, and the dialogs the editors open.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "NewObject.h"
#include "kvLists.h"
#include "kvuiEditCoverLetterForm.h"
#include "kvuiEditCustomMessageForm.h"
#include "kvuiEditCustomerForm.h"
#include "kvuiEditDiscountForm.h"
#include "kvuiEditFileAttachmentForm.h"
#include "kvuiEditGarmentForm.h"
#include "kvuiEditLaborItemForm.h"
#include "kvuiEditLaborRateForm.h"
#include "kvuiEditLiquidForm.h"
#include "kvuiEditMachineForm.h"
#include "kvuiEditNoteForm.h"
#include "kvuiEditOneDimensionalItemForm.h"
#include "kvuiEditPartItemForm.h"
#include "kvuiEditQuantityDiscountForm.h"
#include "kvuiEditSalesTaxForm.h"
#include "kvuiEditSalespersonForm.h"
#include "kvuiEditSystemSettingsForm.h"
#include "kvuiEditTermsForm.h"
#include "kvuiEditThreeDimItemForm.h"
#include "kvuiEditTwoDimItemForm.h"
#include "kvuiEditUpcharge.h"
#include "kvuiEditUserForm.h"
#include "kvuiEditVendorForm.h"
#include "kvuiListObjectNotInListDialog.h"
#include "louiEditJobStatusFlag.h"
#include "louiEditTimesheetIntervalForm.h"
#include "qlboCoverLetter.h"
#include "qlboCustomMessage.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboFileAttachment.h"
#include "qlboGarment.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborItem.h"
#include "qlboLaborRate.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboMeasure.h"
#include "qlboNote.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboTimesheet.h"
#include "qlboThreeDimensionalItem.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboUpcharge.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "qlboVendor.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimer>

namespace {

// aClass names the class to create and T is the type it is handled as, so the two must agree. The
// name and the list ID are set just for list members: the check is made at compile time, so the
// template also works for classes without those setters, and there both arguments are ignored. The
// object is not stored; callers do that where a record is needed.
template <class T>
TObjectRef<T> Make(const char* aClass, const QString& aName = QString(), const QString& aList = QString())
{
    auto made = NewObject<T>(aClass);
    if constexpr (std::is_base_of_v<TQLboListMember, T>) {
        if (!aName.isEmpty())
            made->SetUniqueListName(aName);
        // With no list given, the list ID stays as NewObject left it. The materials pass one,
        // because their lists are registered by name in Editors.
        if (!aList.isEmpty())
            made->SetListID(aList);
    }
    return made;
}

// Registers a list under the name that Make later sets as the list ID, so the spelling has to
// match in both places. The singular and plural are the wordings for its members.
void List(const char* aName, const char* aSingular, const char* aPlural, TkvListType aType)
{
    kvgListRegistry->RegisterList(QString::fromLatin1(aName), QString::fromLatin1(aSingular),
                                  QString::fromLatin1(aPlural), aType, QString(), {});
}

// State and country are the same for each sample company, so callers give just street, city and
// ZIP code. The copy to the shipping address comes last, since it can take over only what the
// billing address already holds.
void Address(TQLboCompany* aCompany, const char* aStreet, const char* aCity, const char* aZip)
{
    aCompany->SetBAddress1(QString::fromLatin1(aStreet));
    aCompany->SetBCity(QString::fromLatin1(aCity));
    aCompany->SetBState(QStringLiteral("OH"));
    aCompany->SetBZip(QString::fromLatin1(aZip));
    aCompany->SetBCountry(QStringLiteral("USA"));
    aCompany->CopyBillingAddressToShippingAddress();
}

// An editor shown on an object as it opens for the user.
template <class TForm>
void Show(TForm& aForm, TQLboObject* aObject)
{
    aForm.SeteObject(aObject);
    aForm.show();
    QCoreApplication::processEvents();
    // expandedTo takes the larger value in each direction, so the form grows to its hints but
    // never shrinks: 400 x 500 with a hint of 600 x 300 becomes 600 x 500. The events are handled
    // first, so that the hints reflect the filled form.
    aForm.resize(aForm.size().expandedTo(aForm.minimumSizeHint()).expandedTo(aForm.sizeHint()));
}

} // namespace

// Builds the records in order of dependence: lists, then people and vendor, then the customer that
// refers to them, and after a refresh the editors. Each editor lives in a block of its own and is
// destroyed before the next opens. Objects declared outside the blocks, such as mia, dana, vendor
// and rate, are shared by several of them, so a change to one can alter more than one picture.
void TGalleryWindows::Editors()
{
    // These come first, because the materials below are put into the lists by name. Each type
    // matches the class of item made for that list.
    List("Hardware", "Hardware Part", "Hardware Parts", ltPartItem);
    List("Trims", "Trim", "Trims", ltOneDimensionalItem);
    List("Substrates_AcctLink", "Substrate", "Substrates", ltTwoDimensionalItem);
    List("Letters", "Dimensional Letter", "Dimensional Letters", ltThreeDimensionalItem);
    List("Garments", "Garment", "Garments", ltGarment);
    List("Paints", "Paint", "Paints", ltLiquidItem);
    List("LaborItems", "Labor Item", "Labor Items", ltLaborItem);
    List("Machines", "Machine", "Machines", ltMachine);

    // Mia is stored early because the customer's notes and the timesheet interval name her as
    // their user.
    auto mia = Make<TQLboUser>("TQLboUser", QStringLiteral("Mia"));
    mia->SetPassword(QStringLiteral("sample"));
    mia->Permission()->SetPermissionLevel(plManager);
    mia->SetDescription(QStringLiteral("Front counter and proofs."));
    mia->Store();
    auto dana = Make<TQLboSalesperson>("TQLboSalesperson", QStringLiteral("Dana Whitfield"));
    // Values set by name are not checked by the compiler, so a misspelt attribute shows up only at
    // run time.
    dana->SetValue(QStringLiteral("FirstName"), QStringLiteral("Dana"));
    dana->Store();

    auto vendor = Make<TQLboVendor>("TQLboVendor", QStringLiteral("Sign Supply Co"));
    vendor->SetCompanyName(QStringLiteral("Sign Supply Company"));
    vendor->SetValue(QStringLiteral("AccountNumber"), QStringLiteral("C-1044"));
    vendor->SetValue(QStringLiteral("Phone1"), QStringLiteral("(614) 555-0142"));
    vendor->SetValue(QStringLiteral("ContactName"), QStringLiteral("Ray Lindqvist"));
    Address(vendor.Get(), "410 Industrial Pkwy", "Columbus", "43215");
    vendor->Store();

    auto customer = Make<TQLboCustomer>("TQLboCustomer", QStringLiteral("Riverton Dental"));
    customer->SetCompanyName(QStringLiteral("Riverton Dental Group"));
    customer->SetValue(QStringLiteral("FirstName"), QStringLiteral("Alicia"));
    customer->SetValue(QStringLiteral("LastName"), QStringLiteral("Moreno"));
    customer->SetValue(QStringLiteral("Salutation"), QStringLiteral("Dr."));
    customer->SetValue(QStringLiteral("ContactName"), QStringLiteral("Alicia Moreno"));
    customer->SetValue(QStringLiteral("Email"), QStringLiteral("office@rivertondental.example"));
    customer->SetValue(QStringLiteral("Phone1"), QStringLiteral("(614) 555-0187"));
    customer->SetWebsite(QStringLiteral("rivertondental.example"));
    Address(customer.Get(), "12 Main Street", "Riverton", "43001");
    // The list returns a general list member, hence the cast. It gives null if the name is not
    // found or belongs to another class. The reference is a temporary that lasts to the end of the
    // statement, long enough for the setter to be called with its pointer.
    customer->SetDefaultEstimateTerms(
        dynamic_cast<TQLboTerms*>(fSample.List(QStringLiteral("Terms"))->RetrieveListMemberByName(QStringLiteral("50% Deposit")).Get()));
    customer->SetDefaultInvoiceTerms(
        dynamic_cast<TQLboTerms*>(fSample.List(QStringLiteral("Terms"))->RetrieveListMemberByName(QStringLiteral("Net 30")).Get()));
    customer->SetDefaultSalesperson(dana.Get());
    // The order counts: the first text becomes note 0, which the note editor opens below.
    for (const char* text : {"Wants the lobby sign matched to the new logo colours.", "Prefers proofs by e-mail."}) {
        auto note = Make<TQLboNote>("TQLboNote");
        note->SetNote(QString::fromLatin1(text));
        note->SetUser(mia.Get());
        customer->AddNote(note.Get());
    }
    auto logo = Make<TQLboFileAttachment>("TQLboFileAttachment");
    logo->SetFileName(QStringLiteral("riverton-logo.pdf"));
    // The content is filler, 48213 bytes of the same letter, and not a real PDF. The size is a
    // separate value, so it has to be given the same number for name, content and size to fit
    // together.
    logo->SetAttachment(QByteArray(48213, 'x'));
    logo->SetFileSize(48213);
    logo->SetDescription(QStringLiteral("Logo from the customer"));
    customer->AddFileAttachment(logo.Get());
    // Stored after the notes and the attachment are added, so that they are part of the customer
    // when it is saved.
    customer->Store();
    // Rereads the lists so that they hold the people, the vendor and the customer stored above
    // before an editor opens.
    kvgListRegistry->RefreshAllLists(true);

    {
        TEditCustomerForm editor;
        Show(editor, customer.Get());
        // The names stand in the order of the editor's pages, since the index picks both the page
        // and the picture's name. A page added or moved in the form calls for the same change here
        // and in the loop's count.
        const char* pages[] = {"customer-editor", "customer-editor-notes", "customer-editor-attachments",
                               "customer-editor-additional-settings"};
        for (int page = 0; page < 4; ++page) {
            editor.PageControl()->setCurrentIndex(page);
            Save(QString::fromLatin1(pages[page]), &editor);
        }
    }
    {
        TEditVendorForm editor;
        Show(editor, vendor.Get());
        Save(QStringLiteral("vendor-editor"), &editor);
    }
    {
        TEditNoteForm editor;
        Show(editor, customer->GetNotes(0));
        Save(QStringLiteral("note-editor"), &editor);
    }
    {
        TEditFileAttachmentForm editor;
        Show(editor, customer->GetFileAttachments(0));
        Save(QStringLiteral("file-attachment-editor"), &editor);
    }

    // Materials.
    auto part = Make<TQLboPartItem>("TQLboPartItem", QStringLiteral("Standoff, brushed aluminium 3/4\""), QStringLiteral("Hardware"));
    part->SetValue(QStringLiteral("PartNumber"), QStringLiteral("SO-075-BA"));
    part->SetCost(Currency::FromUnits(4));
    part->Markup()->SetPercentage(75);
    // The vendor is set as an object through the attribute, not as text, so the part refers to the
    // record stored above.
    part->Attribute(QStringLiteral("Vendor"))->SetValueObject(vendor.Get());
    // Of the materials, the part alone is stored. The others stay in memory, and their editors
    // show them straight from there.
    part->Store();
    auto trim = Make<TQLboOneDimensionalItem>("TQLboOneDimensionalItem", QStringLiteral("Trim cap, black 1\""), QStringLiteral("Trims"));
    trim->Length()->SetMeasurement(150, euFeet);
    trim->SetCost(Currency::FromUnits(38));
    auto board = Make<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem", QStringLiteral("Aluminium composite 3mm"), QStringLiteral("Substrates_AcctLink"));
    // Each measurement carries its own unit, so 48 by 96 inches is a sheet of 4 by 8 feet, while
    // the trim above is given in feet.
    board->Height()->SetMeasurement(48, euInches);
    board->GetWidth()->SetMeasurement(96, euInches);
    board->SetCost(Currency::FromUnits(62));
    auto letters = Make<TQLboThreeDimensionalItem>("TQLboThreeDimensionalItem", QStringLiteral("PVC block 1\""), QStringLiteral("Letters"));
    letters->SetCost(Currency::FromUnits(120));
    auto shirt = Make<TQLboGarment>("TQLboGarment", QStringLiteral("Cotton tee, navy"), QStringLiteral("Garments"));
    shirt->SetValue(QStringLiteral("Size"), QStringLiteral("XL"));
    auto paint = Make<TQLboLiquidItem>("TQLboLiquidItem", QStringLiteral("Lettering enamel, white"), QStringLiteral("Paints"));
    // One quart, with a coverage of 100 square feet: volume and coverage are separate measures
    // with units of different kinds.
    paint->GetVolume()->SetMeasurement(1, euQuarts);
    paint->Coverage()->SetMeasurement(100, euSqFeet);
    paint->SetCost(Currency::FromUnits(24));
    {
        TEditPartItemForm editor;
        Show(editor, part.Get());
        Save(QStringLiteral("part-item-editor"), &editor);
    }
    {
        TEditOneDimensionalItemForm editor;
        Show(editor, trim.Get());
        Save(QStringLiteral("one-dimensional-item-editor"), &editor);
    }
    {
        TEditTwoDimItemForm editor;
        Show(editor, board.Get());
        Save(QStringLiteral("two-dimensional-item-editor"), &editor);
    }
    {
        TEditThreeDimItemForm editor;
        Show(editor, letters.Get());
        Save(QStringLiteral("three-dimensional-item-editor"), &editor);
    }
    {
        TEditGarmentForm editor;
        Show(editor, shirt.Get());
        // The preset is applied once the editor has its object, so the picture shows the garment
        // with the preset's values in place.
        editor.ApplyPreset(QStringLiteral("Pocket T-Shirt"));
        Save(QStringLiteral("garment-editor"), &editor);
    }
    {
        TEditLiquidForm editor;
        Show(editor, paint.Get());
        Save(QStringLiteral("liquid-editor"), &editor);
    }

    // The other list members.
    {
        TEditSalespersonForm editor;
        Show(editor, dana.Get());
        Save(QStringLiteral("salesperson-editor"), &editor);
    }
    {
        // This group comes from the sample database and is not made here. The reference is
        // declared before the editor, so it outlives the form that shows it. The terms and the
        // discount below are handled the same way.
        auto group = fSample.List(QStringLiteral("SalesTaxes"))->RetrieveListMemberByName(QStringLiteral("State + County"));
        TEditSalesTaxForm editor;
        Show(editor, group.Get());
        Save(QStringLiteral("sales-tax-group-editor"), &editor);
    }
    {
        auto terms = fSample.List(QStringLiteral("Terms"))->RetrieveListMemberByName(QStringLiteral("Net 30"));
        TEditTermsForm editor;
        Show(editor, terms.Get());
        Save(QStringLiteral("terms-editor"), &editor);
    }
    {
        TEditUserForm editor;
        Show(editor, mia.Get());
        Save(QStringLiteral("user-editor"), &editor);
    }
    // Declared outside the block because the labor item further down refers to the same rate. It
    // is still unsaved when its own editor opens.
    auto rate = Make<TQLboLaborRate>("TQLboLaborRate", QStringLiteral("Installation"));
    rate->SetBaseRate(Currency::FromUnits(85));
    {
        TEditLaborRateForm editor;
        Show(editor, rate.Get());
        Save(QStringLiteral("labor-rate-editor"), &editor);
    }
    {
        auto discount = fSample.List(QStringLiteral("Discounts"))->RetrieveListMemberByName(QStringLiteral("Non-profit"));
        TEditDiscountForm editor;
        Show(editor, discount.Get());
        Save(QStringLiteral("discount-editor"), &editor);
    }
    {
        auto quantity = Make<TQLboQuantityDiscount>("TQLboQuantityDiscount", QStringLiteral("Yard signs"));
        quantity->SetValue(QStringLiteral("DiscountPerNumPieces"), 2.5);
        quantity->SetValue(QStringLiteral("NumPieces"), 10);
        quantity->SetValue(QStringLiteral("MaxDiscount"), 20.0);
        TEditQuantityDiscountForm editor;
        Show(editor, quantity.Get());
        Save(QStringLiteral("quantity-discount-editor"), &editor);
    }
    {
        auto upcharge = Make<TQLboUpcharge>("TQLboUpcharge", QStringLiteral("Rush order"));
        // The type decides how the number is read, here 45 dollars and not 45 percent. SetValue
        // with one argument sets the upcharge's amount, unlike the calls elsewhere that take an
        // attribute's name first.
        upcharge->SetUpchargeType(utDollarAmount);
        upcharge->SetValue(45);
        TEditUpchargeForm editor;
        Show(editor, upcharge.Get());
        Save(QStringLiteral("upcharge-editor"), &editor);
    }
    {
        auto message = Make<TQLboCustomMessage>("TQLboCustomMessage", QStringLiteral("Permit note"));
        message->SetDescription(QStringLiteral("Prices do not include city sign permits."));
        TEditCustomMessageForm editor;
        Show(editor, message.Get());
        Save(QStringLiteral("custom-message-editor"), &editor);
    }
    {
        auto install = Make<TQLboLaborItem>("TQLboLaborItem", QStringLiteral("Install channel letters"));
        install->SetBaseRateInterval(briMinute);
        install->SetMinutes(90);
        // With the custom rate off, the item relies on the labor rate it refers to, so that
        // reference has to be set.
        install->SetUseCustomRate(false);
        // The rate is stored before the labor item refers to it, so the reference points to a
        // saved record.
        rate->Store();
        install->SetReferencedLaborRate(rate.Get());
        TEditLaborItemForm editor;
        Show(editor, install.Get());
        Save(QStringLiteral("labor-item-editor"), &editor);
    }
    {
        auto letter = Make<TQLboCoverLetter>("TQLboCoverLetter", QStringLiteral("Thank you for your order"));
        letter->SetCoverLetterText(QStringLiteral(
            "<p>Dear customer,</p><p>thank you for choosing us for your signs. The estimate below covers "
            "<b>design, production and installation</b>.</p><ul><li>Proofs within two days</li>"
            "<li>Installation on site</li></ul><p>Kind regards</p>"));
        TEditCoverLetterForm editor;
        Show(editor, letter.Get());
        Save(QStringLiteral("cover-letter-editor"), &editor);
    }
    {
        auto interval = Make<TQLboTimesheetInterval>("TQLboTimesheetInterval");
        // A fixed date keeps this picture the same on each run. 5520 seconds are 92 minutes, so
        // the interval runs from 9:15 to 10:47.
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 15));
        interval->SetStartDateTime(start);
        interval->SetEndDateTime(start.addSecs(5520));
        interval->SetUser(mia.Get());
        interval->SetDescription(QStringLiteral("Weeding and masking the storefront letters"));
        TEditTimesheetIntervalForm editor;
        Show(editor, interval.Get());
        Save(QStringLiteral("timesheet-interval-editor"), &editor);
    }
    {
        auto machine = Make<TQLboMachine>("TQLboMachine", QStringLiteral("Flatbed printer"), QStringLiteral("Machines"));
        TEditMachineForm editor;
        Show(editor, machine.Get());
        Save(QStringLiteral("machine-editor"), &editor);
    }
    {
        auto flag = Make<TQLboJobStatusFlag>("TQLboJobStatusFlag", QStringLiteral("Waiting for proof approval"));
        TEditJobStatusFlagForm editor;
        Show(editor, flag.Get());
        Save(QStringLiteral("job-status-flag-editor"), &editor);
    }
    {
        TListObjectNotInListDialog dialog;
        // Set before GoModal, which holds this method until the dialog is closed. The timer fires
        // inside it, takes the picture and ends the dialog as cancelled; set afterwards, it would
        // come too late.
        QTimer::singleShot(0, &dialog, [&] { Save(QStringLiteral("item-not-in-list"), &dialog); dialog.done(mrCancel); });
        dialog.GoModal(QStringLiteral("Acme Signs"), QStringLiteral("Customers"), false);
    }
}

// Pictures each page of the settings editor on the SystemSettings object of the running program,
// not on a sample made here. That object is there only after a login. Without one the method notes
// a problem and returns, so no picture is taken.
void TGalleryWindows::SystemSettingsEditor()
{
    if (!SystemSettings) {
        fProblems << QStringLiteral("system-settings: nobody is logged in");
        return;
    }
    TEditSystemSettingsForm editor;
    Show(editor, SystemSettings);
    // Names in the order of the navigation bar's links: the index presses the link and picks the
    // name, so the array, the loop's count and the form must agree.
    const char* pages[] = {"system-settings-company", "system-settings-general", "system-settings-logo",
                           "system-settings-job-management", "system-settings-advanced"};
    for (int page = 0; page < 5; ++page) {
        editor.NavBarLinkPress(page);
        Save(QString::fromLatin1(pages[page]), &editor);
    }
    // Leaves by the form's own Cancel, because the object being edited is shared with the rest of
    // the program.
    editor.CancelButtonClick();
}
