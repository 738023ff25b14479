#pragma once

// The skin of the user interface, kept in the user's settings ("SkinName",
// default "Office2013White"; "UseSkins", default on) and applied through the
// main window's skin controller.

#include <QString>

class TkvSkinController;

class TAppearanceController
{
public:
    // Applies the stored skin name and flag to the controller.
    explicit TAppearanceController(TkvSkinController* aSkinController);
    bool GetUseSkins() const;
    // Each applies and stores its value.
    void SetSkinName(const QString& aName);
    void SetUseSkins(bool aUse);

private:
    TkvSkinController* FSkinController;
};
