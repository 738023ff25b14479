#include "kvuiSkinController.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

namespace {

struct TSkin
{
    const char* Name;
    QRgb Window, Button, Base, AlternateBase, Text, Highlight, HighlightedText;
};

// Light schemes with a quiet blue selection, a grey one and a dark one.
constexpr TSkin kSkins[] = {
    {"Office2013White", 0xffffffff, 0xfff3f3f3, 0xffffffff, 0xfff7f7f7, 0xff262626, 0xff2b579a, 0xffffffff},
    {"Office2013LightGray", 0xfff3f3f3, 0xffe6e6e6, 0xffffffff, 0xfff3f3f3, 0xff262626, 0xff2b579a, 0xffffffff},
    {"Office2013DarkGray", 0xffd4d4d4, 0xffc6c6c6, 0xfff0f0f0, 0xffe3e3e3, 0xff1e1e1e, 0xff2b579a, 0xffffffff},
    {"Charcoal", 0xff2d2d30, 0xff3e3e42, 0xff1e1e1e, 0xff262626, 0xfff1f1f1, 0xff007acc, 0xffffffff},
};

const TSkin* FindSkin(const QString& aName)
{
    for (const TSkin& skin : kSkins)
        if (aName == QLatin1String(skin.Name))
            return &skin;
    return nullptr;
}

QPalette StylePalette()
{
    return QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
}

} // namespace

QStringList TkvSkinController::SkinNames()
{
    QStringList names;
    for (const TSkin& skin : kSkins)
        names << QString::fromLatin1(skin.Name);
    return names;
}

QString TkvSkinController::DefaultSkinName()
{
    return QStringLiteral("Office2013White");
}

QPalette TkvSkinController::SkinPalette(const QString& aName)
{
    const TSkin* skin = FindSkin(aName);
    if (!skin)
        return StylePalette();
    QPalette palette(QColor::fromRgba(skin->Button), QColor::fromRgba(skin->Window));
    palette.setColor(QPalette::Base, QColor::fromRgba(skin->Base));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(skin->AlternateBase));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, QColor::fromRgba(skin->Text));
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(skin->Base));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(skin->Highlight));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(skin->HighlightedText));
    palette.setColor(QPalette::Link, QColor::fromRgba(skin->Highlight));
    const QColor disabled = QColor::fromRgba(skin->Text).lighter(qGray(skin->Text) > 128 ? 60 : 250);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

void TkvSkinController::SetSkinName(const QString& aName)
{
    fSkinName = aName;
    Apply();
}

void TkvSkinController::SetUseSkins(bool aUse)
{
    fUseSkins = aUse;
    Apply();
}

void TkvSkinController::Apply() const
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setPalette(fUseSkins ? SkinPalette(fSkinName) : StylePalette());
}
