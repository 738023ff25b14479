#pragma once

// The strip across the top of a window that names it: a caption in large
// bold type on a panel of its own colour, white or a dark one (the caption
// is then white). A window adds its icon before the caption, or buttons
// after it, in the panel's row.

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;

class TkvCaptionPanel : public QFrame
{
public:
    // A panel named "CaptionPanel" whose caption label is named aLabelName.
    TkvCaptionPanel(QWidget* aParent, const char* aLabelName, const QString& aCaption = QString(),
                    const QColor& aBackground = Qt::white);

    QLabel* Caption() const { return fCaption; }
    // The caption, stretched to take what room the row leaves.
    QHBoxLayout* Row() const { return fRow; }

private:
    QLabel* fCaption;
    QHBoxLayout* fRow;
};
