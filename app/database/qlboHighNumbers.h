#pragma once

// One document counter of the table HighNumbers: its Id is the counter's
// name, HighNumber the highest number handed out so far, as text.

#include "PersistentObject.h"

class TQLboHighNumber : public TPersistentObject
{
public:
    explicit TQLboHighNumber(const TClassMetadata* aClass);

    // A new counter of that name holding "999".
    static TObjectRef<TQLboHighNumber> NewCounter(const QString& aHighNumberID);

    QString HighNumber() const;
    void SetHighNumber(const QString& aValue);

protected:
    void AfterCreate() override;
};

void qlboHighNumbersRegister();
