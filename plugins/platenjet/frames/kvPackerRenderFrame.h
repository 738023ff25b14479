#pragma once

#include "PackerFrameParts.h"

#include <QFrame>

// What the sheet and roll frames share: a white background panel holding the
// cream main panel, with the dimension bar down its left side and the grey
// panel with the picture of the packing beside it.
class TPackerRenderFrame : public QFrame
{
    Q_OBJECT
protected:
    TPackerRenderFrame(const QString& aName, const QSize& aDesignedSize, QWidget* aParent);

    // Draws aPacking with a new renderer of the default style into a new
    // picture of Image6's size; nothing changes without a packing.
    template <class TPackingRenderer, class TPacking>
    void DrawPicture(const TPacking* aPacking)
    {
        if (!aPacking)
            return;
        TPackingRenderer renderer;
        QImage bitmap;
        renderer.Render(aPacking, bitmap, Image6->width(), Image6->height());
        if (!bitmap.isNull())
            Image6->SetPicture(bitmap);
    }

    TColorPanel* pnlBkgnd;
    TColorPanel* pnlMain;
    TDimensionBar fLeftDimension;
    TColorPanel* ThePanel;
    TImage* Image6;
};
