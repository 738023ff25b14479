#include "UiTestSupport.h"

#include "kvHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

TScopedMemorySettings::TScopedMemorySettings()
    : fPrevious(kvgSettings), fSettings(new TMemorySettings)
{
    kvgSettings = TkvIntfPtr<IQLSettings>(fSettings);
}

TScopedMemorySettings::~TScopedMemorySettings()
{
    kvgSettings = fPrevious;
}

void kvWhenModal(std::function<void()> aAction)
{
    QTimer::singleShot(0, qApp, [action = std::move(aAction)] { action(); });
}

void kvProcessEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
