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
constexpr int cCaptionCharacters = 26;

// The widest a caption asks to be, in pixels of aMetrics' font.
int CaptionWidth(const QFontMetrics& aMetrics)
{
    return aMetrics.averageCharWidth() * cCaptionCharacters;
}

// A caption that asks for one line up to a caption column's width and
// wraps beyond it, instead of widening its form.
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
        const int oneLine = fontMetrics().horizontalAdvance(text()) + extra;
        const int widest = CaptionWidth(fontMetrics()) + extra;
        const int width = qMax(qMin(oneLine, widest), minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }
};

// A check box whose caption wraps: the style draws the box, the caption is
// drawn beside it over as many lines as the width given needs.
class TkvWrappingCheckBox : public QCheckBox
{
public:
    TkvWrappingCheckBox(const QString& aCaption, QWidget* aParent)
        : QCheckBox(aCaption, aParent)
    {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const int oneLine = TextSize(QWIDGETSIZE_MAX).width();
        const int width = Around(qMax(qMin(oneLine, CaptionWidth(fontMetrics())), LongestWord()));
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override
    {
        const int width = Around(LongestWord());
        return {width, heightForWidth(width)};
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
        const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                             option.palette, isEnabled(), caption, QPalette::WindowText);
    }

    bool hitButton(const QPoint& aPos) const override { return rect().contains(aPos); }

private:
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
    auto* rows = new QFormLayout(aParent);
    rows->setRowWrapPolicy(QFormLayout::WrapLongRows);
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
