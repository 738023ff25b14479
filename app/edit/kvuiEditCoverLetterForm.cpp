#include "kvuiEditCoverLetterForm.h"

#include "kvuiEditFormFactory.h"
#include "qlboCoverLetter.h"

#include <QFormLayout>
#include <QTextEdit>

TEditCoverLetterForm::TEditCoverLetterForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboCoverLetter"), aParent)
{
    SetPageCaption(tr("Cover Letter Properties"));
    NameLabel(tr("Cover Letter Description"));
    HideBaseRow(DescriptionMemo());
    HideBaseRow(DescriptionHint());
    edLetter = new QTextEdit(BaseInfoPage());
    edLetter->setObjectName(QStringLiteral("edCoverLetterText"));
    edLetter->setAcceptRichText(true);
    edLetter->setTabChangesFocus(true);
    edLetter->setAccessibleName(tr("Cover letter"));
    BaseInfoLayout()->addRow(edLetter);
    SetDesignSize(560, 480);
}

void TEditCoverLetterForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    const auto* letter = dynamic_cast<const TQLboCoverLetter*>(eObject());
    const QString text = letter ? letter->CoverLetterText() : QString();
    if (Qt::mightBeRichText(text))
        edLetter->setHtml(text);
    else
        edLetter->setPlainText(text);
}

void TEditCoverLetterForm::OKButtonClick()
{
    if (auto* letter = dynamic_cast<TQLboCoverLetter*>(eObject()); letter && edLetter->document()->isModified())
        letter->SetCoverLetterText(edLetter->toHtml());
    TBasicEditListEditor::OKButtonClick();
}

void kvuiEditCoverLetterFormRegister()
{
    kvRegisterEditForm<TEditCoverLetterForm>(QStringLiteral("TQLboCoverLetter"));
}
