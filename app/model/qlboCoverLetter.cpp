/*
 * A list member that adds one stored text and places itself in the CoverLetters list.
 */
#include "qlboCoverLetter.h"

#include "PersistentModel.h"

TQLboCoverLetter::TQLboCoverLetter(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

QString TQLboCoverLetter::CoverLetterText() const { return StringValue(QStringLiteral("CoverLetterText")); }
void TQLboCoverLetter::SetCoverLetterText(const QString& aValue)
{
    SetStringValue(QStringLiteral("CoverLetterText"), aValue);
}

void TQLboCoverLetter::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    // The inherited defaults run first, so the list named here is the one that stands.
    SetListID(QStringLiteral("CoverLetters"));
}

void qlboCoverLetterRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCoverLetter"), MakeObjectFactory<TQLboCoverLetter>());
}
