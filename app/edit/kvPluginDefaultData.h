#pragma once

// Reads a plug-in's default data (list members as the persistence layer's
// XML, one element per member under one root) into the database: every
// member whose class and Id the database does not hold yet is stored. The
// whole text is read before anything is stored, and the members are stored
// in one transaction, so damaged data imports nothing.

#include <QString>

#include <functional>

// Returns the number of members stored. Raises EkvError for text that is
// not such data. aProgress hears each member's name and the percentage done.
int kvImportDefaultsFromString(const QString& aXML,
                               const std::function<void(const QString& aCaption, int aPercent)>& aProgress = {});
