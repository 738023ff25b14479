#pragma once

// A cover letter: its description is its name, and its text is formatted
// in the word-processing frame (kept as rich text; a plain or RTF text from
// older data is shown as it is, every word kept).

#include "kvuiBasicEditListEditors.h"

class TWordProcessingFrame;

class TEditCoverLetterForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditCoverLetterForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

    TWordProcessingFrame* LetterFrame() const { return fLetter; }

protected:
    void InitializeDefaults() override;

private:
    TWordProcessingFrame* fLetter;
    bool fTextChanged = false;
};

void kvuiEditCoverLetterFormRegister();
