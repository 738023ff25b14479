// The graphic button and the "Edit list" button: the glyph strip and its
// derived images, which image shows in which state, the frames, the caption's
// place, the mouse (press, drag, pop-up menu), the click and the bound field.
#include "UiTestModel.h"

#include "Attribute.h"
#include "ListEditButton.h"
#include "TransBtn.h"
#include "kvuiLookupCombo.h"
#include "kvuiModalResult.h"
#include "kvuiObjectBinding.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A strip of cells as high as the strip, filled with one colour but for a
// white bottom-left corner in each (the strip's see-through colour).
QImage Strip(int aWidth, int aHeight = 16)
{
    QImage strip(aWidth, aHeight, QImage::Format_ARGB32);
    strip.fill(QColor(200, 100, 50));
    // The step is the strip's height because cells are square: a strip 64 wide and 16 high gets
    // its white corners at x = 0, 16, 32 and 48.
    for (int x = 0; x < aWidth; x += aHeight)
        strip.setPixel(x, aHeight - 1, qRgb(255, 255, 255));
    return strip;
}

void Enter(QWidget& aWidget)
{
    // The event is sent straight to the widget, so the hover state changes at once and does not
    // depend on where the real pointer is.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), aWidget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&aWidget, &event);
}

void Leave(QWidget& aWidget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&aWidget, &event);
}

void Move(QWidget& aWidget, const QPoint& aPoint)
{
    // A drag has no button that changed but has the left one held, hence NoButton followed by
    // LeftButton. Sent directly, the event reaches the widget even when the point lies outside it,
    // as it does during a mouse grab.
    QMouseEvent event(QEvent::MouseMove, aPoint, aWidget.mapToGlobal(aPoint), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&aWidget, &event);
}

QImage RenderOnWhite(QWidget& aWidget)
{
    QImage image(aWidget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawChildren alone leaves out the window background, so whatever the button does not paint
    // itself stays white. That is how a missing frame can be told from a drawn one.
    aWidget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(TransparentButton, TheStripIsCutIntoCellsAndAGreyAndADisabledImage)
{
    TTransparentButton button;
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    // 64 / 16 gives four cells. The grey and the disabled image are appended after them, making
    // six images with indexes 4 and 5 for the derived ones.
    button.SetGlyph(Strip(64));
    EXPECT_EQ(button.NumGlyphs(), 4);
    ASSERT_EQ(button.ImageCount(), 6);
    EXPECT_EQ(button.Image(0).size(), QSize(16, 16));
    EXPECT_EQ(button.GrayIndex(), 4);
    EXPECT_EQ(button.DisabledIndex(), 5);
    // (30 x 200 + 59 x 100 + 11 x 50) / 100 = 124, red weighing more than
    // blue; the bottom-left colour is see-through in every image.
    EXPECT_EQ(button.Image(button.GrayIndex()).pixel(5, 5), qRgb(124, 124, 124));
    // Pixel (0, 15) is the bottom-left corner of a cell 16 high, where Strip puts the see-through
    // colour; (5, 5) lies in the filled part.
    EXPECT_EQ(qAlpha(button.Image(0).pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(button.Image(0).pixel(5, 5)), 255);

    button.SetGlyph(Strip(50)); // not a multiple: the count stays
    EXPECT_EQ(button.NumGlyphs(), 4);
    // With the count kept at four, each cell is 50 / 4 = 12 whole pixels wide.
    EXPECT_EQ(button.Image(0).width(), 12);

    button.SetGlyph(Strip(80)); // five would be too many: one glyph 80 wide
    EXPECT_EQ(button.NumGlyphs(), 1);
    // One glyph plus the two derived images.
    ASSERT_EQ(button.ImageCount(), 3);
    EXPECT_EQ(button.Image(0).width(), 80);
}

TEST(TransparentButton, TheDisabledImageIsAnEmbossedSilhouette)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // A single dark pixel on white makes the effect readable: it leaves one shadow pixel and one
    // highlight pixel, and all else is background.
    picture.setPixel(3, 3, qRgb(10, 20, 30));
    QPalette palette;
    // The three palette colours differ from each other, so each pixel checked below shows which
    // palette role painted it.
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(100, 100, 100));
    const QImage disabled = TTransparentButton::DisabledImage(picture, palette);
    EXPECT_EQ(disabled.pixel(3, 3), qRgb(100, 100, 100)); // shadow in place
    EXPECT_EQ(disabled.pixel(4, 4), qRgb(255, 255, 255)); // highlight one down and right
    EXPECT_EQ(disabled.pixel(0, 0), qRgb(240, 240, 240)); // the rest is the button face
}

TEST(TransparentButton, TheImageShownFollowsTheMouseAndTheState)
{
    TTransparentButton button;
    button.SetGlyph(Strip(16));
    EXPECT_EQ(button.ShownImageIndex(), button.GrayIndex()) << "grey until the mouse enters";
    Enter(button);
    EXPECT_TRUE(button.MouseInside());
    EXPECT_EQ(button.ShownImageIndex(), 0);
    Leave(button);
    EXPECT_EQ(button.ShownImageIndex(), button.GrayIndex());
    // The disabled image takes over although the button has auto grey on, so being disabled ranks
    // above the resting grey.
    button.setEnabled(false);
    EXPECT_EQ(button.ShownImageIndex(), button.DisabledIndex());

    TTransparentButton three;
    three.SetAutoGray(false);
    three.SetFrameStyle(fsExplorer);
    // 48 / 16 gives three cells, used as 0 at rest, 1 disabled and 2 pressed.
    three.SetGlyph(Strip(48));
    EXPECT_EQ(three.ShownImageIndex(), 0);
    three.SetDown(true);
    EXPECT_EQ(three.ShownImageIndex(), 2) << "the third cell while pressed";
    three.setEnabled(false);
    EXPECT_EQ(three.ShownImageIndex(), 1) << "the second while disabled";
    // Disabling also ends the pressed state, even though SetDown(true) was never taken back.
    EXPECT_EQ(three.State(), bsUp);

    // No frame style is set here, unlike on the button above: under the default style the button
    // rests on the second of its two cells and shows the first while the mouse is inside.
    TTransparentButton magic; // without grey, a magic button rests on image 1
    magic.SetAutoGray(false);
    magic.SetGlyph(Strip(32));
    EXPECT_EQ(magic.ShownImageIndex(), 1);
    Enter(magic);
    EXPECT_EQ(magic.ShownImageIndex(), 0);
}

TEST(TransparentButton, FramesShowOnHoverAndWhilePressed)
{
    QWidget parent;
    parent.resize(100, 100);
    QPalette palette = parent.palette();
    // Unusual light and dark shades make sure that a frame pixel cannot be mistaken for the white
    // the image is filled with.
    const QColor light(250, 250, 200), dark(90, 90, 90);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Dark, dark);
    parent.setPalette(palette);
    TTransparentButton button(&parent);
    button.SetFrameStyle(fsExplorer);
    button.SetBorderWidth(2);
    EXPECT_EQ(RenderOnWhite(button).pixelColor(0, 0), QColor(Qt::white)) << "no frame at rest: the parent shows";
    Enter(button);
    EXPECT_EQ(RenderOnWhite(button).pixelColor(1, 1), light) << "raised on hover";
    // The button is 40 x 40 with a border of 2, so (1, 1) lies in the top-left frame and (38, 38)
    // in the bottom-right one.
    EXPECT_EQ(RenderOnWhite(button).pixelColor(38, 38), dark);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.State(), bsDown);
    // Pressing swaps the two shades: the corner that was light on hover is now dark.
    EXPECT_EQ(RenderOnWhite(button).pixelColor(1, 1), dark) << "sunken while pressed";
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.State(), bsUp);

    TTransparentButton round(&parent);
    round.SetFrameStyle(fsQuillaryRound);
    round.SetQRPenColor(Qt::red);
    round.SetQRPenWidth(2);
    EXPECT_NE(RenderOnWhite(round).pixelColor(20, 1), QColor(Qt::red));
    Enter(round);
    // With a pen 2 wide, the top of the ellipse covers row 1 at the middle column 20, while the
    // corner at (1, 1) stays outside the curve.
    EXPECT_EQ(RenderOnWhite(round).pixelColor(20, 1), QColor(Qt::red)) << "the ellipse's top";
    EXPECT_EQ(RenderOnWhite(round).pixelColor(1, 1), QColor(Qt::white)) << "outside the ellipse";

    TTransparentButton withMenu(&parent);
    withMenu.SetPopUpMenu(new QMenu(&parent));
    // The two points share a column: row 6 is inside the triangle and row 12 is below it, which
    // bounds its height as well as its place.
    EXPECT_EQ(RenderOnWhite(withMenu).pixelColor(31, 6), QColor(Qt::black)) << "the menu's triangle";
    EXPECT_EQ(RenderOnWhite(withMenu).pixelColor(31, 12), QColor(Qt::white));
}

TEST(TransparentButton, TheCaptionSitsBesideTheGlyphAsAligned)
{
    TTransparentButton button;
    button.resize(100, 80);
    button.SetGlyph(Strip(16));
    button.SetCaption(QStringLiteral("Go"));
    // The caption's size depends on the font of the machine, so it is read from the button and the
    // expected positions are computed from it.
    const int tw = button.CaptionRect().width(), th = button.CaptionRect().height();
    struct TCase
    {
        TTextAlign Align;
        QPoint Glyph, Caption;
    };
    // The expected gap between the glyph, the caption and the button's edges.
    const int s = 2;
    // The alignment names the caption's side, and the glyph goes opposite. For ttaBottom on the
    // 100 x 80 button the glyph is centred at (100 - 16) / 2 = 42 and 2 from the top, and the
    // caption starts at 2 + 16 + 2 = 20. For ttaLeft the glyph sits at 100 - 16 - 2 = 82, with its
    // top at (80 - 16) / 2 = 32. With ttaCenter both are centred and overlap.
    const TCase cases[] = {
        {ttaBottom, {42, s}, {50 - tw / 2, s + 16 + s}},
        {ttaTopLeft, {42, 80 - 16 - s}, {s, 80 - 16 - s - th - s}},
        {ttaLeft, {100 - 16 - s, 32}, {s, 40 - th / 2}},
        {ttaRight, {s, 32}, {100 - tw - s, 40 - th / 2}},
        {ttaCenter, {42, 32}, {50 - tw / 2, 40 - th / 2}},
    };
    for (const TCase& c : cases) {
        button.SetTextAlign(c.Align);
        EXPECT_EQ(button.GlyphRect().topLeft(), c.Glyph) << c.Align;
        EXPECT_EQ(button.CaptionRect().topLeft(), c.Caption) << c.Align;
    }
}

TEST(TransparentButton, AClickClosesItsDialogWithItsResultOrFollowsTheAccelerator)
{
    QDialog dialog;
    auto* button = new TTransparentButton(&dialog);
    button->SetCaption(QStringLiteral("&Edit"));
    QSignalSpy clicked(button, &TTransparentButton::Clicked);
    dialog.show();
    dialog.activateWindow();
    // The accelerator only works in the active window, so without activation the key check below
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // The key goes to the dialog and not to the button, which takes no focus.
    QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(clicked.count(), 1) << "the accelerator clicks";
    EXPECT_TRUE(dialog.isVisible()) << "no modal result: the dialog stays";

    // Pressed, dragged out and released outside: no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 40 x 40, so (60, 60) is outside it: the button comes up during the drag,
    // before the release.
    Move(*button, QPoint(60, 60));
    EXPECT_EQ(button->State(), bsUp);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(clicked.count(), 1);

    // With a modal result set, a click still emits Clicked and then ends the dialog with that
    // result, so both the count and the dialog are checked.
    button->SetModalResult(mrOk);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(mrOk));
}

TEST(TransparentButton, HeldDownByTheProgramItStaysDownAndAMovableOneFollowsTheMouse)
{
    QWidget parent;
    parent.resize(200, 200);
    TTransparentButton button(&parent);
    // Down set by the program is not an ordinary press: a full click must leave it as it is, and
    // only SetDown(false) raises it.
    button.SetDown(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.State(), bsDown);
    button.SetDown(false);
    EXPECT_EQ(button.State(), bsUp);

    button.SetMovable(true);
    button.move(10, 10);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The button was gripped at (5, 5) and the mouse is now at (25, 15), a shift of (20, 10), so
    // the button moves from (10, 10) to (30, 20).
    Move(button, QPoint(25, 15));
    EXPECT_EQ(button.pos(), QPoint(30, 20));
    EXPECT_EQ(button.State(), bsDown) << "the mouse is still over the same point of the button";
    // The release is given at (5, 5) again because the button has moved along: the grip point is
    // back under the mouse in the button's own coordinates.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST(TransparentButton, APopUpMenuOpensOnMouseDownAndTheButtonComesBackUp)
{
    QWidget parent;
    parent.resize(200, 200);
    parent.show();
    TTransparentButton button(&parent);
    button.show();
    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    button.SetPopUpMenu(&menu);
    QSignalSpy clicked(&button, &TTransparentButton::Clicked);
    bool opened = false;
    TButtonState stateWhileOpen = bsUp;
    // The timer is set before the press because mousePress does not return while the menu is open.
    // It fires from the menu's own event loop, notes the states and closes the menu, which lets
    // the press finish.
    QTimer::singleShot(0, &menu, [&] {
        opened = menu.isVisible();
        stateWhileOpen = button.State();
        menu.close();
    });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(opened);
    EXPECT_EQ(stateWhileOpen, bsDown);
    EXPECT_EQ(button.State(), bsUp);
    // Opening the menu takes the place of the click, so no Clicked signal is sent.
    EXPECT_EQ(clicked.count(), 0);

    // This menu has no parent and is deleted while the button still refers to it; the button must
    // then report null and not a dangling pointer.
    auto* gone = new QMenu;
    button.SetPopUpMenu(gone);
    delete gone;
    EXPECT_EQ(button.PopUpMenu(), nullptr) << "a menu that goes is let go";
}

// The "Edit list" button beside a look-up of a record's markup.
class ListEditButtonTest : public UiModelTest
{
};

TEST_F(ListEditButtonTest, AfterTheListWasEditedTheBoundLookUpShowsTheFieldAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TPersistentObjectRef record = NewRecord();
    TPersistentObjectRef markup(record->Attribute(QStringLiteral("Markup"))->ValueObject());
    TPersistentObjectRef rush = NewMarkup(QStringLiteral("Rush"), 50);
    QStandardItemModel markups; // the list does not hold the record's markup yet
    markups.setColumnCount(2);
    // Column 0 holds the name and column 1 the id, matching the SetList call below, which shows
    // the first and uses the second as key.
    markups.appendRow({new QStandardItem(QStringLiteral("Rush")), new QStandardItem(rush->Id())});
    TkvLookupCombo combo;
    combo.SetList(&markups, 0, 1);
    TkvObjectBinding binding;
    binding.Bind(&combo, QStringLiteral("Markup"), TkvPostMode::AtOnce);
    binding.SetSubject(record.Get());
    // The record does have a markup, but the look-up can only show a key it finds in its list.
    EXPECT_TRUE(combo.Key().isEmpty()) << "not in the list: nothing chosen";

    TListEditButton button;
    EXPECT_EQ(button.size(), QSize(30, 30));
    EXPECT_EQ(button.FrameStyle(), fsQuillaryRound);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Edit list"));
    EXPECT_FALSE(button.AutoGray());
    EXPECT_EQ(button.NumGlyphs(), 1);
    // The button is pointed at the same binding and field as the look-up, so that it knows which
    // field to show again after a click.
    button.SetDataSource(&binding);
    button.SetDataField(QStringLiteral("Markup"));
    // The editor's handler edits the list (here: the member is added).
    QObject::connect(&button, &TTransparentButton::Clicked, [&] {
        markups.appendRow({new QStandardItem(QStringLiteral("Standard")), new QStandardItem(markup->Id())});
    });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(15, 15));
    // The handler has added the row by now, so showing the field again must come after Clicked has
    // been sent; done earlier, it would still miss the member.
    EXPECT_EQ(combo.Key(), markup->Id()) << "the look-up found the member in the edited list";
    EXPECT_EQ(combo.currentText(), QStringLiteral("Standard"));
    // The record keeps its reference throughout: the empty look-up must not have been written back
    // to it.
    EXPECT_EQ(record->Attribute(QStringLiteral("Markup"))->ReferenceId(), markup->Id());

    // An empty field is left as it is.
    TPersistentObjectRef blank = TPersistentObject::Create(QStringLiteral("TUiRecord"));
    binding.SetSubject(blank.Get());
    // The handler runs again and adds another row, yet the record without a markup must neither
    // receive a value nor be marked as modified.
    button.Click();
    EXPECT_TRUE(blank->Attribute(QStringLiteral("Markup"))->ReferenceId().isEmpty());
    EXPECT_FALSE(blank->Attribute(QStringLiteral("Markup"))->IsModified());
    // The binding lets go of the record first, because blank is declared after the binding and is
    // therefore destroyed before it.
    binding.SetSubject(nullptr);
}
