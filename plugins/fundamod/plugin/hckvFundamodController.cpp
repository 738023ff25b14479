/*
 * Sets up a plug-in library in two stages. Construction adds the plug-in factories, the model
 * resource and the persistent classes; the visual plug-ins are announced later, in HostChanged,
 * because that takes the services of a host. The plug-in names are the same strings in both
 * stages, so a rename has to be made in both places.
 */
#include "hckvFundamodController.h"

#include "kvFundamodModel.h"
#include "kvHRWModel.h"
#include "kvHourlyRateWizard.h"
#include "kvPlugin.h"
#include "kvPluginLists.h"
#include "kvQ1MachinesPlugin.h"
#include "kvTestPlugin.h"

#include <QImage>
#include <QPainter>

TkvFundamodController::TkvFundamodController()
    : TkvModuleController(QStringLiteral("kvFundamod.Library"))
{
    AddPluginFactory<TkvVisualPluginInstance<THourlyRateWizard>>(QStringLiteral("HourlyRateWizard"),
                                                                 QStringLiteral("Hourly Rate Wizard"));
#ifdef QUILLARY_DEV_TOOLS
    AddPluginFactory<TkvVisualPluginInstance<TTestVisualPlugin>>(QStringLiteral("TestVisualPlugin"),
                                                                 QStringLiteral("Debug Test Plugin"));
#endif
    AddPluginFactory<TkvQ1MachinesPlugin>(Q1MachinesPluginName);
    SetModelResource(FundamodModelXML());
    for (const auto& [name, factory] : FundamodClassFactories())
        AddClassFactory(name, factory);
}

TkvFundamodController::~TkvFundamodController() = default;

// aIndex is ignored: the one drawing is returned whatever index is asked for.
QImage TkvFundamodController::MenuImage(int)
{
    // A clock face over a coin: time priced.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the transparent colour of menu bitmaps
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    // Both hands start at the centre of the coin, (8, 8): the long one goes 5 pixels up and the
    // short one 4 pixels right, which reads as three o'clock.
    p.drawLine(8, 8, 8, 3);
    p.drawLine(8, 8, 12, 8);
    return image;
}

void TkvFundamodController::HostChanged(IInterface* aHost)
{
    // A null host offers no services to register with, so nothing is done.
    if (!aHost)
        return;
    const QImage bitmap = MenuImage(0);
    const auto services = kvHostServicesOf(aHost);
    services->RegisterVisualPlugin(QStringLiteral("HourlyRateWizard"), HourlyRateWizardID, kvrmManagement,
                                   QStringLiteral("Hourly Rate Wizard"), QString(), bitmap, QImage());
#ifdef QUILLARY_DEV_TOOLS
    services->RegisterVisualPlugin(QStringLiteral("TestVisualPlugin"), TestVisualPluginID, kvrmDebug,
                                   QStringLiteral("Test Plugin"), QString(), QImage(), QImage());
#endif
}

KV_EXPORT_MODULE_CONTROLLER(TkvFundamodController)
