#pragma once

// The controller of the Fundamod library: made when the library is loaded
// (with its factories and persistent classes); when it is handed the host
// it registers the hourly-rate wizard in the management menu and, in a
// build with the developer tools, the test plug-in in the debug menu. The
// machines import is not registered: the importer creates it by name.

#include "kvModuleController.h"

class TkvFundamodController : public TkvModuleController
{
public:
    TkvFundamodController();
    ~TkvFundamodController() override;

    // Image 0 of the library's menu images: the wizard's.
    static QImage MenuImage(int aIndex);

protected:
    void HostChanged(IInterface* aHost) override;
};
