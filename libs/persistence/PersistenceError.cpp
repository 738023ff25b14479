/*
 * Builds the texts of the persistence errors; a refused statement's message is composed by a
 * static helper, since it is needed before the base class exists.
 */
#include "PersistenceError.h"

EPersistenceError::EPersistenceError(const QString& aMessage)
    : EkvError(aMessage)
{
}

EPersistenceError::~EPersistenceError() = default;

EPersistenceConflict::~EPersistenceConflict() = default;

EConnectionBusy::EConnectionBusy(const QString& aHolder, const QString& aStatement)
    : EPersistenceError(Text(aHolder, aStatement))
{
}

EConnectionBusy::~EConnectionBusy() = default;

QString EConnectionBusy::Text(const QString& aHolder, const QString& aStatement)
{
    QString message = QStringLiteral("The statement was not run: the database connection is still busy with %1, "
                                     "which it would cut short.")
                          .arg(aHolder);
    // The statement goes on a line of its own, left out when empty.
    if (!aStatement.isEmpty())
        message += QLatin1Char('\n') + aStatement;
    return message;
}
