#pragma once

// Renders each window of the program to a PNG file in a folder.

#include <QDir>
#include <QStringList>

class TGallerySample;
class QWidget;

class TGalleryWindows
{
public:
    TGalleryWindows(const TGallerySample& aSample, const QString& aFolder);

    // Renders every window; the files written, in order.
    QStringList RenderAll();

private:
    // Shows the window, lets it lay itself out and paint, and saves it.
    void Save(const QString& aName, QWidget* aWindow);

    void MessageDialogs();
    void ProgressWindow();
    void Wizard();
    void DateRangePicker();
    void ListWindows();
    void TermsEditor();
    void DiscountEditor();
    void SalesTaxGroup();
    void Notepads();
    void ShadeLines();
    void ClassGlyphs();
    void ShellWindows();

    const TGallerySample& fSample;
    QDir fFolder;
    QStringList fWritten;
};
