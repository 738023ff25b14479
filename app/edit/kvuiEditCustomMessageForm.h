#pragma once

// A custom message: the description holds the message; the window is always captioned with the plural name.

#include "kvuiBasicEditListEditors.h"

class TEditCustomMessageForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditCustomMessageForm(QWidget* aParent = nullptr);

protected:
    QString GetFormCaption() override;
};

void kvuiEditCustomMessageFormRegister();
