#pragma once

// Fills a plug-in's memory table with the sales taxes, for its tax
// look-ups: one row per sales tax (Id and unique name), sorted by name
// without regard to case, and on request a last row "[No Tax]" without an
// Id.

#include "MemTable.h"

#include <QString>

// The order in which the host services hand names to plug-ins: without
// regard to case, the same on every engine whatever its collation; names
// that differ only in case keep their exact order.
bool kvNameLess(const QString& a, const QString& b);

class TDMSalesTaxFactory
{
public:
    // The caption of the row that stands for no tax.
    static const QString NoTaxCaption;

    // Replaces the table's structure and rows: columns ID and UniqueListName,
    // indexes "ID" and "UniqueListName"; every sales tax, active or not.
    void LoadMemTableWithSalesTaxes(MemTable& aMemTable, bool aAddNoTaxEntry);
};

// Created by QuillaryEditInitialize, freed by QuillaryEditFinalize.
extern TDMSalesTaxFactory* DMSalesTaxFactory;

void kvDMSalesTaxFactoryInitialize();
void kvDMSalesTaxFactoryFinalize();
