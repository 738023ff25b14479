// The help window open at a page of the user guide, as F1 in the estimate
// editor opens it, once its contents are read, in its frame.
#include "GalleryWindows.h"

#include "kvHelpCatalog.h"
#include "kvHelpContextIDs.h"
#include "kvuiHelpWindow.h"

#include <QEventLoop>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QTimer>

#include <memory>

void TGalleryWindows::HelpWindow()
{
    THelpWindow window(std::make_unique<TkvHelpCatalog>());
    window.ShowContext(kvHelpContextIDs::HC_ESTIMATE);
    // The contents are read in the background; a guide that cannot be read
    // leaves them empty, so the wait has an end.
    if (window.Catalog()->IsAvailable()) {
        QEventLoop loop;
        QObject::connect(window.Catalog()->Engine()->contentModel(), &QHelpContentModel::contentsCreated, &loop,
                         &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Save(QStringLiteral("help-window"), &window, true);
}
