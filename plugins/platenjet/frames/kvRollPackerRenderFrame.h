#pragma once

#include "BinPacking_Intf.h"
#include "kvPackerRenderFrame.h"

// Shows a packed roll on the flatbed pricing form: the start of the roll with
// its prints, and the roll's width across written down the left.
class TRollPackerRenderFrame : public TPackerRenderFrame
{
    Q_OBJECT
public:
    static constexpr int cDesignedWidth = 493;
    static constexpr int cDesignedHeight = 352;

    explicit TRollPackerRenderFrame(QWidget* aParent = nullptr);

    // Writes aRollHeight with the unit's abbreviation and draws aPackedRoll
    // into the picture; a null roll leaves the picture as it was.
    virtual void RefreshImage(double aRollHeight, TQLUnit aUnits, const IPackedRollPtr& aPackedRoll);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    // Fills the frame with the panels: the bar on the left, the picture in
    // the rest.
    void LayOut();
};
