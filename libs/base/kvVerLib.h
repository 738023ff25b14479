#pragma once

// Version numbers of Quillbase's own build.

#include <QString>

#include "kvError.h"

struct TFileVersion
{
    quint32 Major = 0;
    quint32 Minor = 0;
    quint32 Release = 0;
    quint32 Build = 0;
};

class EVerLibException : public EkvError
{
public:
    using EkvError::EkvError;
};

// With an empty module name: the version this library was built as (the
// project version compiled in). Shared objects on this platform carry no
// version record, so any other module name gives false.
bool GetModuleVersion(const QString& aModuleName, TFileVersion& aVersion);
// "%d.%d.%d.%d"; empty when GetModuleVersion gives false.
QString GetModuleVersionStr(const QString& aModuleName);
