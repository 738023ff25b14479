#pragma once

// The controller of the Ledgerbridge library: made when the library is
// loaded, with the three wizards' factories, the link's persistent classes
// and the map manager the wizards share; when it is handed the host it
// registers the wizards in the management menu under "QuickBooks Link".

#include "kvModuleController.h"

#include <memory>

class QImage;
class TkvQBMapManager;

class TLedgerbridgeController : public TkvModuleController
{
public:
    TLedgerbridgeController();
    ~TLedgerbridgeController() override;

    // Image 0 of the library's images: the category bitmap of the wizards.
    static QImage CategoryImage();

protected:
    void HostChanged(IInterface* aHost) override;

private:
    std::unique_ptr<TkvQBMapManager> fMapManager;
};
