#include "BenchMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

double StatusMiB(const QByteArray& aField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(aField))
            return line.mid(aField.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

double BenchResidentMiB()
{
    return StatusMiB("VmRSS:");
}

void BenchResetPeakResident()
{
    // Writing 5 sets the peak back to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double BenchPeakResidentMiB()
{
    return StatusMiB("VmHWM:");
}
