#pragma once

#include <QString>

// The plug-in's default list members (sample data: wrap materials and a
// catalogue of vehicles) as XML in the persistence layer's form, one
// element per member under one root. Numbers keep "." as their decimal
// mark whatever the user's locale: the importer reads invariant XML.
QString AutofoilDefaultData();
