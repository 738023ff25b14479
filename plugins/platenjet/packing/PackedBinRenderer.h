#pragma once

#include "Renderer.h"

class QImage;

// Draws one packed sheet: the sheet, every print and its margin box, and
// the sheet's outline once more on top.
class TPackedBinRenderer : public TRenderer
{
public:
    // The picture becomes aWidth x aHeight pixels; a null sheet leaves it as
    // it was.
    void Render(const IPackedBin* aPackedBin, QImage& aBitmap, int aWidth, int aHeight);
};
