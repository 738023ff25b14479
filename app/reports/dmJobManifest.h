#pragma once

// The job manifest: the estimated materials of a job and the vendors they
// can be bought from. Groups are unwrapped into their leaf lines at any
// depth; each leaf line's plug-in names the materials it needs.

#include "dmBaseReport.h"
#include "qlboListMember.h"

#include <QList>

#include <functional>

class TQLboJob;
class TQLboLineItem;

class TQLJobManifestReportSettings : public TQLReportSettings
{
};

struct TkvManifestSummaryRow
{
    QString ID;
    QString Description;
    QString CopyAndColors;
    double Quantity = 0;
    QString PluginName;
};

struct TkvManifestDetailRow
{
    QString LineItemID;
    QString Description;
    QString Vendor;
    QString Phone;
    QString Fax;
    QString Contact;
    QString AccountNumber;
};

class TJobManifestReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    void Initialize(TQLboJob* aJob) { fJob = aJob; }

    // The member of a list by its Id; by default from the list registry.
    std::function<TObjectRef<TQLboListMember>(const QString& aListName, const QString& aID)> FindMember;

    const QList<TkvManifestSummaryRow>& Summary() const { return fSummary; }
    const QList<TkvManifestDetailRow>& Details() const { return fDetails; }

protected:
    void FillData() override;
    void BuildBody(TkvReport& aReport) override;

private:
    void AddDetails(TQLboLineItem* aLine);

    TQLboJob* fJob = nullptr;
    QList<TkvManifestSummaryRow> fSummary;
    QList<TkvManifestDetailRow> fDetails;
};
