#pragma once

// The persistent classes of the Fundamod library: the model resource the
// host merges into its live model and the class factories.

#include "ClassMetadata.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

QByteArray FundamodModelXML();
// The class factories by class name.
QList<QPair<QString, TObjectFactory>> FundamodClassFactories();
// Registers the factories and merges the model into the live model (for
// tests; in the program the controller hands both to the host).
void FundamodModelRegister();
