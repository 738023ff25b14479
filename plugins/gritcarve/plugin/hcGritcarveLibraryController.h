#pragma once

// The controller of the sandblasted-sign library: made when the library is
// loaded (with its factory and persistent classes); when it is handed the
// host it registers the pricing plug-in and the library's five lists.

#include "kvModuleController.h"

class TGritcarveLibraryController : public TkvModuleController
{
public:
    TGritcarveLibraryController();
    ~TGritcarveLibraryController() override;

    // The library's menu images; the plug-in's own is image 8.
    static QImage MenuImage(int aIndex);

protected:
    void HostChanged(IInterface* aHost) override;
};

// The plug-in's name, ID and caption.
inline const QString GritcarvePluginName = QStringLiteral("GritcarvePlugin");
inline const QString GritcarvePluginID = QStringLiteral("95E32A1B8D4E48B9B7F4E4EEE13BF4E5");
inline const QString GritcarveCaption = QStringLiteral("Sandblasted Signs");
// The lists of the sandblast masks and of the leafs, named by ID.
inline const QString SandblastMasksList = QStringLiteral("83A0F0D33ED04A63AE0A1FBAE0D86799");
inline const QString LeafsList = QStringLiteral("AD02C3F3E6934A8D932A38675E8DDBAF");
