#pragma once

// What the small list-member editors share on top of the list-member base:
// the page caption and labels they rename, and number fields limited to a
// range (marked while out of it, refused on OK with the allowed range).

#include "kvuiBasicEditListObjectForm.h"

#include <vector>

class TBasicEditListEditor : public TBasicEditListObjectForm
{
    Q_OBJECT
public:
    TBasicEditListEditor(const QString& aClassName, QWidget* aParent = nullptr);

    void OKButtonClick() override;

protected:
    void InitializeDefaults() override;
    void AfterShow() override;
    // The caption of the properties page (kept over the list's caption).
    void SetPageCaption(const QString& aCaption);
    void NameLabel(const QString& aCaption);
    void DescriptionLabel(const QString& aCaption);
    void LimitRange(QLineEdit* aEdit, double aMinimum, double aMaximum);
    // False, with the field marked, focused and named, when a limited
    // field is out of its range.
    bool RangesHold();

private:
    struct TRange
    {
        QLineEdit* Edit;
        double Minimum;
        double Maximum;
    };
    bool InRange(const TRange& aRange) const;

    QString fPageCaption;
    std::vector<TRange> fRanges;
};
