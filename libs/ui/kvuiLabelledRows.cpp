#include "kvuiLabelledRows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The widest a caption asks to be, in average characters of its font:
// captions up to about this long stay on one line.
constexpr int cCaptionCharacters = 22;

// The widest a caption asks to be, in pixels of aMetrics' font.
int CaptionWidth(const QFontMetrics& aMetrics)
{
    return aMetrics.averageCharWidth() * cCaptionCharacters;
}

// A caption that takes one line up to a caption column's width and wraps
// beyond it, instead of widening its form.
class TkvRowCaption : public QLabel
{
public:
    TkvRowCaption(const QString& aCaption, QWidget* aParent)
        : QLabel(aCaption, aParent)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int extra = margins.left() + margins.right() + 2 * margin();
        // One line as the label lays it out (a mnemonic's "&" takes no room).
        const int flags = Qt::AlignLeft | (buddy() ? Qt::TextShowMnemonic : 0);
        const int oneLine = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), flags, text()).width();
        const int width = qMax(qMin(oneLine, CaptionWidth(fontMetrics())) + extra, QLabel::minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }

    // Never narrower than that: a form keeps its caption column whole,
    // however a layout around it is pressed.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A check box whose caption wraps: the style draws the box, the caption is
// drawn beside it over as many lines as the width given needs.
class TkvWrappingCheckBox : public QCheckBox
{
public:
    TkvWrappingCheckBox(const QString& aCaption, QWidget* aParent)
        : QCheckBox(aCaption, aParent)
    {
        // It takes the width a row gives it (a form's field column too), so
        // that its caption wraps only where the row is narrow, and the
        // height its caption needs at that width (a fixed height would be
        // the one at its hint's width).
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const int oneLine = TextSize(QWIDGETSIZE_MAX).width();
        const int width = Around(qMax(qMin(oneLine, CaptionWidth(fontMetrics())), LongestWord()));
        return {width, heightForWidth(width)};
    }

    // As narrow as its longest word, as low as one line (as a wrapped
    // label's): the height it needs at a width comes from heightForWidth.
    QSize minimumSizeHint() const override
    {
        return {Around(LongestWord()), OneLineHeight()};
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int aWidth) const override
    {
        return FromContents(TextSize(qMax(1, aWidth - Around(0)))).height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option = Option();
        const QString caption = option.text;
        // The box alone (with the focus frame around it), then the caption.
        option.text.clear();
        painter.drawControl(QStyle::CE_CheckBox, option);
        option.text = caption;
        painter.drawItemText(TextRect(option), cTextFlags, option.palette, isEnabled(), caption, QPalette::WindowText);
    }

    // The box and the caption's lines take clicks; the rest of the row
    // does not.
    bool hitButton(const QPoint& aPos) const override
    {
        const QStyleOptionButton option = Option();
        const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        const QRect caption = fontMetrics().boundingRect(TextRect(option), cTextFlags, text());
        return box.contains(aPos) || caption.contains(aPos);
    }

private:
    static constexpr int cTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

    QRect TextRect(const QStyleOptionButton& aOption) const
    {
        return style()->subElementRect(QStyle::SE_CheckBoxContents, &aOption, this);
    }

    QStyleOptionButton Option() const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        return option;
    }

    // The caption's size wrapped at aWidth.
    QSize TextSize(int aWidth) const
    {
        return fontMetrics()
            .boundingRect(QRect(0, 0, aWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap | Qt::TextShowMnemonic, text())
            .size();
    }

    int LongestWord() const { return TextSize(1).width(); }

    int OneLineHeight() const { return FromContents(TextSize(QWIDGETSIZE_MAX)).height(); }

    QSize FromContents(const QSize& aText) const
    {
        const QStyleOptionButton option = Option();
        return style()->sizeFromContents(QStyle::CT_CheckBox, &option, aText, this);
    }

    // The width of the box and its spacing around a caption aText wide.
    int Around(int aText) const { return FromContents(QSize(aText, 0)).width(); }
};

} // namespace

QGroupBox* kvNewGroupBox(QWidget* aParent, const char* aName, const QString& aTitle)
{
    auto* group = new QGroupBox(aTitle, aParent);
    group->setObjectName(QString::fromLatin1(aName));
    return group;
}

QLineEdit* kvNewLineEdit(QWidget* aParent, const char* aName, int aMinimumWidth)
{
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QString::fromLatin1(aName));
    edit->setMinimumWidth(aMinimumWidth);
    return edit;
}

QSpinBox* kvNewSpinBox(QWidget* aParent, const char* aName, int aMinimum, int aMaximum)
{
    auto* spin = new QSpinBox(aParent);
    spin->setObjectName(QString::fromLatin1(aName));
    spin->setRange(aMinimum, aMaximum);
    return spin;
}

QLabel* kvNewCaption(QWidget* aParent, const QString& aCaption, QWidget* aBuddy)
{
    auto* caption = new TkvRowCaption(aCaption, aParent);
    caption->setBuddy(aBuddy);
    return caption;
}

QFormLayout* kvNewCaptionRows(QWidget* aParent)
{
    // Captions stay beside their fields (a caption above its field, where
    // a box layout gives a form less than it asks, would change a window's
    // look with its width): captions wrap instead.
    auto* rows = new QFormLayout(aParent);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return rows;
}

QLabel* kvAddCaptionRow(QFormLayout* aRows, const QString& aCaption, QWidget* aField)
{
    QLabel* caption = kvNewCaption(aField->parentWidget(), aCaption, aField);
    aRows->addRow(caption, aField);
    return caption;
}

QLabel* kvAddCaptionRow(QFormLayout* aRows, const QString& aCaption, QLayout* aField, QWidget* aBuddy)
{
    QLabel* caption = kvNewCaption(aBuddy->parentWidget(), aCaption, aBuddy);
    aRows->addRow(caption, aField);
    return caption;
}

QHBoxLayout* kvFieldWithUnit(QWidget* aField, const QString& aUnit)
{
    auto* line = new QHBoxLayout;
    line->addWidget(aField);
    line->addWidget(new QLabel(aUnit, aField->parentWidget()), 1);
    return line;
}

QCheckBox* kvNewCheckBox(QWidget* aParent, const char* aName, const QString& aCaption)
{
    auto* box = new TkvWrappingCheckBox(aCaption, aParent);
    box->setObjectName(QString::fromLatin1(aName));
    return box;
}
