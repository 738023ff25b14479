#pragma once

// "Edit Note": one note of a customer or vendor, its text only. The note is
// stored with its company.

#include "kvuiBasicEditObjectForm.h"

class QPlainTextEdit;

class TEditNoteForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TEditNoteForm(QWidget* aParent = nullptr);

protected:
    QString GetFormCaption() override { return tr("Edit Note"); }

private:
    QPlainTextEdit* memoNote;
};

void kvuiEditNoteFormRegister();
