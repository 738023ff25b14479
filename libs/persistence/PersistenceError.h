#pragma once

#include <QString>

#include <stdexcept>

// Raised by the persistence library: the message is meant for the user.
class EPersistenceError : public std::runtime_error
{
public:
    explicit EPersistenceError(const QString& aMessage);
    ~EPersistenceError() override;
    QString Message() const { return fMessage; }

private:
    QString fMessage;
};

// A store or dispose found the stored row changed (or gone) since it was read.
class EPersistenceConflict : public EPersistenceError
{
public:
    using EPersistenceError::EPersistenceError;
    ~EPersistenceConflict() override;
};
