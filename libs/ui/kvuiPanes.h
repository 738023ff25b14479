#pragma once

// Panes that one part of the program shows inside a window of another part
// that cannot include it (the shell's follow-up navigator and document lists
// inside the dashboards of the editors): the part that owns the pane
// registers a factory under a name when it starts, the window asks for a
// pane by that name and gets none when nothing is registered.

#include <QString>

#include <functional>

class QMenu;
class QWidget;

using TkvPaneFactory = std::function<QWidget*(QWidget* aParent)>;

// An empty factory removes the name.
void kvRegisterPane(const QString& aName, TkvPaneFactory aFactory);
// A new pane made by the factory of that name, null when there is none.
QWidget* kvCreatePane(const QString& aName, QWidget* aParent);
// Whether a factory is registered under the name.
bool kvPaneRegistered(const QString& aName);

// The follow-up navigator of the open estimates.
inline const QString kvOpenEstimatesFollowUpPane = QStringLiteral("OpenEstimatesFollowUp");
// The open list of estimates and jobs, and that of purchase orders; their
// panes implement IkvDocumentListPane.
inline const QString kvFinDocOpenListPane = QStringLiteral("FinDocOpenList");
inline const QString kvPurchaseOrderOpenListPane = QStringLiteral("PurchaseOrderOpenList");

// The management reports that the customer and vendor dashboards open by
// their captions.
inline const QString cCustomerHistoryCaption = QStringLiteral("Customer History");
inline const QString cMaterialsByVendorCaption = QStringLiteral("Materials By Vendor");
inline const QString cConversionReportCaption = QStringLiteral("Estimate to Job Conversion Report");

// What a window that embeds a list of documents asks of it: the list with
// its own commands (edit, copy, delete, archive, status, print...) and its
// own following of stored and deleted documents, narrowed to the rows of
// one customer or vendor.
class IkvDocumentListPane
{
public:
    virtual ~IkvDocumentListPane() = default;

    // Reads the list (documents not archived); once, before any other call.
    virtual void InitializeList() = 0;
    // Only the rows whose column shows exactly that value.
    virtual void FilterRows(const QString& aColumn, const QString& aValue) = 0;
    // Only the documents of one customer or vendor, by its Id (none for an
    // empty Id): the database finds them through its index of the owner,
    // however many documents other owners have.
    virtual void FilterOwner(const QString& aOwnerID) = 0;
    virtual void SelectTopRow() = 0;
    // The documents the filters let through (also those not read yet).
    virtual int ItemCount() = 0;
    virtual int SelectedCount() = 0;
    // The list's commands, brought up to date with the selection each time
    // the menu opens.
    virtual QMenu* TasksMenu() = 0;
    // Archived documents shown with the others, or not.
    virtual void SetShowArchives(bool aShow) = 0;
    // The window's own handler of the list's "New ..." commands (given the
    // persistent class name of the new document); the list's archive
    // sub-menu is left to the window.
    virtual void EmbedIn(std::function<void(const QString& aClassName)> aNewDocument) = 0;
    // Called whenever rows come or go.
    virtual void SetOnItemsChanged(std::function<void()> aChanged) = 0;
};
