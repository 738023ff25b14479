#include "kvQBSession.h"

#include "kvError.h"

#include <QCoreApplication>

std::unique_ptr<TkvQBSession> TkvQBSession::Open()
{
    throw EkvError(QCoreApplication::translate("TkvQBSession", "Could not connect to QuickBooks."));
}
