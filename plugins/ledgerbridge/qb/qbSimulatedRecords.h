#pragma once

// The records of the simulated company as the accounting program writes
// them into its responses (CustomerRet, ItemServiceRet..., InvoiceRet...),
// in the schema's order, empty fields left out.

#include "qbTypes.h"
#include "qbXmlElement.h"

struct TqbSimulatedTxn;

// Appends <aName>aText</aName> to aParent when aText is not empty.
void qbAddText(TqbXmlElement& aParent, const QString& aName, const QString& aText);

TqbXmlElement qbCustomerRetElement(const TqbCustomer& aCustomer);
TqbXmlElement qbItemRetElement(const TqbItem& aItem);
TqbXmlElement qbTxnRetElement(const TqbSimulatedTxn& aTxn);
