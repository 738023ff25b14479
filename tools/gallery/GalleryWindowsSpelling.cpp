// A dialog of the form bases with words misspelt in a one-line field and in
// a note: spelling is checked as the user types.
#include "GalleryWindows.h"

#include "kvuiBasicDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TSpellingMockup : public TBasicDialog
{
public:
    TSpellingMockup()
    {
        setWindowTitle(QStringLiteral("Sign"));
        auto* name = new QLineEdit(QStringLiteral("Lobby sign with standofs"), MainPanel());
        name->setObjectName(QStringLiteral("edtName"));
        auto* size = new QLineEdit(MainPanel());
        size->setObjectName(QStringLiteral("edtSize"));
        size->setInputMask(QStringLiteral("00x00"));
        size->setText(QStringLiteral("24x36"));
        auto* notes = new QPlainTextEdit(MainPanel());
        notes->setObjectName(QStringLiteral("memNotes"));
        notes->setPlainText(QStringLiteral("Teh customer wants brushed alumnium.\nInstal before the grand opening."));
        notes->setMinimumSize(320, 90);
        auto* ok = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), MainPanel());
        ok->setDefault(true);
        auto* form = new QFormLayout(MainPanel());
        form->addRow(QStringLiteral("Name:"), name);
        form->addRow(QStringLiteral("Size:"), size);
        form->addRow(QStringLiteral("Notes:"), notes);
        form->addRow(ok);
    }
};

} // namespace

void TGalleryWindows::LiveSpelling()
{
    TSpellingMockup dialog;
    Save(QStringLiteral("mockup-live-spelling"), &dialog);
}
