#pragma once

// The snapshot of the main program's own persistent model, taken at start-up
// before any plug-in class joins the live model. New databases are built
// from it and the model checksum is computed from it.

#include <QString>

class TPersistentModel;

// None until BuildCoreModel; freed by kvCoreModelFinalize.
extern TPersistentModel* kvgCoreModel;

// Copies the classes of the live model into a new model (through its XML
// form); replaces an earlier snapshot.
void BuildCoreModel();
// The snapshot when it exists, else the live model.
TPersistentModel* kvCoreModelOrLive();
// The decimal numbers of the 16 bytes of the MD5 digest of the snapshot's
// XML form, concatenated: 16 to 48 digits.
QString ModelChecksum();
// The same rule applied to any 16-byte digest.
QString kvDigestToDecimalString(const QByteArray& aDigest);

void kvCoreModelFinalize();
