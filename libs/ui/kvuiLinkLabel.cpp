#include "kvuiLinkLabel.h"

#include "kvuiGuard.h"
#include "kvuiWebGateway.h"

#include <QLabel>

QString kvLinkMarkup(const QString& aCaption, const QString& aTarget)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(aTarget.toHtmlEscaped(), aCaption.toHtmlEscaped());
}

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
    QObject::connect(label, &QLabel::linkActivated, label, kvGuarded([click = std::move(aClick)] { click(); }));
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
