#include "kvuiLabelledRows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The widest a caption asks to be, in average characters of its font:
// captions up to about this long stay on one line.
constexpr int cCaptionCharacters = 26;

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
        const int widest = fontMetrics().averageCharWidth() * cCaptionCharacters + extra;
        const int width = qMax(qMin(oneLine, widest), minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }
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
