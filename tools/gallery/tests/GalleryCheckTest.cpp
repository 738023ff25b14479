/*
 * Exercises the gallery's checks for layout faults, cut text, oversize windows and artificially
 * lengthened texts. A small dialog that must come out with no problems is the baseline; a table of
 * cases then plants a fault in a fresh copy of it and looks for the expected message. The dialog
 * has to be shown and its events processed before it is measured, since the layout checks work on
 * real geometry. The size checks are fed plain numbers or a window that stays hidden, and the
 * lengthening is also tested directly on strings.
 */
#include "GalleryCheck.h"
#include "GalleryPseudoTranslator.h"

#include "UiTestSupport.h"
#include "kvuiBasicDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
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
        // The checks put object names such as this one in their messages, so renaming a widget
        // here breaks the expected texts below.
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
    // Kept public so that the planted faults can reach them. The dialog's Qt parent and layout
    // tree owns them, so they are valid only while the editor lives.
    QPushButton* Ok;
    QLineEdit* Name;
    QLabel* Note;
    QHBoxLayout* Buttons;
};

// The problems of the shown window, one a line ("" when none).
std::string ProblemsOf(QWidget* aWindow)
{
    // Showing and then processing events lets the layout give the widgets their final sizes;
    // measuring earlier would judge unsettled geometry.
    aWindow->show();
    kvProcessEvents();
    return (kvGalleryLayoutProblems(aWindow) + kvGalleryCutTextProblems(aWindow)).join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(GalleryCheck, AWellBuiltWindowPassesAtItsOwnSizeAndWithLongerTexts)
{
    {
        TSmallEditor editor;
        EXPECT_EQ(ProblemsOf(&editor), "");
    }
    TGalleryPseudoTranslator pseudo;
    // Installed before the second editor is built, because tr() looks its text up at the moment
    // the constructor calls it.
    QApplication::installTranslator(&pseudo);
    TSmallEditor longer;
    // The note has 34 characters; forty percent is 13.6, rounded up to 14: ten tildes, a space and
    // three more tildes. This also proves that the translator was really in use, so that the empty
    // problem list below means something.
    EXPECT_EQ(longer.Note->text(), QStringLiteral("The name prints on every estimate.~~~~~~~~~~ ~~~"));
    EXPECT_EQ(ProblemsOf(&longer), "");
    // The translator applies to the whole application, so it is taken out before later tests build
    // their windows.
    QApplication::removeTranslator(&pseudo);
}

TEST(GalleryCheck, FindsEachPlantedLayoutFault)
{
    const struct
    {
        const char* Fault;
        std::function<void(TSmallEditor&)> Plant;
        // A part of the expected message, matched as a substring; Fault only labels a failure.
        const char* Problem;
    } cases[] = {
        {"clipped label", [](TSmallEditor& e) { e.Note->setMaximumWidth(60); },
         "QLabel lblNote \"The name prints on every estimate.\" is clipped"},
        {"label cut off by its parent",
         [](TSmallEditor& e) {
             auto* loose = new QLabel(QStringLiteral("Placed by hand"), e.MainPanel());
             loose->setObjectName(QStringLiteral("lblLoose"));
             // No layout manages this label, so it takes its own preferred size here. Its text
             // then fits the label itself, and only the parent's edge cuts it.
             loose->adjustSize();
             loose->move(-20, 2);
             // The editor is already on screen when a fault is planted, and a child added to a
             // visible parent stays hidden until it is shown.
             loose->show();
         },
         "QLabel lblLoose \"Placed by hand\" is clipped by its parent"},
        {"squeezed control", [](TSmallEditor& e) { e.Ok->setMaximumWidth(12); },
         "QPushButton btnOK \"OK\" is squeezed"},
        {"overlapping controls",
         [](TSmallEditor& e) {
             auto* stray = new QPushButton(QStringLiteral("Stray"), e.MainPanel());
             stray->setObjectName(QStringLiteral("btnStray"));
             // Shifted by only 4 and 2 pixels, so the button covers nearly the whole name field.
             stray->setGeometry(e.Name->geometry().translated(4, 2));
             stray->show();
         },
         "overlap"},
        {"mnemonic marker shown", [](TSmallEditor& e) { e.Note->setText(QStringLiteral("&Notes")); },
         "QLabel lblNote \"&Notes\" shows a literal \"&\""},
        {"escaped ampersand in a list item",
         [](TSmallEditor& e) {
             auto* pages = new QListWidget(e.MainPanel());
             pages->setObjectName(QStringLiteral("NavBar"));
             // List items do not treat an ampersand as a mnemonic, so the doubled one is drawn as
             // two characters.
             pages->addItems({QStringLiteral("General"), QStringLiteral("Company Name && Address")});
             pages->setGeometry(0, 0, 200, 80);
             pages->show();
         },
         "QListWidget NavBar shows a literal \"&\" in its item \"Company Name && Address\""},
        {"mnemonic in a column heading",
         [](TSmallEditor& e) {
             auto* grid = new QTableWidget(1, 1, e.MainPanel());
             grid->setObjectName(QStringLiteral("grdTotals"));
             grid->setHorizontalHeaderLabels({QStringLiteral("&Total")});
             grid->setGeometry(0, 0, 200, 80);
             grid->show();
         },
         "QTableWidget grdTotals shows a literal \"&\" in its column \"&Total\""},
        {"combo box text cut",
         [](TSmallEditor& e) {
             auto* combo = new QComboBox(e.MainPanel());
             combo->setObjectName(QStringLiteral("cbUnits"));
             combo->addItem(QStringLiteral("Square Feet"));
             // The height is the combo box's own preferred one, which leaves the width as the only
             // thing too small.
             combo->setGeometry(0, 0, 70, combo->sizeHint().height());
             combo->show();
         },
         "QComboBox cbUnits cuts its text \"Square Feet\""},
        {"grid header cut",
         [](TSmallEditor& e) {
             auto* grid = new QTableWidget(2, 1, e.MainPanel());
             grid->setObjectName(QStringLiteral("grdLines"));
             grid->setHorizontalHeaderLabels({QStringLiteral("Quantity Ordered")});
             // The column is 30 pixels wide inside a 200 pixel grid, so the heading is cut by its
             // column and not by the grid's edge.
             grid->setColumnWidth(0, 30);
             grid->setGeometry(0, 0, 200, 100);
             grid->show();
         },
         "QTableWidget grdLines cuts its column \"Quantity Ordered\""},
        {"tab cut short",
         [](TSmallEditor& e) {
             auto* tabs = new QTabWidget(e.MainPanel());
             tabs->setObjectName(QStringLiteral("pcPages"));
             tabs->addTab(new QWidget, QStringLiteral("Production Notes"));
             tabs->addTab(new QWidget, QStringLiteral("File Attachments"));
             // With scroll buttons the tabs could keep their full width; without them, and with
             // eliding on, they must shorten their texts to fit 120 pixels.
             tabs->tabBar()->setUsesScrollButtons(false);
             tabs->tabBar()->setElideMode(Qt::ElideRight);
             tabs->setGeometry(0, 0, 120, 80);
             tabs->show();
         },
         "cuts its tab \"Production Notes\""},
        // OK moved behind Cancel while Tab still visits OK first.
        {"tab order out of the visual order",
         [](TSmallEditor& e) {
             // Moving a widget within a layout changes its position but not the focus chain, which
             // is what sets the two orders at odds.
             e.Buttons->removeWidget(e.Ok);
             e.Buttons->addWidget(e.Ok);
         },
         "Tab goes from QPushButton btnOK \"OK\" back to QPushButton btnCancel \"Cancel\", out of the visual order"},
    };
    for (const auto& c : cases) {
        TSmallEditor editor;
        // A clean start shows that what is found later comes from the plant. A failure here ends
        // the whole test, so the remaining cases do not run.
        ASSERT_EQ(ProblemsOf(&editor), "") << c.Fault;
        c.Plant(editor);
        // Lets the layout react to the planted change before the second measurement.
        kvProcessEvents();
        const QStringList problems = kvGalleryLayoutProblems(&editor) + kvGalleryCutTextProblems(&editor);
        // Exactly one match is wanted: none means the fault was missed, two that it was reported
        // twice. Other problems are tolerated, as a planted widget may also cover its neighbours.
        EXPECT_EQ(problems.filter(QString::fromUtf8(c.Problem)).size(), 1) << c.Fault << ": "
                                                                             << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(GalleryCheck, AWindowLargerThanTheScreenIsNamed)
{
    QWidget window;
    window.setObjectName(QStringLiteral("PricingPluginHostForm"));
    window.resize(1366, 768);
    // A window exactly as large as the screen still fits.
    EXPECT_EQ(kvGalleryOversize(&window, QSize(1366, 768)), QString());
    window.resize(1708, 885);
    EXPECT_EQ(kvGalleryOversize(&window, QSize(1366, 768)),
              QStringLiteral("QWidget PricingPluginHostForm opens at 1708x885, larger than a 1366x768 screen"));
    // One pixel too high is enough, even though the width fits easily.
    window.resize(1000, 769);
    EXPECT_FALSE(kvGalleryOversize(&window, QSize(1366, 768)).isEmpty());
}

// A child window's least size in its sub-window's frame, against the
// main window's workspace.
TEST(GalleryCheck, AChildWindowLargerThanTheWorkspaceIsNamed)
{
    // The frame is added to the least size before comparing: 1358 + 8 = 1366 and 552 + 31 = 583
    // just fill the workspace, while one more pixel in either direction no longer fits.
    const QSize frame(8, 31), workspace(1366, 583);
    const struct
    {
        QSize Least;
        bool Fits;
    } cases[] = {{{1358, 552}, true}, {{1359, 552}, false}, {{860, 553}, false}, {{1026, 500}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(kvGalleryOversizeChild(QStringLiteral("TCustomerDashboard"), c.Least, frame, workspace).isEmpty(),
                  c.Fits)
            << c.Least.width() << "x" << c.Least.height();
    // The message gives the size with the frame included: 860 + 8 = 868 and 569 + 31 = 600, which
    // exceeds the height of 583.
    EXPECT_EQ(kvGalleryOversizeChild(QStringLiteral("TCustomerDashboard"), QSize(860, 569), frame, workspace),
              QStringLiteral("TCustomerDashboard needs at least 868x600 in the main window, larger than its 1366x583 "
                             "workspace"));
}

TEST(GalleryCheck, APseudoTranslationMakesEachLineFortyPercentLonger)
{
    const struct
    {
        const char* Text;
        // The added length is rounded up and worked out per line: "Cancel" gets 3 for 2.4, and the
        // two lines of "Last Edited:" get 5 for 4.8 and 4 for 3.2. An empty text stays empty.
        const char* Longer;
    } cases[] = {{"OK", "OK~"}, {"Cancel", "Cancel~~~"}, {"Last Edited:\n1/2/2024", "Last Edited:~~~~~\n1/2/2024~~~~"},
                 {"Select the tape you would like to use", "Select the tape you would like to use~~~~~~~~~~ ~~~~"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TGalleryPseudoTranslator::Lengthen(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Longer)) << c.Text;
}

#include "GalleryCheckTest.moc"
