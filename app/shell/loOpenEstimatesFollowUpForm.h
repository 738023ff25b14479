#pragma once

// "Open Estimates To Follow Up On": the follow-up navigator over the list
// of the open estimates older than the days chosen, oldest first, that
// moves with it; a double click on a row opens its estimate. The program
// opens it once, through Show().

#include "kvuiBasicChildForm.h"

class QTableView;
class TDMOpenEstimates;
class TFollowUpFrame;

class TOpenEstimatesFollowUpForm : public TBasicChildForm
{
    Q_OBJECT
public:
    // Over aList (null: DMOpenEstimates).
    explicit TOpenEstimatesFollowUpForm(QWidget* aParent = nullptr, TDMOpenEstimates* aList = nullptr);

    // The open window brought to the front, or a new one in the main
    // window (a window of its own when there is none).
    static TOpenEstimatesFollowUpForm* Show();

    TFollowUpFrame* FollowUpFrame() const { return fFrame; }
    QTableView* Grid() const { return grdOpenEstimates; }

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;

private:
    TDMOpenEstimates* fList;
    TFollowUpFrame* fFrame;
    QTableView* grdOpenEstimates;
};
