#pragma once

// A company contact with a billing (B) and a shipping (S) address, and the
// address block that documents and printouts copy.

#include "qlboContact.h"
#include "qlboFileAttachment.h"
#include "qlboNote.h"
#include "qlboObjectList.h"

#include <QStringList>

// The fields of one postal address.
struct TQLAddress
{
    QString Address1;
    QString Address2;
    QString City;
    QString State;
    QString Zip;
    QString Country;
};

// The address as printed lines: the two address lines when not empty, then
// "City, State Zip" (always, also when empty). A company's block puts the
// country at the end of that line after a blank; a document's block gives
// the country a line of its own (always, also when empty).
enum class TQLCountryPlacement { SameLine, OwnLine };
QStringList qlboAddressLines(const TQLAddress& aAddress, TQLCountryPlacement aCountry);

class TQLboCompany : public TQLboContact
{
public:
    explicit TQLboCompany(const TClassMetadata* aClass);

    // The billing block is read through these.
    virtual QString GetBAddress1() const;
    virtual QString GetBAddress2() const;
    virtual QString GetBCity() const;
    virtual QString GetBCountry() const;
    virtual QString GetBState() const;
    virtual QString GetBZip() const;
    virtual QString GetCompanyName() const;

    QString CompanyName() const { return GetCompanyName(); }
    // The name documents print for it: the company name, or its name in
    // the list when that is blank (a contact brought in without one).
    QString PrintedName() const;
    // Also fills an empty unique list name with the name; a unique name that
    // is set stays.
    void SetCompanyName(const QString& aValue);
    QString Website() const;
    void SetWebsite(const QString& aValue);

    QString BAddress1() const { return GetBAddress1(); }
    QString BAddress2() const { return GetBAddress2(); }
    QString BCity() const { return GetBCity(); }
    QString BCountry() const { return GetBCountry(); }
    QString BState() const { return GetBState(); }
    QString BZip() const { return GetBZip(); }
    void SetBAddress1(const QString& aValue);
    void SetBAddress2(const QString& aValue);
    void SetBCity(const QString& aValue);
    void SetBCountry(const QString& aValue);
    void SetBState(const QString& aValue);
    void SetBZip(const QString& aValue);

    QString SAddress1() const;
    QString SAddress2() const;
    QString SCity() const;
    QString SCountry() const;
    QString SState() const;
    QString SZip() const;
    void SetSAddress1(const QString& aValue);
    void SetSAddress2(const QString& aValue);
    void SetSCity(const QString& aValue);
    void SetSCountry(const QString& aValue);
    void SetSState(const QString& aValue);
    void SetSZip(const QString& aValue);

    TQLAddress BillingAddress() const;
    TQLAddress ShippingAddress() const;
    // The address blocks of a company: the country on the city line.
    void FetchBAddress(QStringList& aStrings) const;
    void FetchSAddress(QStringList& aStrings) const;
    void CopyBillingAddressToShippingAddress();

protected:
    void InitializeDefaults() override;
};

// Joins a company class to its contract interface (IkvCompany or one
// derived from it).
template <class TBase, class TIntf>
class TQLboCompanyIntf : public TQLboContactIntf<TBase, TIntf>
{
public:
    using TQLboContactIntf<TBase, TIntf>::TQLboContactIntf;

    QString GetBAddress1() override { return TBase::GetBAddress1(); }
    QString GetBAddress2() override { return TBase::GetBAddress2(); }
    QString GetSAddress1() override { return TBase::SAddress1(); }
    QString GetSAddress2() override { return TBase::SAddress2(); }
    QString GetBCountry() override { return TBase::GetBCountry(); }
    QString GetBZip() override { return TBase::GetBZip(); }
    QString GetBState() override { return TBase::GetBState(); }
    QString GetBCity() override { return TBase::GetBCity(); }
    QString GetSCity() override { return TBase::SCity(); }
    QString GetSCountry() override { return TBase::SCountry(); }
    QString GetSState() override { return TBase::SState(); }
    QString GetSZip() override { return TBase::SZip(); }
    QString GetCompanyName() override { return TBase::GetCompanyName(); }
    QString GetWebsite() override { return TBase::Website(); }
    void SetBAddress1(const QString& aValue) override { TBase::SetBAddress1(aValue); }
    void SetBAddress2(const QString& aValue) override { TBase::SetBAddress2(aValue); }
    void SetSAddress1(const QString& aValue) override { TBase::SetSAddress1(aValue); }
    void SetSAddress2(const QString& aValue) override { TBase::SetSAddress2(aValue); }
    void SetBCountry(const QString& aValue) override { TBase::SetBCountry(aValue); }
    void SetBZip(const QString& aValue) override { TBase::SetBZip(aValue); }
    void SetBState(const QString& aValue) override { TBase::SetBState(aValue); }
    void SetBCity(const QString& aValue) override { TBase::SetBCity(aValue); }
    void SetSCity(const QString& aValue) override { TBase::SetSCity(aValue); }
    void SetSCountry(const QString& aValue) override { TBase::SetSCountry(aValue); }
    void SetSState(const QString& aValue) override { TBase::SetSState(aValue); }
    void SetSZip(const QString& aValue) override { TBase::SetSZip(aValue); }
    void SetCompanyName(const QString& aValue) override { TBase::SetCompanyName(aValue); }
    void SetWebsite(const QString& aValue) override { TBase::SetWebsite(aValue); }
};

// A company that keeps dated notes and file attachments (customers and
// vendors); both are parts, stored and deleted with it.
template <class TBase>
class TQLboNotesAndAttachments : public TBase
{
public:
    using TBase::TBase;

    TQLboObjectList<TQLboNote> NoteList() const { return TQLboObjectList<TQLboNote>(this->Attribute(QStringLiteral("Notes"))); }
    int AddNote(TQLboNote* aNote) { return NoteList().Add(aNote); }
    void InsertNote(int aIndex, TQLboNote* aNote) { NoteList().Insert(aIndex, aNote); }
    void DeleteNote(int aIndex) { NoteList().Delete(aIndex); }
    int RemoveNote(TQLboNote* aNote) { return NoteList().Remove(aNote); }
    int IndexOfNote(const TQLboNote* aNote) const { return NoteList().IndexOf(aNote); }
    void ClearNotes() { NoteList().Clear(); }
    TQLboNote* GetNotes(int aIndex) const { return NoteList().Get(aIndex); }
    void SetNotes(int aIndex, TQLboNote* aNote) { NoteList().Set(aIndex, aNote); }
    int NoteCount() const { return NoteList().Count(); }

    TQLboObjectList<TQLboFileAttachment> FileAttachmentList() const
    {
        return TQLboObjectList<TQLboFileAttachment>(this->Attribute(QStringLiteral("FileAttachments")));
    }
    int AddFileAttachment(TQLboFileAttachment* aFile) { return FileAttachmentList().Add(aFile); }
    void InsertFileAttachment(int aIndex, TQLboFileAttachment* aFile) { FileAttachmentList().Insert(aIndex, aFile); }
    void DeleteFileAttachment(int aIndex) { FileAttachmentList().Delete(aIndex); }
    int RemoveFileAttachment(TQLboFileAttachment* aFile) { return FileAttachmentList().Remove(aFile); }
    int IndexOfFileAttachment(const TQLboFileAttachment* aFile) const { return FileAttachmentList().IndexOf(aFile); }
    void ClearFileAttachments() { FileAttachmentList().Clear(); }
    TQLboFileAttachment* GetFileAttachments(int aIndex) const { return FileAttachmentList().Get(aIndex); }
    void SetFileAttachments(int aIndex, TQLboFileAttachment* aFile) { FileAttachmentList().Set(aIndex, aFile); }
    int FileAttachmentCount() const { return FileAttachmentList().Count(); }
};

void qlboCompanyRegister();
