#pragma once

#include <QString>

// The UTF-8 text of a Qt resource a plug-in library carries (its default
// data, for instance); empty when the library has no such resource.
QString kvPluginResourceText(const QString& aPath);
