#include "kvPlugin.h"

#include "kvError.h"
#include "kvPluginObject.h"
#include "kvuiBasicForm.h"
#include "kvuiFormConventions.h"

#include <QLayout>

TkvVisualPlugin::TkvVisualPlugin(QWidget* aParent)
    : QWidget(aParent)
    , fEventObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { HandleEvent(aEvent); }))
{
}

TkvVisualPlugin::~TkvVisualPlugin()
{
    // The observer goes first, so that no event reaches a window half gone.
    fEventObserver.reset();
}

void TkvVisualPlugin::SetDesignedClientSize(qint32 aWidth, qint32 aHeight)
{
    fDesiredClientWidth = aWidth;
    fDesiredClientHeight = aHeight;
    fTransparent = GetTransparent();
    setAutoFillBackground(!fTransparent);
}

void TkvVisualPlugin::FitDesignedClientSize(const QSize& aAtLeast)
{
    fFittedAtLeast = aAtLeast;
    // A control whose wish grew (a look-up filled) reaches every layout up
    // to the window before the window is asked.
    for (QWidget* child : findChildren<QWidget*>())
        child->updateGeometry();
    for (QLayout* layout : findChildren<QLayout*>())
        layout->invalidate();
    const QSize needed = sizeHint().expandedTo(aAtLeast);
    SetDesignedClientSize(needed.width(), needed.height());
    setMinimumSize(needed);
}

void TkvVisualPlugin::RefitDesignedClientSize()
{
    if (fFittedAtLeast.isValid())
        FitDesignedClientSize(fFittedAtLeast);
}

void TkvVisualPlugin::CloseQuery(bool& CanClose)
{
    if (OnCloseQuery)
        OnCloseQuery(CanClose);
    else
        CanClose = true;
}

void TkvVisualPlugin::AssignHost(IInterface* aHost)
{
    fHost = aHost;
    fHostServices = nullptr;
    if (aHost) {
        fHostServices = kvQuery<IQLHostServices>(aHost);
        if (!fHostServices)
            throw EkvError(QStringLiteral("Interface not supported"));
        // The plug-in objects of every library reach the host through
        // this one variable.
        HostServices = fHostServices;
    }
    HostServicesAssigned();
}

void TkvVisualPlugin::ShowParentedIn(QWidget* aParent)
{
    setParent(aParent);
    if (aParent && aParent->layout())
        aParent->layout()->addWidget(this);
    QWidget::show();
}

void TkvVisualPlugin::ApplyHostState()
{
    RefreshControls();
    if (fHostServices)
        ApplyUserPermissionLevel(fHostServices->UserPermissionLevel());
}

void TkvVisualPlugin::showEvent(QShowEvent* aEvent)
{
    QWidget::showEvent(aEvent);
    if (fConventionsApplied)
        return;
    fConventionsApplied = true;
    kvSetLayoutTabOrder(this);
    kvNameControlsByTheirLabels(this);
}

void TkvVisualPlugin::FireOK()
{
    if (fOnClickOK)
        fOnClickOK(this);
}

void TkvVisualPlugin::FireCancel()
{
    if (fOnClickCancel)
        fOnClickCancel(this);
}

qint32 TkvVisualPlugin::HelpContext() const
{
    return property("HelpContext").toInt();
}

void TkvVisualPlugin::SetHelpContext(qint32 aContext)
{
    setProperty("HelpContext", aContext);
}

void TkvVisualPlugin::ShowHelp() const
{
    TBasicForm::ShowHelp(HelpContext());
}
