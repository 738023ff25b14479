/*
 * Sets up the library for its host: the controller supplies the model, the class factories and the
 * wizard factories when it is constructed, and offers the wizards for the management menu once a
 * host arrives. It owns the map manager and publishes it through the global QBMapManager, which
 * the wizards read. That pointer is therefore good only while the controller lives.
 */
#include "hcLedgerbridgeController.h"

#include "kvConfigureLedgerbridgePlugin.h"
#include "kvExportTransactionsToQBPlugin.h"
#include "kvLedgerbridgeCustomerImportForm.h"
#include "kvLedgerbridgeMaps.h"
#include "kvLedgerbridgeModel.h"
#include "kvPlugin.h"

#include <QImage>
#include <QPainter>

namespace {

// A wizard as the host's menu gets it. The ID is held by reference, so the constant it is bound to
// must outlive the table.
struct TLedgerbridgeWizard
{
    const char* Name;
    const QString& ID;
    const char* MenuCaption;
};

// In the order of the management menu.
const TLedgerbridgeWizard cWizards[] = {
    {"ConfigureLedgerbridgePlugin", ConfigureLedgerbridgePluginID, "Configure Quickbooks Link"},
    {"LedgerbridgeCustomerImportPlugin", LedgerbridgeCustomerImportPluginID, "Import Contacts From QuickBooks"},
    {"ExportTransactionsToQBPlugin", ExportTransactionsToQBPluginID, "Export Transactions To QuickBooks"},
};

} // namespace

TLedgerbridgeController::TLedgerbridgeController()
    : TkvModuleController(QStringLiteral("Ledgerbridge.Library")), fMapManager(std::make_unique<TkvQBMapManager>())
{
    SetModelResource(LedgerbridgeModelXML());
    for (const auto& [name, factory] : LedgerbridgeClassFactories())
        AddClassFactory(name, factory);
    // The global only borrows the manager; ownership stays with fMapManager.
    QBMapManager = fMapManager.get();
    // The factory names here are the same as the names in cWizards, under which HostChanged
    // registers the wizards; change them together.
    AddPluginFactory<TkvVisualPluginInstance<TConfigureLedgerbridgePlugin>>(
        QStringLiteral("ConfigureLedgerbridgePlugin"), QStringLiteral("Configure Quickbooks Link"));
    AddPluginFactory<TkvVisualPluginInstance<TLedgerbridgeCustomerImportPlugin>>(
        QStringLiteral("LedgerbridgeCustomerImportPlugin"), QStringLiteral("Import Quickbooks Customers"));
    AddPluginFactory<TkvVisualPluginInstance<TExportTransactionsToQBPlugin>>(
        QStringLiteral("ExportTransactionsToQBPlugin"), QStringLiteral("Export Transactions To QuickBooks"));
}

// Clears the global only while it still points to this controller's manager, so a pointer set by
// someone else survives. The manager itself goes after this body, when the members are destroyed.
TLedgerbridgeController::~TLedgerbridgeController()
{
    if (QBMapManager == fMapManager.get())
        QBMapManager = nullptr;
}

QImage TLedgerbridgeController::CategoryImage()
{
    // A ledger page with an arrow across: the shop's data carried over.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the transparent colour of menu bitmaps
    QPainter p(&image);
    p.setPen(QColor(40, 90, 40));
    p.setBrush(QColor(220, 240, 220));
    p.drawRect(2, 1, 11, 13);
    p.setPen(QColor(120, 160, 120));
    // Draws three ruled lines, at y = 4, 7 and 10; the next step, 13, is past the limit.
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(4, y, 11, y);
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.drawLine(1, 8, 14, 8);
    p.drawLine(11, 5, 14, 8);
    p.drawLine(11, 11, 14, 8);
    return image;
}

// A null host is ignored and registers nothing. A host without the needed services raises an error
// before the first wizard is registered, so there is no partial menu from that cause.
void TLedgerbridgeController::HostChanged(IInterface* aHost)
{
    if (!aHost)
        return;
    const auto services = kvQuery<IQLHostServices>(aHost);
    if (!services)
        throw EkvError(QStringLiteral("Interface not supported"));
    const QImage bitmap = CategoryImage();
    for (const TLedgerbridgeWizard& wizard : cWizards)
        services->RegisterVisualPlugin(QLatin1String(wizard.Name), wizard.ID, kvrmManagement,
                                       QLatin1String(wizard.MenuCaption), QStringLiteral("QuickBooks Link"), QImage(),
                                       bitmap);
}

KV_EXPORT_MODULE_CONTROLLER(TLedgerbridgeController)
