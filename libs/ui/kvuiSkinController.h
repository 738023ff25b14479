#pragma once

// The program's skins: named colour schemes laid over the program's style.
// While skins are used, the chosen skin's palette is the application's;
// while they are not, the style's own palette is. Setting a name or the flag
// applies it at once (when there is an application to apply it to).

#include <QPalette>
#include <QString>
#include <QStringList>

class TkvSkinController
{
public:
    // The skins a user can choose, the default first.
    static QStringList SkinNames();
    static QString DefaultSkinName();
    // The palette of a skin; the style's own palette for a name that is no
    // skin.
    static QPalette SkinPalette(const QString& aName);

    QString SkinName() const { return fSkinName; }
    void SetSkinName(const QString& aName);
    bool UseSkins() const { return fUseSkins; }
    void SetUseSkins(bool aUse);

private:
    void Apply() const;

    QString fSkinName = DefaultSkinName();
    bool fUseSkins = false;
};
