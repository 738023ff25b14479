#pragma once

// A cover letter: its description is its name, and its text is formatted
// (kept as rich text; a plain text from older data is shown as it is).

#include "kvuiBasicEditListEditors.h"

class QTextEdit;

class TEditCoverLetterForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditCoverLetterForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

protected:
    void InitializeDefaults() override;

private:
    QTextEdit* edLetter;
};

void kvuiEditCoverLetterFormRegister();
