#pragma once

// The copy of a custom message that a document keeps: later changes of the
// list member do not reach it.

#include "PersistentObject.h"

class TQLboCustomMessage;

class TQLboFinDocCustomMessage : public TPersistentObject
{
public:
    explicit TQLboFinDocCustomMessage(const TClassMetadata* aClass);
    QString Title() const;
    void SetTitle(const QString& aValue);
    QString Message() const;
    void SetMessage(const QString& aValue);
    // Title := the message's unique list name, Message := its description.
    void CopyFrom(const TQLboCustomMessage& aCustomMessage);
};

void qlboFinDocCustomMessageRegister();
