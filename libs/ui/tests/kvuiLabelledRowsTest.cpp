#include "kvuiLabelledRows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString cLongCaption = QStringLiteral("Default Trimming And Cutting Difficulty For Every New Job In Percent");

// Whether aLabel shows all its text at the size it was given.
bool ShownWhole(const QLabel* aLabel)
{
    return aLabel->height() >= aLabel->heightForWidth(aLabel->width()) && aLabel->width() >= aLabel->minimumSizeHint().width();
}

} // namespace

TEST(LabelledRows, ControlsCarryTheirNamesTitlesAndLimits)
{
    QWidget form;
    QGroupBox* group = kvNewGroupBox(&form, "gbRipTime", QStringLiteral("RIP Time"));
    QLineEdit* edit = kvNewLineEdit(group, "edWidth", 90);
    QSpinBox* spin = kvNewSpinBox(group, "edSetup", 1, 9999);
    EXPECT_EQ(group->objectName(), QStringLiteral("gbRipTime"));
    EXPECT_EQ(group->title(), QStringLiteral("RIP Time"));
    EXPECT_EQ(edit->objectName(), QStringLiteral("edWidth"));
    EXPECT_EQ(edit->minimumWidth(), 90);
    EXPECT_EQ(spin->objectName(), QStringLiteral("edSetup"));
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 9999);
}

// A long caption wraps at its word breaks instead of widening the form; a
// short one stays on one line beside its field. Each names its field.
TEST(LabelledRows, ALongCaptionWrapsInsteadOfWideningTheForm)
{
    QWidget form;
    QFormLayout* rows = kvNewCaptionRows(&form);
    auto* width = new QLineEdit(&form);
    auto* difficulty = new QSpinBox(&form);
    QLabel* shortCaption = kvAddCaptionRow(rows, QStringLiteral("Width"), width);
    auto* line = new QHBoxLayout;
    auto* more = new QLineEdit(&form);
    line->addWidget(difficulty);
    line->addWidget(more);
    QLabel* longCaption = kvAddCaptionRow(rows, cLongCaption, line, difficulty);
    form.resize(form.sizeHint());
    form.show();
    rows->activate();

    const int oneLine = longCaption->fontMetrics().horizontalAdvance(cLongCaption);
    EXPECT_LT(form.sizeHint().width(), oneLine);
    EXPECT_TRUE(ShownWhole(longCaption));
    EXPECT_TRUE(ShownWhole(shortCaption));
    EXPECT_GT(longCaption->height(), 2 * shortCaption->fontMetrics().height());
    EXPECT_LT(shortCaption->height(), 2 * shortCaption->fontMetrics().height());
    EXPECT_EQ(longCaption->buddy(), difficulty);
    EXPECT_EQ(shortCaption->buddy(), width);
    // Side by side: each caption left of its field.
    EXPECT_LE(shortCaption->geometry().right(), width->geometry().left());
    EXPECT_LE(longCaption->geometry().right(), difficulty->geometry().left());
}

// A caption short enough for one line gets the whole line, whatever its
// width rounds to in pixels.
TEST(LabelledRows, AShortCaptionKeepsToOneLine)
{
    QWidget form;
    for (const QString& text : {QStringLiteral("Print Mode"), QStringLiteral("Panel Laminate"), QStringLiteral("Window Laminate"),
                                QStringLiteral("Laminator Speed"), QStringLiteral("Sandblast Mask"), QStringLiteral("Prep Solution"),
                                QStringLiteral("Copy && Colors")}) {
        QLabel* caption = kvNewCaption(&form, text, &form);
        EXPECT_EQ(caption->heightForWidth(caption->sizeHint().width()), caption->heightForWidth(1000)) << text.toStdString();
    }
}

TEST(LabelledRows, AFieldIsFollowedByItsUnit)
{
    QWidget form;
    auto* outer = new QVBoxLayout(&form);
    QSpinBox* minutes = kvNewSpinBox(&form, "edRipTime", 0, 9999);
    QHBoxLayout* line = kvFieldWithUnit(minutes, QStringLiteral("Minutes"));
    outer->addLayout(line);
    form.show();
    outer->activate();
    auto* unit = qobject_cast<QLabel*>(line->itemAt(1)->widget());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QStringLiteral("Minutes"));
    EXPECT_EQ(unit->parentWidget(), &form);
    EXPECT_LE(minutes->geometry().right(), unit->geometry().left());
}

// A check box with a long caption wraps it instead of widening its column,
// and shows it whole at the width it is given; a click on the caption's
// last line checks it, as on a one-line caption.
TEST(LabelledRows, ACheckBoxWrapsItsLongCaption)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    QCheckBox* box = kvNewCheckBox(&column, "cbRoundTo2", cLongCaption);
    auto* edit = new QLineEdit(&column);
    layout->addWidget(box);
    layout->addWidget(edit);
    column.resize(column.sizeHint());
    column.show();
    layout->activate();

    EXPECT_EQ(box->objectName(), QStringLiteral("cbRoundTo2"));
    EXPECT_EQ(box->text(), cLongCaption);
    EXPECT_LT(column.sizeHint().width(), box->fontMetrics().horizontalAdvance(cLongCaption));
    EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    EXPECT_GT(box->height(), 2 * box->fontMetrics().height());
    EXPECT_LE(box->geometry().bottom(), edit->geometry().top());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() - 3));
    EXPECT_TRUE(box->isChecked());
}

// Under a field in a form, a check box takes the field column's width and
// the lines its caption needs there, not one line per word.
TEST(LabelledRows, ACheckBoxInAFormTakesOnlyTheLinesItNeeds)
{
    QWidget form;
    QFormLayout* rows = kvNewCaptionRows(&form);
    kvAddCaptionRow(rows, QStringLiteral("Material Setup Charge"), new QSpinBox(&form));
    QCheckBox* box = kvNewCheckBox(&form, "cbPerSheet", QStringLiteral("Per Sheet (10 sheets required)"));
    rows->addRow(nullptr, box);
    form.resize(form.sizeHint());
    form.show();
    rows->activate();
    EXPECT_EQ(box->height(), box->heightForWidth(box->width()));
    EXPECT_EQ(box->geometry().right(), rows->contentsRect().right());
}
