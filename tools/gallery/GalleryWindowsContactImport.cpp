// The three pages of the contact import wizard, on a small file of the kind
// a shop exports from its address book.
#include "GalleryWindows.h"

#include "kvuiContactConduitWizard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

void TGalleryWindows::ContactImportWindows()
{
    // The folder and its file are deleted when this goes out of scope. It is declared before the
    // wizard, so it outlives it.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("contacts.csv"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The quoted company name holds a comma, which must not split it into two columns.
    file.write("Company,Contact,Phone,E-mail,Street,City,State,Zip\r\n"
               "Harbour Cafe,Dana Ortiz,555-0142,dana@harbourcafe.example,12 Wharf Rd,Port Jervis,NY,12771\r\n"
               "\"Miller & Sons, Builders\",Sam Miller,555-0177,sam@millerbuild.example,400 Quarry Ln,Milford,PA,18337\r\n"
               "Northside Dental,Dr. Priya Nair,555-0109,office@northsidedental.example,88 Elm St,Port Jervis,NY,12771\r\n"
               "Riverbend Realty,Chris Walsh,555-0190,chris@riverbend.example,5 Front St,Matamoras,PA,18336\r\n");
    // Closing writes out what is still buffered, before the wizard opens the file by name.
    file.close();

    auto wizard = std::make_unique<TContactConduitWizard>();
    wizard->LoadFile(fileName);
    wizard->SelectAll();
    Save(QStringLiteral("contact-import-select"), wizard.get());
    wizard->show();
    wizard->Next();
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand to make the wizard take note.
    const auto choose = [&wizard](const char* aRow, int aColumn) {
        auto* combo = wizard->findChild<QComboBox*>(QString::fromLatin1(aRow));
        combo->setCurrentIndex(aColumn);
        emit combo->activated(aColumn);
    };
    // Entries follow the header's columns counted from 1: Company is 1, Zip is 8.
    choose("cbCompanyCol", 1);
    choose("cbContactCol", 2);
    choose("cbPhone1Col", 3);
    choose("cbEmailCol", 4);
    choose("cbBAddr1Col", 5);
    choose("cbBCityCol", 6);
    choose("cbBStateCol", 7);
    choose("cbBZipCol", 8);
    Save(QStringLiteral("contact-import-map"), wizard.get());
    wizard->show();
    wizard->Next();
    Save(QStringLiteral("contact-import-review"), wizard.get());
}
