/*
 * Builds the salesperson editor: the list editor's description becomes the notes, and a name and
 * address group is added whose fields are bound straight to the record.
 */
#include "kvuiEditSalespersonForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiFitToText.h"
#include "kvuiObjectBinding.h"

#include <QGroupBox>
#include <QFormLayout>
#include <QLineEdit>

TEditSalespersonForm::TEditSalespersonForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboSalesperson"), aParent)
{
    SetPageCaption(tr("Salesperson Properties"));
    DescriptionLabel(tr("Notes:"));
    HideBaseRow(DescriptionHint());
    auto* group = new QGroupBox(tr(" Name && Address"), BaseInfoPage());
    auto* form = new QFormLayout(group);
    // One string serves as both object name and bound path: "Address2" gives an editor called
    // edAddress2 that is bound to Address2. The editor is returned so that the caller can fit its
    // width to the content.
    const auto line = [&](const QString& aCaption, const char* aPath) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(aPath));
        form->addRow(aCaption, edit);
        Exposer()->Bind(edit, QString::fromLatin1(aPath));
        return edit;
    };
    line(tr("First Name"), "FirstName");
    line(tr("Last Name"), "LastName");
    kvFitAddressField(line(tr("Address"), "Address1"));
    kvFitAddressField(line(QString(), "Address2"));
    line(tr("City"), "City");
    line(tr("State / Province"), "State");
    line(tr("Country"), "Country");
    line(tr("Zip / Postal Code"), "Zip");
    kvFitEmailField(line(tr("Email"), "Email"));
    // The second address row has an empty caption, so it needs a spoken name. The search relies on
    // the object name put together in the lambda above.
    findChild<QLineEdit*>(QStringLiteral("edAddress2"))->setAccessibleName(tr("Address line 2"));
    BaseInfoLayout()->insertRow(2, group);
}

void kvuiEditSalespersonFormRegister()
{
    kvRegisterEditForm<TEditSalespersonForm>(QStringLiteral("TQLboSalesperson"));
}
