#include "kvDBIntf.h"

TkvIntfPtr<IkvDatabase> kvgDatabase;

QDateTime ServerNow()
{
    return kvgDatabase ? kvgDatabase->ServerDateTime() : QDateTime::currentDateTime();
}
