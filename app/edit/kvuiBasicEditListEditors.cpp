/*
 * Adds renamed captions and limited number fields to the list-member editor. Limits collected by
 * LimitRange are used twice: AfterShow watches the fields and marks them while the user types, and
 * RangesHold checks them all again on OK, before the base applies anything. Both rely on InRange,
 * so the mark and the refusal agree on the bounds.
 */
#include "kvuiBasicEditListEditors.h"

#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

TBasicEditListEditor::TBasicEditListEditor(const QString& aClassName, QWidget* aParent)
    : TBasicEditListObjectForm(aParent)
{
    // Replaces the general member class that the base constructor has set.
    Exposer()->SetSubjectClass(aClassName);
}

void TBasicEditListEditor::SetPageCaption(const QString& aCaption)
{
    fPageCaption = aCaption;
    BasePageControl()->setTabText(BasePageControl()->indexOf(BaseInfoPage()), aCaption);
}

void TBasicEditListEditor::NameLabel(const QString& aCaption)
{
    if (auto* label = qobject_cast<QLabel*>(BaseInfoLayout()->labelForField(NameEdit())))
        label->setText(aCaption);
}

void TBasicEditListEditor::DescriptionLabel(const QString& aCaption)
{
    if (auto* label = qobject_cast<QLabel*>(BaseInfoLayout()->labelForField(DescriptionMemo())))
        label->setText(aCaption);
}

void TBasicEditListEditor::InitializeDefaults()
{
    // The base names this tab after the list, so a caption of our own has to be set afterwards.
    TBasicEditListObjectForm::InitializeDefaults();
    if (!fPageCaption.isEmpty())
        BasePageControl()->setTabText(BasePageControl()->indexOf(BaseInfoPage()), fPageCaption);
}

bool TBasicEditListEditor::InRange(const TRange& aRange) const
{
    // Both bounds are allowed: with 0 to 100, 100 holds and 100.5 does not. Text that gives no
    // number holds too, being left to the check of typed values.
    const auto value = kvParseDisplayFloat(aRange.Edit->text());
    return !value || (*value >= aRange.Minimum && *value <= aRange.Maximum);
}

void TBasicEditListEditor::LimitRange(QLineEdit* aEdit, double aMinimum, double aMaximum)
{
    // Register before the window is shown: AfterShow connects only the fields known by then,
    // though RangesHold checks later ones as well.
    fRanges.push_back({aEdit, aMinimum, aMaximum});
}

void TBasicEditListEditor::AfterShow()
{
    TBasicEditListObjectForm::AfterShow();
    // After the base's own watch of typed numbers, so that a number out of
    // its range stays marked.
    for (const TRange& range : fRanges) {
        if (range.Edit->property("kvRangeWatched").toBool())
            continue;
        range.Edit->setProperty("kvRangeWatched", true);
        // Qt calls slots in the order they were connected, so this one has the last say over the
        // base's mark. Unreadable text is skipped, which leaves the base's mark and reason
        // standing.
        connect(range.Edit, &QLineEdit::textChanged, this, kvGuarded([this, range] {
                    if (kvParseDisplayFloat(range.Edit->text()))
                        MarkInvalid(range.Edit, !InRange(range),
                                    tr("From %1 to %2.")
                                        .arg(QLocale().toString(range.Minimum), QLocale().toString(range.Maximum)));
                }));
    }
}

bool TBasicEditListEditor::RangesHold()
{
    // Stops at the first field out of range, so the user gets one message at a time.
    for (const TRange& range : fRanges)
        if (!InRange(range)) {
            const QString message = tr("%1 must be from %2 to %3.")
                                        .arg(kvControlCaption(range.Edit), QLocale().toString(range.Minimum),
                                             QLocale().toString(range.Maximum));
            MarkInvalid(range.Edit, true, message);
            FocusControl(range.Edit);
            DialogService->ShowError(message);
            FocusControl(range.Edit);
            return false;
        }
    return true;
}

void TBasicEditListEditor::OKButtonClick()
{
    // Moving the focus ends the edit in the current field, so its focus-out handling has run
    // before the ranges are read.
    OKButton()->setFocus(Qt::OtherFocusReason);
    if (!RangesHold())
        return;
    TBasicEditListObjectForm::OKButtonClick();
}
