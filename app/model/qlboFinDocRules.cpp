/*
 * Fills a document from a customer and turns an estimate into a job or a job into an estimate. A
 * conversion creates the target, copies the shared attributes into it, then overrides what must
 * differ, such as terms, status, due date and Id, and finally writes both documents in one
 * transaction. While values go in, the customer step holds back recalculation and the conversion
 * holds back change handling. A scope guard ends each of these, also when a setter throws.
 */
#include "qlboFinDocRules.h"

#include "Attribute.h"
#include "Broker.h"
#include "NewObject.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboWorkHours.h"

#include <QScopeGuard>
#include <QStringList>

#include <cmath>

namespace {

// The billing and shipping fields emptied when a document loses its customer. A field left out of
// this list would keep the former customer's text.
const QStringList kAddressFields = {
    QStringLiteral("BAddress"),  QStringLiteral("BAddress1"), QStringLiteral("BAddress2"), QStringLiteral("BCity"),
    QStringLiteral("BState"),    QStringLiteral("BCountry"),  QStringLiteral("BZip"),      QStringLiteral("SAddress"),
    QStringLiteral("SAddress1"), QStringLiteral("SAddress2"), QStringLiteral("SCity"),     QStringLiteral("SState"),
    QStringLiteral("SCountry"),  QStringLiteral("SZip")};

} // namespace

// The loop runs over the target's attributes, so one that only the target has keeps its value. A
// shared name with another kind is skipped as well, because its value could not be taken over as
// it is.
void qlCopySharedValues(TPersistentObject* aTarget, const TPersistentObject& aSource)
{
    for (int i = 0; i < aTarget->AttributeCount(); ++i) {
        TAttribute* dst = aTarget->AttributeAt(i);
        const TAttribute* src = aSource.FindAttribute(dst->Name());
        if (!src || src->Kind() != dst->Kind())
            continue;
        switch (dst->Kind()) {
        case TAttributeKind::Reference:
            // The object itself is preferred. Without one, class and Id are copied, so the object
            // need not be fetched. With neither, the target's reference is cleared and does not
            // keep an older one.
            if (src->HasValueObject())
                dst->SetValueObject(src->ValueObject());
            else if (!src->ReferenceId().isEmpty())
                dst->SetReference(src->ReferenceClass(), src->ReferenceId());
            else
                dst->SetValueObject(nullptr);
            break;
        case TAttributeKind::References:
            // The loop only appends, so without this the target's earlier references would stay in
            // front of the source's.
            dst->Clear();
            for (int r = 0; r < src->Count(); ++r)
                dst->AddReference(src->ItemClass(r), src->ItemId(r));
            break;
        case TAttributeKind::Part:
            // A null item is treated like an empty part, because Clone() below needs an object.
            if (src->Count() == 0 || !src->Item(0))
                dst->Clear();
            else
                dst->SetValueObject(src->Item(0)->Clone().Get());
            break;
        case TAttributeKind::Parts:
            // Null items are skipped, so the target may end up shorter than the source: with three
            // parts of which one is null, two are cloned.
            dst->Clear();
            for (int p = 0; p < src->Count(); ++p)
                if (TPersistentObject* part = src->Item(p))
                    dst->Add(part->Clone().Get());
            break;
        default:
            dst->SetValue(src->Value());
        }
    }
}

// The contact is prepended first and the company after it, which puts the company on top: company
// "C", contact "P" and the line "L1" give C, P, L1. Blankness is tested on the trimmed name, but
// the name goes in as it was given.
QString qlAddressBlock(const QString& aCompanyName, const QString& aContactName, const QStringList& aLines)
{
    QStringList lines = aLines;
    if (!aContactName.trimmed().isEmpty())
        lines.prepend(aContactName);
    if (!aCompanyName.trimmed().isEmpty())
        lines.prepend(aCompanyName);
    return lines.join(QLatin1Char('\n'));
}

void qlApplyCustomer(TQLboFinDoc* aDoc, TQLboCustomer* aCustomer)
{
    if (!aDoc)
        return;
    aDoc->RecalculateOff();
    {
        // The inner block ends this guard before Recalculate() is called below. In one common
        // scope, recalculation would still be off at that call.
        const auto on = qScopeGuard([aDoc] { aDoc->RecalculateOn(); });
        aDoc->SetCustomer(aCustomer);
        if (!aCustomer) {
            for (const QString& field : kAddressFields)
                aDoc->SetAddressField(field, QString());
        } else {
            QStringList lines;
            aCustomer->FetchBAddress(lines);
            // Names and lines go into this one field as a single text with line breaks.
            aDoc->SetAddressField(QStringLiteral("BAddress"),
                                  qlAddressBlock(aCustomer->PrintedName(), aCustomer->ContactName(), lines));
            aCustomer->FetchSAddress(lines);
            aDoc->SetAddressField(QStringLiteral("SAddress"),
                                  qlAddressBlock(aCustomer->PrintedName(), aCustomer->ContactName(), lines));
            // The cast decides: every document that is not a job gets estimate terms.
            TQLboTerms* terms = dynamic_cast<TQLboJob*>(aDoc) ? aCustomer->DefaultInvoiceTerms()
                                                              : aCustomer->DefaultEstimateTerms();
            if (terms)
                aDoc->SetTerms(terms);
            if (!aDoc->Discount())
                aDoc->SetDiscount(aCustomer->DefaultDiscount());
            if (aCustomer->TaxExempt())
                aDoc->SetTaxExempt(true);
        }
    }
    aDoc->Recalculate();
}

// For example, 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Zero, negative, infinite and NaN input
// also give 0, so infinity does not reach the cap below.
int qlProductionWorkingDays(double aProductionDays)
{
    if (!std::isfinite(aProductionDays) || aProductionDays <= 0)
        return 0;
    // Far beyond any production plan; keeps the conversion to int defined.
    const double days = std::min(aProductionDays, 100000.0);
    return int(std::nearbyint(days)); // the default rounding mode: halves to even
}

TObjectRef<TQLboFinDoc> qlConvertFinDoc(TQLboFinDoc* aSource, const TConversionConfirmationResults& aResults,
                                        bool aTrackNumsSeparately)
{
    if (!aSource)
        return {};
    // Exactly one of these is set from here on, and it decides the target's class. A null source,
    // or a document that is neither kind, gives an empty reference, so callers must test the
    // result before using it.
    auto* sourceEstimate = dynamic_cast<TQLboEstimate*>(aSource);
    auto* sourceJob = dynamic_cast<TQLboJob*>(aSource);
    if (!sourceEstimate && !sourceJob)
        return {};
    // A copy on the road only quotes: its conversions could not be merged
    // back at the shop.
    if (SystemSettings && SystemSettings->CheckedOut())
        throw EQLboInvalidOperation(QStringLiteral("Estimates cannot be converted to jobs, nor jobs reverted to "
                                                   "estimates, in a checked out copy of the database."));

    TObjectRef<TQLboFinDoc> target;
    if (sourceEstimate)
        target = NewObject<TQLboJob>("TQLboJob");
    else
        target = NewObject<TQLboEstimate>("TQLboEstimate");
    // Read before the shared values are copied, because the source's Id may come along with them.
    // It is set again at the end of the block.
    const QString targetId = target->Id();

    target->DisableChanges();
    {
        const auto enable = qScopeGuard([&] { target->EnableChanges(); });
        qlCopySharedValues(target.Get(), *aSource);
        // The copy may have brought the source's archived mark with it, and the new document
        // starts out active.
        target->SetArchived(false);
        TQLboCustomer* customer = aSource->Customer();
        if (auto* job = dynamic_cast<TQLboJob*>(target.Get())) {
            // The customer's terms win, then the shop's. With neither, null is set on purpose of
            // the order here: the terms copied from the estimate do not carry over into the job.
            TQLboTerms* terms = customer ? customer->DefaultInvoiceTerms() : nullptr;
            if (!terms && SystemSettings)
                terms = SystemSettings->DefaultInvoiceTerms();
            job->SetTerms(terms);
            if (SystemSettings)
                job->SetStatus(SystemSettings->DefaultJobStatusFlag());
            const QDateTime now = qlServerNow();
            TQLboWorkHours* hours = SystemSettings ? SystemSettings->WorkHours() : nullptr;
            // sourceEstimate needs no test here, since a job is created only when the source is an
            // estimate.
            const int days = qlProductionWorkingDays(sourceEstimate->ProductionDays());
            // Without work hours the days count as calendar days: 5 days from a Friday then end on
            // the following Wednesday.
            job->SetDueDate(hours ? hours->FutureDateForWorkingDays(days, now) : now.addDays(days));
        } else {
            TQLboTerms* terms = customer ? customer->DefaultEstimateTerms() : nullptr;
            if (!terms && SystemSettings)
                terms = SystemSettings->DefaultEstimateTerms();
            target->SetTerms(terms);
        }
        // The source's number came with the shared values, and switching automatic numbering off
        // lets it stand.
        if (!aTrackNumsSeparately)
            target->SetAutoNumber(false);
        // A new Id of its own (the copy keeps none of the source's).
        target->SetId(targetId);
    }

    // The source's own values, put back when the conversion fails.
    const bool wasArchived = aSource->Archived();
    const QString wasLinkedTo = aSource->FinDocID();
    const bool wasChanged = aSource->IsChanged();
    // Each document takes the other's Id, so a link the source had before is replaced. These
    // changes are made in memory before the transaction starts, which is why the old values are
    // saved above.
    if (aResults.RetainOriginal) {
        aSource->SetArchived(aResults.ArchiveOriginal);
        aSource->SetFinDocID(target->Id());
        target->SetFinDocID(aSource->Id());
    }
    // Changes were disabled while the values went in, so the notification and the changed mark are
    // given here explicitly, before storing.
    target->NotifyChanged();
    target->SetChanged(true);

    TBroker* broker = aSource->Broker() ? aSource->Broker() : qlBroker();
    try {
        qlInTransaction(broker, [&] {
            // The new document first: the source goes only once it is safe.
            target->Store(TConflictAction::Ignore);
            // A conflict on the source counts as a failure, so the target stored just before is
            // undone with it.
            if (aResults.RetainOriginal)
                aSource->Store(TConflictAction::Fail);
            else
                aSource->Dispose(TConflictAction::Fail);
            return true;
        });
    } catch (...) {
        // The transaction covers the database and not the object in memory, so the source's values
        // are put back by hand. A source that was to be disposed had none of them altered. The
        // changed mark comes last, because the setters before it may set it.
        if (aResults.RetainOriginal) {
            aSource->SetArchived(wasArchived);
            aSource->SetFinDocID(wasLinkedTo);
            aSource->SetChanged(wasChanged);
        }
        throw;
    }
    return target;
}
