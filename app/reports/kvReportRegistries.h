#pragma once

// The two registries that make reports reachable without their callers
// knowing the dialog classes: the general reports by caption (the Reports
// menu, the customer and vendor dashboards) and the list reports by a
// numeric identifier (the browse-lists window).

#include "kvTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TBaseReportForm;
class TPersistentObject;

enum TkvReportCategory : int {
    rcGeneral = 0,
    rcJobManagement = 1,
    rcListReport = 2,
};

// Makes an instance of a report's dialog (the caller owns it).
using TkvReportFormClass = std::function<TBaseReportForm*()>;

struct TkvReportDef
{
    QString Caption;
    TkvReportCategory Category = rcGeneral;
    TkvReportFormClass ReportFormClass;
    quint8 PermissionLevel = 0; // 0: every user; else not for general users
};

class TkvReportRegistry
{
public:
    // Appends a definition; a caption already registered (exactly, case
    // counts) keeps its first registration.
    void RegisterReport(const QString& aCaption, TkvReportCategory aCategory, quint8 aPermissionLevel,
                        TkvReportFormClass aReportFormClass);
    // Opens the report of exactly that caption for aObj (none: nullptr)
    // modally and frees its dialog afterwards; returns the dialog's modal
    // result. Raises EkvError "<caption> report not registered!" for an
    // unknown caption.
    int ShowReport(const QString& aCaption, TPersistentObject* aObj);

    int ReportCount() const { return int(fReports.size()); }
    const TkvReportDef* GetReport(int aIndex) const;
    const TkvReportDef* FindReport(const QString& aCaption) const;

    // The captions the Reports menu lists for a user of that level, sorted:
    // every report but the list reports, those with a non-zero level only
    // for users above general users.
    QStringList MenuCaptions(TkvUserPermissionLevel aLevel) const;

private:
    std::vector<std::unique_ptr<TkvReportDef>> fReports;
};

struct TkvListReportDef
{
    qint32 UniqueID = 0;
    QString ReportName; // a format text with one "%s" for the list's name
    TkvListType ListType = ltUnknown;
    QObject* Report = nullptr; // the report's maker; not owned

    // ReportName with the list's singular display name in place of "%s".
    QString FormattedReportName(const QString& aListNameSingular) const;
};

class TkvListReportRegistry
{
public:
    static constexpr qint32 FirstReportNumber = 10000;

    // Appends a definition with the next identifier; a name already
    // registered for that list type keeps its first registration.
    void RegisterReportDef(const QString& aReportName, TkvListType aListType, QObject* aReport);
    const TkvListReportDef* FindReportDef(const QString& aReportName, TkvListType aListType) const;
    // The next identifier; advances it by one.
    qint32 NextReportNumber() { return fNextReportNumber++; }
    const TkvListReportDef* FindById(qint32 aId) const;
    int ListReportCount() const { return int(fListReports.size()); }
    const TkvListReportDef* GetListReports(int aIndex) const;
    // The browse-lists window's entries for a list: "name=id" lines of the
    // reports of that list type, the name formatted with the list's name.
    QStringList EntriesForList(TkvListType aListType, const QString& aListNameSingular) const;

private:
    std::vector<std::unique_ptr<TkvListReportDef>> fListReports;
    qint32 fNextReportNumber = FirstReportNumber;
};

// The registries of the running program; made by QuillaryReportsInitialize
// before any report registers, freed by QuillaryReportsFinalize.
extern TkvReportRegistry* ReportRegistry;
extern TkvListReportRegistry* ListReportRegistry;
