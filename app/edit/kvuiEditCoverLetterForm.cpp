#include "kvuiEditCoverLetterForm.h"

#include "kvWordProcessingFrame.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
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
    fLetter = new TWordProcessingFrame(BaseInfoPage());
    fLetter->setObjectName(QStringLiteral("CoverLetterText"));
    fLetter->Editor->setObjectName(QStringLiteral("edCoverLetterText"));
    fLetter->Editor->setTabChangesFocus(true);
    fLetter->Editor->setAccessibleName(tr("Cover letter"));
    BaseInfoLayout()->addRow(fLetter);
    connect(fLetter, &TWordProcessingFrame::TextChanged, this, kvGuarded([this] {
                if (fLetter->Updating())
                    return;
                fTextChanged = true;
                SetFormDataHasChanged(true);
            }));
    SetDesignSize(560, 480);
}

void TEditCoverLetterForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    const auto* letter = dynamic_cast<const TQLboCoverLetter*>(eObject());
    {
        const QSignalBlocker quiet(fLetter);
        fLetter->SetText(letter ? letter->CoverLetterText() : QString());
    }
    fLetter->Initialize();
    fTextChanged = false;
}

void TEditCoverLetterForm::OKButtonClick()
{
    // An untouched letter keeps its stored text as it was (an older plain
    // or RTF text is not rewritten as HTML by merely opening it).
    if (auto* letter = dynamic_cast<TQLboCoverLetter*>(eObject()); letter && fTextChanged)
        letter->SetCoverLetterText(fLetter->Text());
    TBasicEditListEditor::OKButtonClick();
}

void kvuiEditCoverLetterFormRegister()
{
    kvRegisterEditForm<TEditCoverLetterForm>(QStringLiteral("TQLboCoverLetter"));
}
