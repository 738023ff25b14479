#include "GalleryCheck.h"
#include "GalleryPseudoTranslator.h"

#include "UiTestSupport.h"
#include "kvuiBasicDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A small editor as the program's windows are built: two fields, then OK
// and Cancel.
class TSmallEditor : public TBasicDialog
{
    Q_OBJECT
public:
    TSmallEditor()
    {
        setWindowTitle(QStringLiteral("Small Editor"));
        Ok = NewButton(QStringLiteral("btnOK"), tr("OK"), MainPanel());
        Ok->setDefault(true);
        auto* cancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
        auto* form = new QFormLayout;
        Name = new QLineEdit(MainPanel());
        Name->setObjectName(QStringLiteral("edtName"));
        form->addRow(tr("Name:"), Name);
        Note = new QLabel(tr("The name prints on every estimate."), MainPanel());
        Note->setObjectName(QStringLiteral("lblNote"));
        form->addRow(Note);
        Buttons = new QHBoxLayout;
        Buttons->addStretch();
        Buttons->addWidget(Ok);
        Buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(MainPanel());
        layout->addLayout(form);
        layout->addLayout(Buttons);
    }
    QPushButton* Ok;
    QLineEdit* Name;
    QLabel* Note;
    QHBoxLayout* Buttons;
};

// The problems of the shown window, one a line ("" when none).
std::string ProblemsOf(QWidget* aWindow)
{
    aWindow->show();
    kvProcessEvents();
    return kvGalleryLayoutProblems(aWindow).join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(GalleryCheck, AWellBuiltWindowPassesAtItsOwnSizeAndWithLongerTexts)
{
    {
        TSmallEditor editor;
        EXPECT_EQ(ProblemsOf(&editor), "");
    }
    TGalleryPseudoTranslator pseudo;
    QApplication::installTranslator(&pseudo);
    TSmallEditor longer;
    EXPECT_EQ(longer.Note->text(), QStringLiteral("The name prints on every estimate.~~~~~~~~~~~~~~"));
    EXPECT_EQ(ProblemsOf(&longer), "");
    QApplication::removeTranslator(&pseudo);
}

TEST(GalleryCheck, FindsEachPlantedLayoutFault)
{
    const struct
    {
        const char* Fault;
        std::function<void(TSmallEditor&)> Plant;
        const char* Problem;
    } cases[] = {
        {"clipped label", [](TSmallEditor& e) { e.Note->setMaximumWidth(60); },
         "QLabel lblNote \"The name prints on every estimate.\" is clipped"},
        {"label cut off by its parent",
         [](TSmallEditor& e) {
             auto* loose = new QLabel(QStringLiteral("Placed by hand"), e.MainPanel());
             loose->setObjectName(QStringLiteral("lblLoose"));
             loose->adjustSize();
             loose->move(-20, 2);
             loose->show();
         },
         "QLabel lblLoose \"Placed by hand\" is clipped by its parent"},
        {"squeezed control", [](TSmallEditor& e) { e.Ok->setMaximumWidth(12); },
         "QPushButton btnOK \"OK\" is squeezed"},
        {"overlapping controls",
         [](TSmallEditor& e) {
             auto* stray = new QPushButton(QStringLiteral("Stray"), e.MainPanel());
             stray->setObjectName(QStringLiteral("btnStray"));
             stray->setGeometry(e.Name->geometry().translated(4, 2));
             stray->show();
         },
         "overlap"},
        // OK moved behind Cancel while Tab still visits OK first.
        {"tab order out of the visual order",
         [](TSmallEditor& e) {
             e.Buttons->removeWidget(e.Ok);
             e.Buttons->addWidget(e.Ok);
         },
         "Tab goes from QPushButton btnOK \"OK\" back to QPushButton btnCancel \"Cancel\", out of the visual order"},
    };
    for (const auto& c : cases) {
        TSmallEditor editor;
        ASSERT_EQ(ProblemsOf(&editor), "") << c.Fault;
        c.Plant(editor);
        kvProcessEvents();
        const QStringList problems = kvGalleryLayoutProblems(&editor);
        EXPECT_EQ(problems.filter(QString::fromUtf8(c.Problem)).size(), 1) << c.Fault << ": "
                                                                             << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(GalleryCheck, APseudoTranslationMakesEachLineFortyPercentLonger)
{
    const struct
    {
        const char* Text;
        const char* Longer;
    } cases[] = {{"OK", "OK~"}, {"Cancel", "Cancel~~~"}, {"Last Edited:\n1/2/2024", "Last Edited:~~~~~\n1/2/2024~~~~"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TGalleryPseudoTranslator::Lengthen(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Longer)) << c.Text;
}

#include "GalleryCheckTest.moc"
