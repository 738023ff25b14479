#include "kvuiBasicChildForm.h"

#include "kvAssert.h"
#include "kvRegistry.h"
#include "kvuiDM_Assets.h"
#include "kvuiDMCodeSite.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "kvuiWindowPlacement.h"

#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPointer<QMdiArea> gMainMdiArea;

const QString cFormStates = QStringLiteral("Form States\\");
const QString cLeft = QStringLiteral("Left");
const QString cTop = QStringLiteral("Top");
const QString cWidth = QStringLiteral("Width");
const QString cHeight = QStringLiteral("Height");
const QString cWindowState = QStringLiteral("WindowState");

// The stored window states: normal, minimised, maximised.
enum : qint32 { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

} // namespace

TBasicChildForm::TBasicChildForm(QWidget* aParent)
    : TBasicForm(aParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fMainPanel = new QFrame(this);
    fMainPanel->setObjectName(QStringLiteral("MainPanel"));
    fMainPanel->setFrameShape(QFrame::NoFrame);
    layout->addWidget(fMainPanel);
}

TBasicChildForm::~TBasicChildForm() = default;

void TBasicChildForm::SetMainPanel(QFrame* aPanel)
{
    kvAssert(fMainPanel->children().isEmpty(), QStringLiteral("The main panel is replaced after use"));
    aPanel->setParent(this);
    delete layout()->replaceWidget(fMainPanel, aPanel);
    delete fMainPanel;
    fMainPanel = aPanel;
}

void TBasicChildForm::FormCreated()
{
    TBasicForm::FormCreated();
    if (HelpContext() == 0)
        CSErrors.SendWarning(QStringLiteral("HelpContext not defined for form ") + windowTitle());
}

void TBasicChildForm::SetFormDataHasChanged(bool aValue)
{
    FFormDataHasChanged = aValue;
    FormDataChanged();
}

void TBasicChildForm::SaveFormData()
{
    SetFormDataHasChanged(false);
}

void TBasicChildForm::CancelFormData()
{
    SetFormDataHasChanged(false);
}

void TBasicChildForm::InitializeDefaults()
{
    TBasicForm::InitializeDefaults();
    RestoreFormState();
}

void TBasicChildForm::AfterShow()
{
    TBasicForm::AfterShow();
    SetFormDataHasChanged(false);
}

void TBasicChildForm::FormClose()
{
    TBasicForm::FormClose();
    SaveFormState();
    if (fBinding && fClosingResult != mrOk)
        fBinding->CancelChanges();
}

bool TBasicChildForm::HoldsChanges()
{
    return fBinding ? HoldsEditsOnScreen(fBinding) : FormDataHasChanged();
}

void TBasicChildForm::WatchEditsOnScreen(TkvObjectBinding* aBinding)
{
    connect(aBinding, &TkvObjectBinding::Changed, this, [this] {
        if (isVisible())
            fEditedOnScreen = true;
    });
}

bool TBasicChildForm::HoldsEditsOnScreen(const TkvObjectBinding* aBinding) const
{
    // Only what the user changed in the open window: a new object's
    // defaults, set before it was shown, are nothing to lose.
    return fEditedOnScreen && !aBinding->ReadOnly() && (FormDataHasChanged() || aBinding->IsModified());
}

void TBasicChildForm::FollowBinding(TkvObjectBinding* aBinding)
{
    if (fBinding)
        fBinding->disconnect(this);
    fBinding = aBinding;
    if (!aBinding)
        return;
    connect(aBinding, &TkvObjectBinding::ModifiedChanged, this,
            kvGuarded([this](bool aModified) { SetFormDataHasChanged(aModified); }));
    WatchEditsOnScreen(aBinding);
    connect(aBinding, &QObject::destroyed, this, [this, aBinding] {
        if (fBinding == aBinding)
            fBinding = nullptr;
    });
    SetFormDataHasChanged(aBinding->IsModified());
}

void TBasicChildForm::done(int aModalResult)
{
    if (aModalResult == mrOk && fBinding && !fBinding->ReadOnly()) {
        QPointer<QWidget> offending;
        const bool posted = kvRunGuarded([&] {
            try {
                fBinding->PostChanges();
            } catch (const TkvBindingError& e) {
                offending = e.Control();
                throw; // shown by the guard
            }
        });
        if (!posted) {
            // The field the message names, on whatever page holds it.
            for (QWidget* w = offending; w; w = w->parentWidget())
                if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) {
                    if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget()))
                        tabs->setCurrentWidget(w);
                    else
                        pages->setCurrentWidget(w);
                }
            if (offending)
                offending->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    fClosingResult = aModalResult;
    TBasicForm::done(aModalResult);
}

int TBasicChildForm::GoModal(TPosition aPosition, bool aToolWindow)
{
    fPosition = aPosition;
    FIsModeless = false;
    setWindowFlags((aToolWindow ? Qt::Tool : Qt::Dialog) | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(aToolWindow);
    // A dialog without a saved position opens centred over the active
    // window, or on the screen when there is none.
    return exec();
}

void TBasicChildForm::GoModeless(TPosition aPosition, bool aAsMDIChild)
{
    FIsModeless = true;
    fPosition = aPosition;
    setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea* area = aAsMDIChild ? MainMdiArea() : nullptr;
    QWidget* main = area ? area->window() : nullptr;
    if (main)
        main->setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([main] {
        if (main)
            main->setUpdatesEnabled(true);
    });
    BeforeGoModeless();
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (DM_Assets)
            sub->setWindowIcon(DM_Assets->ProgramIcon());
        sub->show();
    } else {
        setWindowFlags(Qt::Window);
        show();
    }
}

bool TBasicChildForm::event(QEvent* aEvent)
{
    const bool handled = TBasicForm::event(aEvent);
    if (aEvent->type() == QEvent::LayoutRequest && isVisible())
        GrowToContent();
    return handled;
}

void TBasicChildForm::GrowToContent()
{
    QWidget* frame = Frame();
    if (!layout() || (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize least = layout()->totalMinimumSize();
    const QSize lack = (least - size()).expandedTo(QSize(0, 0));
    if (lack.isNull())
        return;
    QRect room;
    if (frame->isWindow()) {
        if (const QScreen* screen = frame->screen())
            room = screen->availableGeometry();
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
        room = QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size());
    }
    QRect grown(frame->geometry().topLeft(), frame->size() + lack);
    if (room.isValid()) {
        grown = kvPlaceOnScreens(grown, {room});
        grown.setSize(grown.size().expandedTo(frame->size()));
    }
    const QSize around = frame->size() - size();
    frame->setGeometry(grown);
    // A least size set when the window opened follows its content, as far
    // as the room lets the window grow.
    if (!minimumSize().isNull())
        setMinimumSize(minimumSize().expandedTo(least.boundedTo(grown.size() - around)));
}

QWidget* TBasicChildForm::Frame() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<TBasicChildForm*>(this);
}

QString TBasicChildForm::FormStateSection() const
{
    QString name = QString::fromLatin1(metaObject()->className()).mid(1);
    if (const QString subject = FormStateSubject(); !subject.isEmpty())
        name += QLatin1Char(' ') + subject;
    return name + QStringLiteral("State");
}

void TBasicChildForm::TakeOverCaptionFormState()
{
    // Kept under the caption, windows of one caption shared a size (the
    // editors of new members of different lists all being "New Entry"),
    // and a window lost its size with a new caption. What was kept so is a
    // start for a window that has kept nothing under its own name yet.
    TkvRegIniFile* reg = RegGate->RegCU();
    const QString own = cFormStates + FormStateSection();
    const QString byCaption = cFormStates + windowTitle() + QStringLiteral("FormState");
    if (windowTitle().isEmpty() || own == byCaption || reg->SectionExists(own) || !reg->SectionExists(byCaption))
        return;
    for (const QString& ident : reg->ReadSection(byCaption))
        reg->WriteString(own, ident, reg->ReadString(byCaption, ident, QString()));
}

void TBasicChildForm::SaveFormState()
{
    if (!RegGate)
        return;
    TkvRegIniFile* reg = RegGate->RegCU();
    const QString section = cFormStates + FormStateSection();
    const QWidget* frame = Frame();
    const Qt::WindowStates states = frame->windowState();
    const qint32 state = states.testFlag(Qt::WindowMaximized) ? wsMaximized
                       : states.testFlag(Qt::WindowMinimized) ? wsMinimized
                                                              : wsNormal;
    reg->WriteInteger(section, cWindowState, state);
    if (state != wsNormal)
        return; // the size and place to restore to stay as saved before
    const QRect r = frame->isWindow() ? frame->normalGeometry() : frame->geometry();
    reg->WriteInteger(section, cLeft, r.x());
    reg->WriteInteger(section, cTop, r.y());
    reg->WriteInteger(section, cWidth, r.width());
    reg->WriteInteger(section, cHeight, r.height());
}

void TBasicChildForm::RestoreFormState()
{
    if (!RegGate)
        return;
    TakeOverCaptionFormState();
    const TkvRegIniFile* reg = RegGate->RegCU();
    const QString section = cFormStates + FormStateSection();
    QWidget* frame = Frame();
    const qint32 width = reg->ReadInteger(section, cWidth, 0);
    const qint32 height = reg->ReadInteger(section, cHeight, 0);
    if (width > 0 && height > 0) {
        QRect saved(reg->ReadInteger(section, cLeft, frame->x()), reg->ReadInteger(section, cTop, frame->y()), width,
                    height);
        // Whatever was remembered under the caption (another window of the
        // same caption, a font since grown), the window never opens smaller
        // than its content needs. It grows before it is placed, so that it
        // is the grown window that lies within the screen or work area.
        if (layout())
            layout()->activate();
        const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
        saved.setSize(saved.size().expandedTo(least));
        if (frame->isWindow()) {
            // Frame and all: the window manager frames the window after
            // it shows, and its title bar must be on the screen.
            saved = kvPlaceFramedOnScreens(saved, kvFrameMargins(frame), kvAvailableScreens());
        } else if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
            // A child window comes back within the main window's work area,
            // which may be smaller than when it was closed.
            saved = kvPlaceOnScreens(saved, {QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size())});
        }
        // Content larger than the whole area still gets its room, from the
        // area's top left corner.
        saved.setSize(saved.size().expandedTo(least));
        frame->setGeometry(saved);
    }
    if (reg->ReadInteger(section, cWindowState, wsNormal) == wsMaximized)
        frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
}

void TBasicChildForm::SetMainMdiArea(QMdiArea* aArea)
{
    gMainMdiArea = aArea;
}

QMdiArea* TBasicChildForm::MainMdiArea()
{
    return gMainMdiArea.data();
}
