#pragma once

// The controller of the flatbed-printing library: made when the library is
// loaded (with its factories and persistent classes); when it is handed the
// host it registers the pricing plug-in and the library's lists.

#include "kvModuleController.h"

class TPlatenjetController : public TkvModuleController
{
public:
    TPlatenjetController();
    ~TPlatenjetController() override;

    // The 16 menu images; the library's own is image 14.
    static QImage MenuImage(int aIndex);

protected:
    void HostChanged(IInterface* aHost) override;
};

// The plug-in's name, ID and caption.
inline const QString PlatenjetPluginName = QStringLiteral("PlatenjetPlugin");
inline const QString PlatenjetPluginID = QStringLiteral("4F39B13C4DD9432C96FBA65590D3B790");
inline const QString PlatenjetCaption = QStringLiteral("Flatbed Digital Printing");
