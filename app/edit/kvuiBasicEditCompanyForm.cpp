/*
 * Builds a tabbed editor for a company record and keeps its parts in step while the user works.
 * The constructor makes the controls and binds them by property path through Exposer(), so no
 * method here copies field values one by one. InitializeDefaults then gives the loaded object to
 * the notes and attachments frames, and their change signals lead back to the counts in the tab
 * captions. The fields above the tabs also report their key and focus events here, which fill or
 * focus the company name. Actions that work on the object itself, such as copying the address,
 * must apply pending edits first.
 */
#include "kvuiBasicEditCompanyForm.h"

#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "loFileAttachmentsFrame.h"
#include "loNotesFrame.h"
#include "qlboCompany.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TBasicEditCompanyForm::TBasicEditCompanyForm(const QString& aClassName, QWidget* aParent)
    : TBasicEditListObjectForm(aParent)
{
    Exposer()->SetSubjectClass(aClassName);
    // The base page is replaced by this editor's own pages.
    BasePageControl()->hide();
    // The base page is hidden but its controls still exist, so they are unbound to keep them out
    // of the binding. Name and category are bound again below to the new fields; the description
    // gets no new control in this constructor.
    for (QWidget* base : {static_cast<QWidget*>(NameEdit()), static_cast<QWidget*>(CategoryEdit()),
                          static_cast<QWidget*>(DescriptionMemo())})
        Exposer()->Unbind(base);

    fTop = new QFormLayout;
    edName = new QLineEdit(MainPanel());
    edName->setObjectName(QStringLiteral("edName"));
    edCategory = new QLineEdit(MainPanel());
    edCategory->setObjectName(QStringLiteral("edCategoryTop"));
    fTop->addRow(tr("&Name:"), edName);
    fTop->addRow(tr("Ca&tegory:"), edCategory);
    Exposer()->Bind(edName, QStringLiteral("UniqueListName"));
    Exposer()->Bind(edCategory, QStringLiteral("Category"));
    // From here on eventFilter is called for these fields, while fPageControl and edCompany are
    // still unset. It may therefore touch those members on key releases alone, not on the layout
    // and parent events that arrive during construction.
    AddTopField(edName);
    AddTopField(edCategory);
    ContentLayout()->insertLayout(0, fTop);

    fPageControl = new QTabWidget(MainPanel());
    fPageControl->setObjectName(QStringLiteral("PageControl"));
    kvFitTabsToCaptions(fPageControl);
    // Index 1 puts the tabs directly under the top fields inserted at 0, and the stretch of 1
    // gives them the spare height.
    ContentLayout()->insertWidget(1, fPageControl, 1);

    // Contact and address.
    fContactPage = new QWidget;
    fContactPage->setObjectName(QStringLiteral("tsContact"));
    auto* contact = new QGroupBox(tr(" Contact Information "), fContactPage);
    auto* contactForm = new QFormLayout(contact);
    // This edit is kept in a member because the name fill and the focus rules need it; the other
    // lines are reached through their bindings.
    edCompany = AddressLine(contactForm, tr("Company"), QStringLiteral("CompanyName"), "edCompany");
    AddressLine(contactForm, tr("First"), QStringLiteral("FirstName"), "edFirstName");
    AddressLine(contactForm, tr("Last"), QStringLiteral("LastName"), "edLastName");
    auto* salutation = new QComboBox(contact);
    salutation->setObjectName(QStringLiteral("cbSalutation"));
    salutation->setEditable(true);
    salutation->addItems({tr("Mr."), tr("Ms."), tr("Mrs."), tr("Dr.")});
    contactForm->addRow(tr("Mr./Ms./etc."), salutation);
    Exposer()->Bind(salutation, QStringLiteral("Salutation"));
    AddressLine(contactForm, tr("Contact"), QStringLiteral("ContactName"), "edContactName");
    kvFitEmailField(AddressLine(contactForm, tr("Email address"), QStringLiteral("Email"), "edEmail"));
    AddressLine(contactForm, tr("Website"), QStringLiteral("Website"), "edWebsite");
    auto* phones = new QGroupBox(tr(" Phone Numbers "), fContactPage);
    auto* phoneForm = new QFormLayout(phones);
    AddressLine(phoneForm, tr("Phone"), QStringLiteral("Phone1"), "edPhone1");
    AddressLine(phoneForm, tr("Alternate / Mobile"), QStringLiteral("Phone2"), "edPhone2");
    AddressLine(phoneForm, tr("Fax"), QStringLiteral("Fax"), "edFax");
    btnCopyAddress = new QPushButton(tr("Copy\nAddress"), fContactPage);
    btnCopyAddress->setObjectName(QStringLiteral("btnCopyAddress"));
    btnCopyAddress->setAccessibleName(tr("Copy the billing address to the shipping address"));
    connect(btnCopyAddress, &QPushButton::clicked, this, kvGuarded([this] { CopyAddressClick(); }));
    auto* grid = new QGridLayout(fContactPage);
    grid->addWidget(contact, 0, 0);
    grid->addWidget(phones, 1, 0);
    grid->addWidget(AddressGroup(tr(" Billing Address "), QStringLiteral("B")), 0, 1);
    grid->addWidget(btnCopyAddress, 0, 2, Qt::AlignCenter);
    grid->addWidget(AddressGroup(tr(" Shipping Address "), QStringLiteral("S")), 1, 1);
    // Row 2 holds nothing and takes the spare height, so the groups in rows 0 and 1 stay together
    // at the top.
    grid->setRowStretch(2, 1);
    // A tab caption reads a single & as a shortcut mark, so && is needed to show one.
    fPageControl->addTab(fContactPage, tr("Contact && Address Info"));

    // Notes.
    fNotesPage = new QWidget;
    fNotesPage->setObjectName(QStringLiteral("tsNotes"));
    fNotesFrame = new TContactNotesFrame(fNotesPage);
    auto* notes = new QVBoxLayout(fNotesPage);
    notes->addWidget(fNotesFrame, 1);
    fPageControl->addTab(fNotesPage, tr("Notes"));

    // File attachments.
    fAttachmentsPage = new QWidget;
    fAttachmentsPage->setObjectName(QStringLiteral("tsFileAttachments"));
    fAttachmentsFrame = new TFileAttachmentsFrame(fAttachmentsPage);
    auto* files = new QVBoxLayout(fAttachmentsPage);
    files->addWidget(fAttachmentsFrame);
    fPageControl->addTab(fAttachmentsPage, tr("File Attachments"));

    connect(fNotesFrame, &TContactNotesFrame::NotesChanged, this, kvGuarded([this] { UpdatePageCaptions(); }));
    connect(fAttachmentsFrame, &TFileAttachmentsFrame::AttachmentsChanged, this,
            kvGuarded([this] { UpdatePageCaptions(); }));
    // Connected after the tabs are added, because the first addTab already makes page 0 current;
    // InitializeDefaults sets the help for that page itself. A page with context 0 leaves the
    // previous one standing: going from Notes to File Attachments keeps the notes help unless a
    // descendant overrides PageHelpContext.
    connect(fPageControl, &QTabWidget::currentChanged, this, kvGuarded([this](int aPage) {
                if (const qint32 help = PageHelpContext(aPage))
                    SetHelpContext(help);
            }));
}

// The layout must already sit on a widget, since that widget becomes the parent of the edit. The
// edit is returned so that the caller can fit or name it further.
QLineEdit* TBasicEditCompanyForm::AddressLine(QFormLayout* aForm, const QString& aCaption, const QString& aPath,
                                              const char* aName)
{
    auto* edit = new QLineEdit(aForm->parentWidget());
    edit->setObjectName(QString::fromLatin1(aName));
    aForm->addRow(aCaption, edit);
    Exposer()->Bind(edit, aPath);
    return edit;
}

// The prefix picks both the object names and the property paths: "B" gives edBCity bound to BCity,
// "S" gives edSCity bound to SCity. The two groups thus stay alike, and a field added here appears
// in both.
QGroupBox* TBasicEditCompanyForm::AddressGroup(const QString& aTitle, const QString& aPrefix)
{
    auto* group = new QGroupBox(aTitle, fContactPage);
    auto* form = new QFormLayout(group);
    const QByteArray p = aPrefix.toLatin1();
    // The joined name is a temporary that lives until the call returns; AddressLine copies it into
    // a QString, so the pointer is not kept.
    QLineEdit* first = AddressLine(form, tr("Address"), aPrefix + QStringLiteral("Address1"), ("ed" + p + "Address1").constData());
    auto* second = new QLineEdit(group);
    second->setObjectName(aPrefix == QLatin1String("B") ? QStringLiteral("edBAddress2") : QStringLiteral("edSAddress2"));
    // This line has an empty caption in the form, so the accessible names are what tells the two
    // address lines apart.
    second->setAccessibleName(tr("Address line 2"));
    form->addRow(QString(), second);
    Exposer()->Bind(second, aPrefix + QStringLiteral("Address2"));
    first->setAccessibleName(tr("Address line 1"));
    kvFitAddressField(first);
    kvFitAddressField(second);
    AddressLine(form, tr("City"), aPrefix + QStringLiteral("City"), ("ed" + p + "City").constData());
    AddressLine(form, tr("State"), aPrefix + QStringLiteral("State"), ("ed" + p + "State").constData());
    AddressLine(form, tr("Zip / Postal Code"), aPrefix + QStringLiteral("Zip"), ("ed" + p + "Zip").constData());
    AddressLine(form, tr("Country"), aPrefix + QStringLiteral("Country"), ("ed" + p + "Country").constData());
    return group;
}

void TBasicEditCompanyForm::AddTopField(QLineEdit* aField)
{
    aField->installEventFilter(this);
    // editingFinished comes on Enter as well as on loss of focus, and also when nothing was
    // changed, so the slot has to decide for itself whether there is anything to fill.
    connect(aField, &QLineEdit::editingFinished, this, kvGuarded([this] { FillEmptyCompanyName(); }));
}

// Whichever top field is left, the text comes from edName. With the name "Smith" and no company
// name, the company becomes "Smith"; renaming to "Smythe" later leaves it, as it is no longer
// empty.
void TBasicEditCompanyForm::FillEmptyCompanyName()
{
    auto* company = dynamic_cast<TQLboCompany*>(eObject());
    if (!company || !edCompany->text().isEmpty() || edName->text().isEmpty())
        return;
    // The typed name goes to the company name as if it had been typed there.
    edCompany->setText(edName->text());
    // setText emits textChanged but not textEdited, so without this line whatever listens for user
    // edits would miss the new value.
    emit edCompany->textEdited(edCompany->text());
}

bool TBasicEditCompanyForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        // With Shift held the user is walking backwards, so the jump is left out. The event is not
        // swallowed in either case: it still goes on to the base class.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            // The page has to be current first, as an edit on a hidden page cannot take the focus
            // at once.
            fPageControl->setCurrentWidget(fContactPage);
            edCompany->setFocus(Qt::TabFocusReason);
        }
    }
    return TBasicEditListObjectForm::eventFilter(aWatched, aEvent);
}

void TBasicEditCompanyForm::CopyAddressClick()
{
    auto* company = dynamic_cast<TQLboCompany*>(eObject());
    if (!company)
        return;
    // What was typed into the billing address counts.
    if (!ApplyEdits())
        return;
    // The copy is made inside the object, not between the edits. When ApplyEdits refuses, this
    // line is not reached and the shipping address stays as it was.
    company->CopyBillingAddressToShippingAddress();
}

void TBasicEditCompanyForm::UpdatePageCaptions()
{
    const int notes = fNotesFrame->NoteCount();
    const int files = fAttachmentsFrame->AttachmentCount();
    // The tabs are found by their page and not by a fixed number, so pages inserted by a
    // descendant do not shift the captions.
    fPageControl->setTabText(fPageControl->indexOf(fNotesPage),
                             notes > 0 ? tr("Notes (%1)").arg(notes) : tr("Notes"));
    fPageControl->setTabText(fPageControl->indexOf(fAttachmentsPage),
                             files > 0 ? tr("File Attachments (%1)").arg(files) : tr("File Attachments"));
}

// The values are just stored; they take effect at the next page change or InitializeDefaults, not
// on the page already showing.
void TBasicEditCompanyForm::SetPageHelp(qint32 aContact, qint32 aNotes)
{
    fContactHelp = aContact;
    fNotesHelp = aNotes;
}

// Returns 0 for a page without a help context of its own, which the callers take as "leave the
// context alone".
qint32 TBasicEditCompanyForm::PageHelpContext(int aPage) const
{
    if (aPage == fPageControl->indexOf(fContactPage))
        return fContactHelp;
    if (aPage == fPageControl->indexOf(fNotesPage))
        return fNotesHelp;
    return 0;
}

void TBasicEditCompanyForm::InitializeDefaults()
{
    TBasicEditListObjectForm::InitializeDefaults();
    TQLboObject* company = eObject();
    // The frames get their owner before UpdatePageCaptions below asks them for their counts.
    fNotesFrame->SetOwner(company);
    fAttachmentsFrame->SetOwner(company);
    if (const auto* member = ListMember())
        fNotesFrame->Initialize(member->UniqueListName());
    fPageControl->setCurrentIndex(0);
    // setCurrentIndex emits nothing when page 0 was already current, so the help context is set
    // here as well.
    if (const qint32 help = PageHelpContext(0))
        SetHelpContext(help);
    UpdatePageCaptions();
}

void TBasicEditCompanyForm::AfterShow()
{
    TBasicEditListObjectForm::AfterShow();
    // Runs after the base class, so the focus ends on the company name wherever the base put it.
    edCompany->setFocus(Qt::OtherFocusReason);
}
