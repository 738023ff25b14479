#include "kvVerLib.h"

#ifndef QUILLARY_VERSION_MAJOR
#error "the build defines QUILLARY_VERSION_MAJOR/MINOR/PATCH"
#endif

#ifndef QUILLARY_VERSION_BUILD
#define QUILLARY_VERSION_BUILD 0
#endif

bool GetModuleVersion(const QString& aModuleName, TFileVersion& aVersion)
{
    if (!aModuleName.isEmpty())
        return false;
    aVersion.Major = QUILLARY_VERSION_MAJOR;
    aVersion.Minor = QUILLARY_VERSION_MINOR;
    aVersion.Release = QUILLARY_VERSION_PATCH;
    aVersion.Build = QUILLARY_VERSION_BUILD;
    return true;
}

QString GetModuleVersionStr(const QString& aModuleName)
{
    TFileVersion v;
    if (!GetModuleVersion(aModuleName, v))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}
