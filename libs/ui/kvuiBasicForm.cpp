#include "kvuiBasicForm.h"

#include "kvEvents.h"
#include "kvuiFitToScreen.h"
#include "kvuiFormConventions.h"
#include "kvuiDMCodeSite.h"
#include "kvuiGuard.h"
#include "kvuiLiveSpelling.h"
#include "louiMessageDlgIntf.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>

namespace {
TBasicForm::TPermissionLevelSource gPermissionLevelSource;
TBasicForm::THelpViewer gHelpViewer;
} // namespace

TBasicForm::TBasicForm(QWidget* aParent)
    : QDialog(aParent)
    , fEventObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { DoObserveEvent(e); }))
{
    DisableWithoutHelp(AddCommand(QStringLiteral("actHelp"), tr("Help"), [this] { ShowHelp(HelpContext()); },
                                  QKeySequence(Qt::Key_F1)));
    // A window made with plain new announces itself once the event loop
    // runs, by which time its whole class is built.
    QMetaObject::invokeMethod(this, &TBasicForm::Created, Qt::QueuedConnection);
}

TBasicForm::~TBasicForm()
{
    Created();
    FreeVisualPluginControls();
    fEventObserver.reset();
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(new TkvFormEvent(kvecFormDestroyed, this, fClassName));
}

void TBasicForm::Created()
{
    if (fCreatedSent)
        return;
    fCreatedSent = true;
    fClassName = QString::fromLatin1(metaObject()->className());
    SendFormEvent(kvecFormCreated);
    FormCreated();
}

QString TBasicForm::FormClassName() const
{
    return fCreatedSent ? fClassName : QString::fromLatin1(metaObject()->className());
}

void TBasicForm::SendFormEvent(quint16 aCode)
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(new TkvFormEvent(aCode, this, FormClassName()));
}

QString TBasicForm::GetFormCaption()
{
    return windowTitle();
}

void TBasicForm::ApplyFormCaption()
{
    setWindowTitle(GetFormCaption());
}

void TBasicForm::InitializeDefaults()
{
    ApplyFormCaption();
    SendFormEvent(kvecFormDefaultsInitialized);
    ApplyPermissions();
}

void TBasicForm::ApplyPermissions()
{
    UpdateFormState();
    if (const auto level = LoggedInPermissionLevel())
        SetPermissionLevel(*level);
}

void TBasicForm::ObserveEvent(const TkvEvent& aEvent)
{
    switch (aEvent.Code()) {
    case kvecLoggedIn:
        BuildVisualPluginControls(fVisualPluginControls);
        update();
        break;
    case kvecLoggedOut:
        FreeVisualPluginControls();
        break;
    default:
        break;
    }
}

void TBasicForm::DoObserveEvent(const TkvEvent& aEvent)
{
    // What the window sends while it reacts is not delivered back to it.
    fEventObserver->SetEnabled(false);
    const auto enable = qScopeGuard([this] { fEventObserver->SetEnabled(true); });
    ObserveEvent(aEvent);
}

void TBasicForm::FreeVisualPluginControls()
{
    while (!fVisualPluginControls.empty()) {
        const QPointer<QWidget> control = fVisualPluginControls.back();
        fVisualPluginControls.pop_back();
        delete control.data();
    }
}

void TBasicForm::UpdateStateOn(QItemSelectionModel* aSelection)
{
    connect(aSelection, &QItemSelectionModel::selectionChanged, this, kvGuarded([this] { ApplyPermissions(); }));
    connect(aSelection, &QItemSelectionModel::currentChanged, this, kvGuarded([this] { ApplyPermissions(); }));
}

void TBasicForm::UpdateStateOn(QAbstractItemModel* aModel)
{
    const auto pass = kvGuarded([this] { ApplyPermissions(); });
    connect(aModel, &QAbstractItemModel::rowsInserted, this, pass);
    connect(aModel, &QAbstractItemModel::rowsRemoved, this, pass);
    connect(aModel, &QAbstractItemModel::dataChanged, this, pass);
    connect(aModel, &QAbstractItemModel::modelReset, this, pass);
    connect(aModel, &QAbstractItemModel::layoutChanged, this, pass);
}

void TBasicForm::UpdateStateOn(QMenu* aMenu)
{
    connect(aMenu, &QMenu::aboutToShow, this, kvGuarded([this] { ApplyPermissions(); }));
}

QAction* TBasicForm::AddCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler,
                                const QKeySequence& aShortcut)
{
    auto* action = new QAction(aText, this);
    action->setObjectName(aObjectName);
    if (!aShortcut.isEmpty()) {
        action->setShortcut(aShortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(action, &QAction::triggered, this, kvGuarded([handler = std::move(aHandler)] { handler(); }));
    addAction(action);
    return action;
}

void TBasicForm::FormShow()
{
    SendFormEvent(kvecFormShown);
    {
        // Also when the defaults fail: the window is no longer being set up.
        const auto done = qScopeGuard([this] { FInitializing = false; });
        InitializeDefaults();
    }
    AfterShow();
}

void TBasicForm::FormClose()
{
    SendFormEvent(kvecFormClosed);
}

void TBasicForm::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    if (aEvent->spontaneous() || fShowHandled)
        return;
    fShowHandled = true;
    Created();
    // The window is built by now: its tab order, default button and
    // accessible names are set once, before QDialog picks a default button.
    kvApplyFormConventions(this);
    kvAttachLiveSpelling(this);
    QWidget* first = nullptr;
    for (QWidget* stop : kvLayoutTabOrder(this)) {
        fTabOrder << stop;
        if (!first && stop->isEnabled() && !stop->isHidden())
            first = stop;
    }
    // The window opens on its first stop unless it chose another.
    if (first && !focusWidget())
        first->setFocus(Qt::OtherFocusReason);
    if (kvRunGuarded([this] { FormShow(); })) {
        // However it was sized, a window of its own opens with room for its
        // content as the show handler filled it: its wrapped texts get the
        // height they need at its width.
        if (isWindow())
            kvFitWindowToContent(this);
        return;
    }
    // A window that could not set itself up has nothing to show: its error is
    // said by now, and the window goes rather than staying open empty.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        },
        Qt::QueuedConnection);
}

void TBasicForm::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        if (!isModal()) {
            aEvent->ignore();
            return;
        }
        kvRunGuarded([this] {
            if (MayDiscardOnEscape())
                reject();
        });
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

bool TBasicForm::MayDiscardOnEscape()
{
    return !HoldsChanges() || kvAskDiscardChanges();
}

bool TBasicForm::focusNextPrevChild(bool aNext)
{
    QList<QWidget*> order;
    for (const QPointer<QWidget>& stop : fTabOrder)
        order << stop.data();
    if (QWidget* to = kvNextTabStop(order, focusWidget(), aNext)) {
        to->setFocus(aNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QDialog::focusNextPrevChild(aNext);
}

void TBasicForm::done(int aModalResult)
{
    if (fClosing) {
        QDialog::done(aModalResult);
        return;
    }
    bool mayClose = false;
    kvRunGuarded([&] { mayClose = CloseQuery(); });
    if (!mayClose)
        return;
    // A child window of the main window goes with its frame: the frame
    // would stay behind, empty, in the workspace.
    const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QPointer<TBasicForm> self(this);
    {
        fClosing = true;
        const auto closed = qScopeGuard([this] { fClosing = false; });
        kvRunGuarded([this] { FormClose(); });
        QDialog::done(aModalResult);
    }
    if (self && frame && frame->widget() == this && !isVisible())
        frame->close();
}

bool TBasicForm::MayClose()
{
    fOnlyAskedToClose = true;
    const auto asked = qScopeGuard([this] { fOnlyAskedToClose = false; });
    bool mayClose = false;
    kvRunGuarded([&] { mayClose = CloseQuery(); });
    return mayClose;
}

void TBasicForm::accept()
{
    done(mrOk);
}

void TBasicForm::reject()
{
    done(mrCancel);
}

void TBasicForm::SetPermissionLevelSource(TPermissionLevelSource aSource)
{
    gPermissionLevelSource = std::move(aSource);
}

std::optional<TkvUserPermissionLevel> TBasicForm::LoggedInPermissionLevel()
{
    return gPermissionLevelSource ? gPermissionLevelSource() : std::nullopt;
}

bool TBasicForm::HasPermissionLevelSource()
{
    return bool(gPermissionLevelSource);
}

void TBasicForm::SetHelpViewer(THelpViewer aViewer)
{
    gHelpViewer = std::move(aViewer);
}

bool TBasicForm::HelpAvailable()
{
    return bool(gHelpViewer);
}

QString TBasicForm::NoHelpHint()
{
    return tr("There is no help for this yet.");
}

void TBasicForm::DisableWithoutHelp(QWidget* aControl)
{
    if (!aControl || HelpAvailable())
        return;
    aControl->setEnabled(false);
    aControl->setToolTip(NoHelpHint());
}

void TBasicForm::DisableWithoutHelp(QAction* aCommand)
{
    if (!aCommand || HelpAvailable())
        return;
    aCommand->setEnabled(false);
    aCommand->setToolTip(NoHelpHint());
}

void TBasicForm::ShowHelp(qint32 aHelpContext)
{
    if (gHelpViewer)
        gHelpViewer(aHelpContext);
    else
        CSMisc.Send(QStringLiteral("Help context"), aHelpContext);
}
