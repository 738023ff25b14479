// The help window open at a page of the user guide, as F1 in the estimate
// editor opens it.
#include "GalleryWindows.h"

#include "kvHelpCatalog.h"
#include "kvHelpContextIDs.h"
#include "kvuiHelpWindow.h"

#include <memory>

void TGalleryWindows::HelpWindow()
{
    THelpWindow window(std::make_unique<TkvHelpCatalog>());
    window.ShowContext(kvHelpContextIDs::HC_ESTIMATE);
    Save(QStringLiteral("help-window"), &window);
}
