#pragma once

// The base of the business documents (estimates, jobs, purchase orders):
// the status flag and the archived mark.

#include "qlboObject.h"

class TQLboJobStatusFlag;

class TQLboBaseDoc : public TQLboObject
{
public:
    explicit TQLboBaseDoc(const TClassMetadata* aClass);

    TQLboJobStatusFlag* Status() const;
    void SetStatus(TQLboJobStatusFlag* aValue);
    // Archived documents are hidden from the open lists.
    bool Archived() const;
    void SetArchived(bool aValue);

protected:
    // The status: the shop's default status flag.
    void InitializeDefaults() override;
    // After the built-in guard, the document leaves the recent documents.
    void BeforeDispose() override;
};
