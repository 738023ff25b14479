#include "kvProgramSlots.h"

#include "QLEditFormFactoryIntf.h"
#include "dmListReports.h"
#include "dmWorkOrder.h"
#include "kvGodObject.h"
#include "kvIntfImpl.h"
#include "kvReportRegistries.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicDashboardForm.h"
#include "kvuiBasicEditDocumentForm.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiQ1DataImporterForm.h"
#include "kvuiNewOpenListFrame.h"
#include "kvuiPanes.h"
#include "loDM_MRU_OpenList.h"
#include "loJobTimerController.h"
#include "loNotesFrame.h"
#include "qlboRecentDocuments.h"
#include "qlboServices.h"

#include <QStringList>

#include <algorithm>

namespace {

// A slot of the host services' windows.
template <class TMember>
TkvProgramSlot HostWindow(const char* aName, TMember aMember)
{
    return {QStringLiteral("host window ") + QLatin1String(aName),
            [aMember] { return HydraHostDatamodule && bool(HydraHostDatamodule->HostWindows().*aMember); }};
}

// The slots the start filled, by name.
QStringList& FilledSlotNames()
{
    static QStringList names;
    return names;
}

TkvProgramSlot Pane(const QString& aName)
{
    return {QStringLiteral("pane ") + aName, [aName] { return kvPaneRegistered(aName); }};
}

std::vector<TkvProgramSlot> MakeSlots()
{
    return {
        // Registries and factories.
        {QStringLiteral("edit-form factory"), [] { return bool(EditFormFactory); }},
        {QStringLiteral("browse-form factory"), [] { return kvgBrowseFormFactory != nullptr; }},
        {QStringLiteral("plug-in host module"), [] { return HydraHostDatamodule && PluginModuleManager; }},
        {QStringLiteral("report registry"), [] { return ReportRegistry && !ReportRegistry->MenuCaptions(plAdmin).isEmpty(); }},
        {QStringLiteral("list report registry"), [] { return ListReportRegistry != nullptr; }},
        {QStringLiteral("list reports"), [] { return ListReportsDataModule != nullptr; }},
        {QStringLiteral("recent documents"), [] { return DM_MRU_OpenList != nullptr; }},
        {QStringLiteral("job timer"), [] { return JobTimerController != nullptr; }},
        // What the host services open for the plug-ins.
        HostWindow("BrowseList", &TkvHostWindows::BrowseList),
        HostWindow("ItemNotInList", &TkvHostWindows::ItemNotInList),
        HostWindow("EditListMember", &TkvHostWindows::EditListMember),
        HostWindow("ShowHardNumbers", &TkvHostWindows::ShowHardNumbers),
        HostWindow("ManageTemplates", &TkvHostWindows::ManageTemplates),
        // The editors and windows of the edit library.
        {QStringLiteral("document editors' list browser"),
         [] { return bool(TBasicEditDocumentForm::ListBrowser()); }},
        {QStringLiteral("windows' permission level"), [] { return TBasicForm::HasPermissionLevelSource(); }},
        {QStringLiteral("dashboards' reports"), [] { return TBasicDashboardForm::HasReportOpener(); }},
        {QStringLiteral("notes report"), [] { return TContactNotesFrame::HasNotesReport(); }},
        {QStringLiteral("recent documents of the editors"), [] { return bool(qlRememberRecentDocument()); }},
        // The shell's lists and browsers.
        {QStringLiteral("open list printing"), [] { return bool(kvOpenListServices().Print); }},
        {QStringLiteral("open list job timer"), [] { return bool(kvOpenListServices().ShowJobTimer); }},
        {QStringLiteral("browser merge customers"), [] { return bool(kvBrowseListServices().MergeCustomers); }},
        {QStringLiteral("browser list reports"), [] { return bool(kvBrowseListServices().ListReports); }},
        {QStringLiteral("browser run list report"), [] { return bool(kvBrowseListServices().RunListReport); }},
        {QStringLiteral("browser mailing labels"), [] { return bool(kvBrowseListServices().MailingLabels); }},
        {QStringLiteral("deleted documents leave the recent items"),
         [] { return bool(qlDBServices().ForgetRecentDocument); }},
        Pane(kvOpenEstimatesFollowUpPane),
        Pane(kvFinDocOpenListPane),
        Pane(kvPurchaseOrderOpenListPane),
        // The printouts and the imports.
        {QStringLiteral("printouts' plug-in details"),
         [] { return kvPluginDetailsSource().Caption && kvPluginDetailsSource().Details; }},
        {QStringLiteral("first-generation machines source"), [] { return TQ1DataImporterForm::HasMachinesSource(); }},
        // The start.
        {QStringLiteral("plug-in loader"), [] { return kvgGodObject && kvgGodObject->HasPluginLoader(); }},
    };
}

} // namespace

const std::vector<TkvProgramSlot>& kvProgramSlots()
{
    static const std::vector<TkvProgramSlot> all = MakeSlots();
    return all;
}

QStringList kvEmptyProgramSlots()
{
    QStringList empty;
    for (const TkvProgramSlot& slot : kvProgramSlots())
        if (!slot.Filled())
            empty << slot.Name;
    return empty;
}

void kvFillProgramSlot(const QString& aSlot, const std::function<void()>& aFill)
{
    aFill();
    if (!FilledSlotNames().contains(aSlot))
        FilledSlotNames() << aSlot;
}

QStringList kvUnlistedProgramFills()
{
    QStringList unlisted;
    for (const QString& name : FilledSlotNames())
        if (std::none_of(kvProgramSlots().cbegin(), kvProgramSlots().cend(),
                         [&](const TkvProgramSlot& aSlot) { return aSlot.Name == name; }))
            unlisted << name;
    return unlisted;
}
