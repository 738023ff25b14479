#pragma once

#include "BinPacking_Intf.h"
#include "kvPackerRenderFrame.h"

// Shows one packed sheet on the flatbed pricing form: the sheet drawn to its
// proportions, its length written along the top and its width down the left.
class TBinPackerRenderFrame : public TPackerRenderFrame
{
    Q_OBJECT
public:
    static constexpr int cDesignedWidth = 209;
    static constexpr int cDesignedHeight = 164;
    // Room between the grey panel's edges and the picture.
    static constexpr int cImageMargin = 5;

    explicit TBinPackerRenderFrame(QWidget* aParent = nullptr);

    // Fits the main panel to a sheet aLength long and aWidth wide, writes both
    // sides with the unit's abbreviation and draws aPackedBin into the
    // picture. A null sheet leaves the picture as it was; sides that are not
    // positive leave the panel as it was.
    virtual void RefreshImage(double aWidth, double aLength, TQLUnit aUnits, const IPackedBinPtr& aPackedBin);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    // Places the bars, the grey panel, the picture and the shape inside
    // pnlMain.
    void LayOutMain();

    TDimensionBar fTopDimension;
    TShape* Shape1;
};
