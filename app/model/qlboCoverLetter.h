#pragma once

// A cover letter that documents can be sent with.

#include "qlboListMember.h"

class TQLboCoverLetter : public TQLboListMemberIntf<TQLboListMember, IkvListMember>
{
public:
    explicit TQLboCoverLetter(const TClassMetadata* aClass);
    QString CoverLetterText() const;
    void SetCoverLetterText(const QString& aValue);

protected:
    void InitializeDefaults() override;
};

void qlboCoverLetterRegister();
