#include "kvuiEditNoteForm.h"

#include "kvHelpContextIDs.h"
#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QFormLayout>
#include <QPlainTextEdit>

TEditNoteForm::TEditNoteForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    setWindowTitle(tr("Edit Note"));
    SetHelpContext(kvHelpContextIDs::HC_CUSTOMER_NOTES);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboNote"));
    memoNote = new QPlainTextEdit(MainPanel());
    memoNote->setObjectName(QStringLiteral("memoNote"));
    memoNote->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(tr("&Note:"), memoNote);
    ContentLayout()->addLayout(form);
    Exposer()->Bind(memoNote, QStringLiteral("Note"));
    SetDesignSize(420, 280);
}

void kvuiEditNoteFormRegister()
{
    kvRegisterEditForm<TEditNoteForm>(QStringLiteral("TQLboNote"));
}
