#pragma once

// A dated note about a customer or vendor, written by a user.

#include "qlboObject.h"

class TQLboUser;

class TQLboNote : public TQLboObject
{
public:
    explicit TQLboNote(const TClassMetadata* aClass);

    QString Note() const;
    void SetNote(const QString& aValue);
    // The author; null when none is set.
    TQLboUser* User() const;
    void SetUser(TQLboUser* aValue);
    // Local clock: when the note was made and when it was last stored.
    QDateTime CreatedDateTime() const;
    void SetCreatedDateTime(const QDateTime& aValue);
    QDateTime ModifiedDateTime() const;
    void SetModifiedDateTime(const QDateTime& aValue);

protected:
    void InitializeDefaults() override;
    // A note needs its author.
    void Validate() override;
    void BeforeStore() override;
};

void qlboNoteRegister();
