#pragma once

// The rules the document editors apply to an estimate or a job: taking a
// customer's addresses and defaults, and turning an estimate into a job
// (or a job back into an estimate). They work on the objects alone, so that
// they run and are tested without a window.

#include "PersistentObject.h"

class TQLboCustomer;
class TQLboFinDoc;

// Applies aCustomer to the document: it becomes the document's customer,
// the billing and shipping addresses are its address lines under its
// company and contact names, the terms its default estimate (estimate) or
// invoice (job) terms when it has them, the discount its default discount
// while the document has none, and a tax-exempt customer makes the
// document tax exempt (one that is not never clears it). Null clears the
// customer and every address field. The document does not recalculate
// meanwhile; it does once afterwards.
void qlApplyCustomer(TQLboFinDoc* aDoc, TQLboCustomer* aCustomer);

// The text of one address as the document shows it: the company name,
// the contact name (each when not blank), then the address lines.
QString qlAddressBlock(const QString& aCompanyName, const QString& aContactName, const QStringList& aLines);

// What happens to the source document of a conversion.
struct TConversionConfirmationResults
{
    bool RetainOriginal = true;
    bool ArchiveOriginal = true;
};

// Whole working days of production: halves go to the even neighbour.
int qlProductionWorkingDays(double aProductionDays);

// The values of every attribute the target's class shares with the
// source's by name and kind, whatever the relation of the two classes (an
// estimate's into a job): plain values and references as they are, parts
// and their lines cloned; a part that cannot be read is left empty. The
// caller brackets it as it needs (changes or recalculation off).
void qlCopySharedValues(TPersistentObject* aTarget, const TPersistentObject& aSource);

// Converts an estimate into a new job, or a job into a new estimate. The
// new document takes every attribute of the source (lines, attachments,
// texts) and a new Id; a job takes the customer's default invoice terms
// (else the shop's), the shop's default status and a due date the
// estimate's production days in working days from now; an estimate takes
// the customer's default estimate terms (else the shop's). When numbers
// are not tracked separately the new document keeps the source's number.
//
// The new document is stored first and the source is then kept (archived
// as chosen, both linked to each other) or disposed, all in one
// transaction: when anything fails, nothing is stored or disposed, the
// source keeps its values and the error passes on.
//
// A checked-out copy of the database converts nothing (EQLboInvalidOperation).
TObjectRef<TQLboFinDoc> qlConvertFinDoc(TQLboFinDoc* aSource, const TConversionConfirmationResults& aResults,
                                        bool aTrackNumsSeparately);
