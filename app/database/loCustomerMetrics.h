#pragma once

// The business figures of one customer that the customer dashboard shows:
// the totals and averages of the subtotals of its estimates and of its jobs,
// and the average profit percentage of each kind, taken from the hard
// numbers of each document's root line item. Archived documents count like
// the others. Every query binds the customer's Id.
//
// Two queries read them all, whatever the number of documents: the sums
// and counts of both kinds, and the root line items' stored hard numbers,
// of which only the eleven amounts are read.

#include "kvCurrency.h"

#include <QString>

class TCustomerMetrics
{
public:
    explicit TCustomerMetrics(const QString& aCustomerID);

    // Computes every figure again (all 0 first). A figure whose query fails
    // stays 0.
    void Execute2();

    const QString& GetCustomerID() const { return FCustomerID; }
    Currency GetTotalEstimates() const { return FTotalEstimates; }
    Currency GetTotalJobs() const { return FTotalJobs; }
    Currency GetAverageEstimate() const { return FAverageEstimate; }
    Currency GetAverageJob() const { return FAverageJob; }
    qint32 GetAverageEstimateProfitPercent() const { return FAverageEstimateProfitPercent; }
    qint32 GetAverageJobProfitPercent() const { return FAverageJobProfitPercent; }

    // The profit percentage of a stored hard-numbers text (the LineItems
    // column); 0 for an empty or unreadable text.
    static qint32 LineItemProfitPercent(const QString& aHardNumbers);
    // The same text read into a hard-numbers object, the slow way that every
    // text takes which is not plainly as the program writes it.
    static qint32 LineItemProfitPercentOfObject(const QString& aHardNumbers);
    // The mean of whole percentages, halves to the even neighbour; 0 for none.
    static qint32 AveragePercent(qint64 aSum, qint64 aCount);

private:
    void ClearFigures();
    void ReadSubtotals();
    void ReadProfits();

    QString FCustomerID;
    Currency FTotalEstimates;
    Currency FTotalJobs;
    Currency FAverageEstimate;
    Currency FAverageJob;
    qint32 FAverageEstimateProfitPercent = 0;
    qint32 FAverageJobProfitPercent = 0;
};
