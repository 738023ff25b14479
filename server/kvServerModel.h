#pragma once

// The model of the shop's database as the stations build it, which the
// server's backups and restores write and read the archives with. The
// build writes it from the stations' model (tools/modeldata) into a source
// of the server's own, so the server links neither that model nor the
// stations' database layer.

class TPersistentModel;

// Its XML form and its version, as the build wrote them.
extern const char* const kvServerModelXml;
extern const double kvServerModelVersion;

// The model read from its XML form once, on first use.
const TPersistentModel* kvServerModel();
