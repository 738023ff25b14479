#pragma once

// The base of the dashboards: a child window with a navy caption panel
// at the top carrying the dashboard's title.

#include "kvuiBasicChildForm.h"

class QLabel;

class TBasicDashboardForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicDashboardForm(QWidget* aParent = nullptr);

    QLabel* TitleLabel() const { return lblTitle; }
    // The panel below the caption that a dashboard fills.
    QWidget* Body() const { return fBody; }

    // The text with every "&" doubled, so that a name shows its ampersands
    // inside a command's caption.
    static QString DoubleAmpersands(const QString& aText);

private:
    QLabel* lblTitle;
    QWidget* fBody;
};
