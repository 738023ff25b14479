#pragma once

// The second day in the shop: a shop moving over from the first generation
// of the program. Its data imported (the program ends and is started
// again), contacts read from a text file, the hourly rate worked out and
// taken into the labour rates, an estimate with a line of each pricing
// plug-in made into a job and printed, the management reports and mailing
// labels printed, and the accounting company brought up to date. Driven
// like the first day through the main window with every question
// answered by a script.

#include "DayInTheShop.h"

#include <QStringList>

class TEditJobForm;

namespace QuillaryDay {

// The accounting link reaches the simulated company from now on.
void UseTheSimulatedAccountingCompany();

} // namespace QuillaryDay

class SecondDayInTheShop : public DayInTheShop
{
protected:
    // The first generation's shop, customers and machines written into a
    // folder and imported through the importer window; the program ends
    // and is started again on the imported shop.
    void ImportTheFirstGeneration();
    // A small comma-separated file of contacts imported as customers.
    void ImportContacts();
    // The hourly-rate wizard's worksheet saved and its rate taken into the
    // design and production labour rates.
    void WorkOutTheHourlyRate();
    // An estimate with a flatbed print, a vehicle wrap and a sandblasted
    // sign, each priced in its plug-in's window, for an imported customer;
    // saved (fEstimateID, fTotal) and left open.
    void EstimateWithEveryPlugin();
    // The open estimate converted into a job whose work order and job
    // manifest are printed to PDF and read back; the job is left open.
    void ConvertAndPrintTheJobPapers();
    // The management report of estimates made into jobs, and mailing
    // labels for the customers, printed to PDF and read back.
    void PrintTheReports();
    // The customers and the job's invoice sent to the accounting company;
    // the export's log read back.
    void BringTheAccountsUpToDate();
    // A quick quote of a vehicle wrap for a customer the contact file
    // brought in, saved and printed through the preview; its name,
    // contact and city read back from the PDF.
    void QuoteForAnImportedContact();

    // The customers the first generation's data holds, and those of the
    // contact file.
    static QStringList ImportedCustomers();
    static QStringList ContactCustomers();
    static QString EstimateCustomer();
    // The sign substrate among the first generation's materials.
    static QString SignSubstrate();

    QString fJobNumber;

private:
    // The program started again on the same database after it ended.
    void StartAgain();
    // Prices one line in its plug-in's pricing window: aFill fills it in;
    // the window's own total is kept in fLineTotals.
    void PriceInItsWindow(std::function<void(QWidget*)> aFill, bool* aDone, const QString& aPicture);
    // aFirstUseName: the plug-in's caption in the question its first use
    // asks, empty when it asks none.
    void AddLine(const QString& aCaption, const QString& aFirstUseName, std::function<void(QWidget*)> aFill,
                 const QString& aPicture);
    // Runs the management plug-in with that caption from the main window.
    void RunManagementCommand(const QString& aCaption);

    QStringList fLineTotals;
};
