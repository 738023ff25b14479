/*
 * Keeps two registries: report dialogs found by caption, and list reports found by name and list
 * type or by number. Both hold their definitions through unique_ptr in registration order, so a
 * pointer handed out stays valid while more are added. ShowReport turns a caption into a running
 * dialog, and MenuCaptions and EntriesForList produce the texts to choose from.
 */
#include "kvReportRegistries.h"

#include "frmBaseReport.h"
#include "kvError.h"

#include <algorithm>

// Both pointers start null and are not set in this code, so check them before use.
TkvReportRegistry* ReportRegistry = nullptr;
TkvListReportRegistry* ListReportRegistry = nullptr;

void TkvReportRegistry::RegisterReport(const QString& aCaption, TkvReportCategory aCategory, quint8 aPermissionLevel,
                                       TkvReportFormClass aReportFormClass)
{
    // The first registration of a caption wins; a later one is dropped without an error, even if
    // its form or level differs.
    if (FindReport(aCaption))
        return;
    auto def = std::make_unique<TkvReportDef>();
    def->Caption = aCaption;
    def->Category = aCategory;
    def->PermissionLevel = aPermissionLevel;
    def->ReportFormClass = std::move(aReportFormClass);
    fReports.push_back(std::move(def));
}

const TkvReportDef* TkvReportRegistry::GetReport(int aIndex) const
{
    return aIndex >= 0 && aIndex < ReportCount() ? fReports[size_t(aIndex)].get() : nullptr;
}

const TkvReportDef* TkvReportRegistry::FindReport(const QString& aCaption) const
{
    for (const auto& def : fReports)
        if (def->Caption == aCaption)
            return def.get();
    return nullptr;
}

int TkvReportRegistry::ShowReport(const QString& aCaption, TPersistentObject* aObj)
{
    const TkvReportDef* def = FindReport(aCaption);
    // An unknown caption, an empty function and a function that returns null all raise the same
    // error.
    if (!def || !def->ReportFormClass)
        throw EkvError(aCaption + QStringLiteral(" report not registered!"));
    // The form is destroyed when GoModal returns or throws, so nothing may keep a pointer to it.
    std::unique_ptr<TBaseReportForm> form(def->ReportFormClass());
    if (!form)
        throw EkvError(aCaption + QStringLiteral(" report not registered!"));
    return form->GoModal(aObj);
}

QStringList TkvReportRegistry::MenuCaptions(TkvUserPermissionLevel aLevel) const
{
    QStringList captions;
    for (const auto& def : fReports) {
        if (def->Category == rcListReport)
            continue;
        // Level 0 passes for everyone; any other value is hidden from plGeneralUser alone. This
        // filters the captions only, as ShowReport doesn't look at the level.
        if (def->PermissionLevel != 0 && aLevel == plGeneralUser)
            continue;
        captions << def->Caption;
    }
    // Sorts the copied captions by the user's locale; the order of fReports, which GetReport
    // indexes, stays as it was.
    std::sort(captions.begin(), captions.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return captions;
}

QString TkvListReportDef::FormattedReportName(const QString& aListNameSingular) const
{
    QString name = ReportName;
    // Only the first %s is replaced: "%s List" with "Customer" becomes "Customer List". A name
    // without it is returned unchanged.
    const int at = name.indexOf(QLatin1String("%s"));
    if (at >= 0)
        name.replace(at, 2, aListNameSingular);
    return name;
}

void TkvListReportRegistry::RegisterReportDef(const QString& aReportName, TkvListType aListType, QObject* aReport)
{
    // Name and list type form the key together, so one name may serve several lists. A duplicate
    // returns before NextReportNumber() is called and uses up no number.
    if (FindReportDef(aReportName, aListType))
        return;
    auto def = std::make_unique<TkvListReportDef>();
    def->UniqueID = NextReportNumber();
    def->ReportName = aReportName;
    def->ListType = aListType;
    def->Report = aReport;
    fListReports.push_back(std::move(def));
}

const TkvListReportDef* TkvListReportRegistry::FindReportDef(const QString& aReportName, TkvListType aListType) const
{
    for (const auto& def : fListReports)
        if (def->ReportName == aReportName && def->ListType == aListType)
            return def.get();
    return nullptr;
}

const TkvListReportDef* TkvListReportRegistry::FindById(qint32 aId) const
{
    const TkvListReportDef* found = nullptr;
    for (const auto& def : fListReports)
        if (def->UniqueID == aId)
            found = def.get();
    return found;
}

const TkvListReportDef* TkvListReportRegistry::GetListReports(int aIndex) const
{
    return aIndex >= 0 && aIndex < ListReportCount() ? fListReports[size_t(aIndex)].get() : nullptr;
}

QStringList TkvListReportRegistry::EntriesForList(TkvListType aListType, const QString& aListNameSingular) const
{
    QStringList entries;
    // Each entry reads name=number, for example "Customer List=7", and FindById leads from that
    // number back to the definition.
    for (const auto& def : fListReports)
        if (def->ListType == aListType)
            entries << def->FormattedReportName(aListNameSingular) + QLatin1Char('=') + QString::number(def->UniqueID);
    return entries;
}
