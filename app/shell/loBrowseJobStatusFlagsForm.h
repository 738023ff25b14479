#pragma once

// The browser of the job status flags: the general list browser, with the
// flag's kind shown by name ("Jobs", "Estimates", "Purchase Orders").

#include "kvuiBrowseListsForm.h"

class TBrowseJobStatusFlagsForm : public TBrowseListsForm
{
    Q_OBJECT
public:
    explicit TBrowseJobStatusFlagsForm(QWidget* aParent = nullptr);

    // The name of a stored flag kind; another value as its number.
    static QString StatusFlagTypeText(const QVariant& aValue);

protected:
    void AfterCreateColumns() override;
};
