#pragma once

// The controller of the vehicle-wrap library: made when the library is
// loaded (with its factories and persistent classes); when it is handed the
// host it registers the pricing plug-in and the library's lists.

#include "kvModuleController.h"

class TAutofoilController : public TkvModuleController
{
public:
    TAutofoilController();
    ~TAutofoilController() override;

    // The 16 menu images; the library's own is image 15.
    static QImage MenuImage(int aIndex);

protected:
    void HostChanged(IInterface* aHost) override;
};

// The plug-in's name, ID and caption, and the vehicle editor's name.
inline const QString AutofoilPluginName = QStringLiteral("AutofoilPlugin");
inline const QString AutofoilPluginID = QStringLiteral("D78931DDE549477584AAA0EBC1A020AC");
inline const QString AutofoilCaption = QStringLiteral("Vehicle Wraps");
inline const QString EditVehicle2Name = QStringLiteral("EditVehicle2");
