#pragma once

#include <QString>

// The plug-in's default list members (sample data) as XML: a root element
// holding one element per member, in the persistence layer's form.
QString PlatenjetDefaultData();
