#pragma once

// Validators that stop what can never be a value while the user types, with
// the same reading the binding applies (kvuiDisplayFormats): a number with
// whole groups of three only, a whole number without decimals, a date.
// What may still become a value (an unfinished group, a lone sign) is let
// through; the binding refuses it with a message if it is left so.

#include <QValidator>

class TkvNumberValidator : public QValidator
{
    Q_OBJECT
public:
    TkvNumberValidator(bool aWholeOnly, QObject* aParent = nullptr);
    bool WholeOnly() const { return fWholeOnly; }
    State validate(QString& aInput, int& aPosition) const override;

private:
    bool fWholeOnly;
};

class TkvDateValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TkvDateValidator(QObject* aParent = nullptr);
    State validate(QString& aInput, int& aPosition) const override;
};
