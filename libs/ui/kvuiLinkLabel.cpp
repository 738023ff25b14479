#include "kvuiLinkLabel.h"

#include "kvuiGuard.h"
#include "kvuiWebGateway.h"

#include <QKeyEvent>
#include <QLabel>

QString kvLinkMarkup(const QString& aCaption, const QString& aTarget)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(aTarget.toHtmlEscaped(), aCaption.toHtmlEscaped());
}

namespace {

// A command link that holds the focus is followed by Enter, Return or Space,
// as a button is pressed: the label itself follows a link only once the
// keyboard has picked it among its anchors, which Tab into the label does not.
class TLinkKeys : public QObject
{
public:
    TLinkKeys(QLabel* aLabel, std::function<void()> aFollow) : QObject(aLabel), fFollow(std::move(aFollow))
    {
        aLabel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aEvent->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        auto* label = static_cast<QLabel*>(aWatched);
        if (!press || modifiers != Qt::NoModifier || key->isAutoRepeat() ||
            !label->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard))
            return false;
        fFollow();
        return true;
    }

private:
    std::function<void()> fFollow;
};

} // namespace

QLabel* kvNewLinkLabel(QWidget* aParent, const char* aName, const QString& aCaption, std::function<void()> aClick,
                       TkvLinkKeys aKeys)
{
    auto* label = new QLabel(kvLinkMarkup(aCaption), aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextFormat(Qt::RichText);
    // Reached by the keyboard, the label takes the focus (Tab) like a button.
    label->setTextInteractionFlags(aKeys == TkvLinkKeys::MouseAndKeyboard
                                       ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                       : Qt::LinksAccessibleByMouse);
    const auto follow = kvGuarded([click = std::move(aClick)] { click(); });
    QObject::connect(label, &QLabel::linkActivated, label, follow);
    new TLinkKeys(label, follow);
    return label;
}

void kvFollowWebLinks(QLabel* aLabel)
{
    aLabel->setTextFormat(Qt::RichText);
    aLabel->setOpenExternalLinks(false);
    QObject::connect(aLabel, &QLabel::linkActivated, aLabel, kvGuarded([](const QString& aLink) {
                         if (WebGate)
                             WebGate->SurfTo(aLink);
                     }));
}

void kvFollowMailLinks(QLabel* aLabel)
{
    aLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    aLabel->setOpenExternalLinks(true);
}

QString kvMailLinkMarkup(const QString& aAddress)
{
    return aAddress.isEmpty() ? QString()
                              : kvLinkMarkup(aAddress, QStringLiteral("mailto:") + aAddress);
}
