// The system-settings editor on a real SQLite database: the settings-store
// entries it reads and writes on OK, the query time-out event, the logo's
// printed size, the number counters, and new terms typed into the terms
// look-ups.
#include "EditorTestSupport.h"
#include "kvuiEditSystemSettingsForm.h"
#include "kvuiShowProofImageForm.h"

#include "EventRecorder.h"
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "kvuiDialogScript.h"
#include "kvuiLookupCombo.h"
#include "qlboCompanyLogo.h"
#include "qlboMeasure.h"
#include "qlboProofImage.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

namespace {

// Gives a test a new settings object, a settings store in memory and an editor opened on both. The
// tests look in two places for results: Store holds the named entries that OK writes, while
// Settings carries what belongs to the object itself, such as the logo and the default terms.
class SettingsEditorDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A return or skip inside the base SetUp leaves only that function, so its outcome has to
        // be checked here. GoogleTest still calls TearDown afterwards, which therefore has to cope
        // with an empty Settings and a null fUnits.
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        // Inches are loaded before the editor exists, so the logo sizes it shows as text are in
        // inches: a height of 300 pixels reads "1".
        fUnits = std::make_unique<TLoadedSettings>(euInches);
        Settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    }
    void TearDown() override
    {
        // The editors were given a plain pointer to the settings object, so they are closed, and
        // the events this leaves are handled, before that reference is dropped.
        CloseOpenEditors();
        kvProcessEvents();
        Settings = {};
        fUnits.reset();
        ModelDbTest::TearDown();
    }
    TEditSystemSettingsForm* Open()
    {
        // The form is shown modeless, so this returns at once and the test drives it. Nobody
        // deletes it here; TearDown closes whatever is still open. Making it the active window
        // lets its fields take the keyboard focus.
        auto* form = new TEditSystemSettingsForm;
        form->GoModeless(Settings.Get());
        QApplication::setActiveWindow(form);
        return form;
    }
    TObjectRef<TQLboSystemSettings> Settings;
    // Being a member, it exists before SetUp runs and until after TearDown. It starts empty, which
    // is what makes the editor fall back on its defaults.
    TScopedMemorySettings Store;

private:
    std::unique_ptr<TLoadedSettings> fUnits;
};

} // namespace

TEST_P(SettingsEditorDb, MissingSettingsShowTheirDefaultsAndOKWritesThemInOrder)
{
    auto* editor = Open();
    EXPECT_TRUE(Child<QCheckBox>(editor, "cbEnableNumber")->isChecked());
    // The box is not visible as the editor opens, yet its checked state is still written on OK, as
    // the "TRUE" checked below.
    EXPECT_FALSE(Child<QCheckBox>(editor, "cbEnableNumber")->isVisible());
    EXPECT_FALSE(Child<QCheckBox>(editor, "cbUseV1Range")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(editor, "cbTrackSeparately")->isChecked());
    // The job counter can be edited only while numbers are tracked separately; ticking that box
    // further down enables it.
    EXPECT_FALSE(Child<QLineEdit>(editor, "edHighJob")->isEnabled());
    EXPECT_EQ(Child<QSpinBox>(editor, "edQueryTimeout")->value(), 35);
    EXPECT_EQ(Child<QLineEdit>(editor, "edWatermark")->text(), QStringLiteral("PROOF"));
    EXPECT_TRUE(Store->Values().isEmpty()); // nothing written by opening

    Child<QSpinBox>(editor, "edQueryTimeout")->setValue(12);
    Child<QCheckBox>(editor, "cbTrackSeparately")->setChecked(true);
    EXPECT_TRUE(Child<QLineEdit>(editor, "edHighJob")->isEnabled());
    // Recording starts just before the click, so the events counted below come from OK and not
    // from opening or editing.
    TEventRecorder events;
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    // The spin box counts seconds and the entry holds milliseconds: 12 becomes "12000".
    EXPECT_EQ(Store->Values().value(QStringLiteral("QueryTimeoutMS")), QStringLiteral("12000"));
    EXPECT_EQ(Store->Values().value(QStringLiteral("TrackNumsSeparately")), QStringLiteral("1"));
    // Entries that were not touched are written too. These two switches are kept as "0" and "1",
    // while EnableNumberOnFinDocForm is kept as "TRUE", so the two forms must not be mixed up.
    EXPECT_EQ(Store->Values().value(QStringLiteral("UseV1MarketLevelRange")), QStringLiteral("0"));
    EXPECT_EQ(Store->Values().value(QStringLiteral("EnableNumberOnFinDocForm")), QStringLiteral("TRUE"));
    EXPECT_EQ(Store->Values().value(QStringLiteral("WatermarkTextForProofImages")), QStringLiteral("PROOF"));
    // Without this count the loop below would pass silently when no such event was sent.
    ASSERT_EQ(events.Count(kvecQueryTimeoutChanged), 1);
    for (const auto& e : events.Events) {
        if (e.Code == kvecQueryTimeoutChanged) {
            EXPECT_EQ(e.IntegerData, 12000);
        }
    }
    // OK stores the settings object as well as the separate entries.
    EXPECT_TRUE(Settings->IsPersistent());
    // The number manager is global and outlives the test, so separate tracking is switched off
    // again for the tests that follow.
    kvgHighNumberManager->SetTrackNumsSeparately(false);
}

// The page links and the page's title show a caption's escaped "&&" as
// the one "&" it stands for.
TEST_P(SettingsEditorDb, PageLinksAndTitleShowOneAmpersand)
{
    auto* editor = Open();
    EXPECT_EQ(editor->NavBar()->item(0)->text(), QStringLiteral("Company Name & Address"));
    // The title puts a space before the caption and the link does not, so the two texts cannot be
    // compared with each other directly.
    EXPECT_EQ(editor->TitleLabel()->text(), QStringLiteral(" Company Name & Address"));
    editor->NavBarLinkPress(1);
    EXPECT_EQ(editor->TitleLabel()->text(), QStringLiteral(" General Preferences"));
}

// The shop's own street and e-mail addresses show whole, as they do in the
// customer and vendor editors.
TEST_P(SettingsEditorDb, TheShopsLongAddressesShowWhole)
{
    auto* editor = Open();
    // Pending layout work runs first, because whether a text fits depends on the final width of
    // its field.
    kvProcessEvents();
    for (const char* street : {"edBAddress1", "edBAddress2", "edSAddress1", "edSAddress2"})
        EXPECT_TRUE(ShowsWhole(Child<QLineEdit>(editor, street), QStringLiteral("1420 Harborview Industrial Parkway")));
    EXPECT_TRUE(ShowsWhole(Child<QLineEdit>(editor, "edEmail"),
                           QStringLiteral("accounts.receivable@harborviewsigns.example.com")));
}

TEST_P(SettingsEditorDb, CancelWritesNoSettingAndUntouchedNumbersStayUnset)
{
    // Read before any editor is opened, so that a counter written by opening or by OK would show
    // as a difference.
    const QString before = kvgHighNumberManager->GetHighNumber(QStringLiteral("HighEstimateNumber"));
    auto* editor = Open();
    Child<QSpinBox>(editor, "edQueryTimeout")->setValue(90);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(Store->Values().isEmpty());
    // The second editor works on the same settings object, and this time OK is pressed with only
    // the check box changed. The number fields were never edited, so the estimate counter must
    // keep its earlier value.
    editor = Open();
    Child<QCheckBox>(editor, "cbTrackSeparately")->setChecked(true);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_EQ(kvgHighNumberManager->GetHighNumber(QStringLiteral("HighEstimateNumber")), before);
    kvgHighNumberManager->SetTrackNumsSeparately(false);
}

TEST_P(SettingsEditorDb, LogoTakesItsPrintedSizeAtThreeHundredPixelsAnInch)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("logo"));
    // At 300 pixels an inch, 600 by 300 pixels print 2 inches wide and 1 inch high.
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/logo.png")));
    QFile notAPicture(folder + QStringLiteral("/logo.txt"));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("hello");
    notAPicture.close();
    auto* editor = Open();
    {
        // The chosen text file is no picture, so a second prompt follows the file prompt. Both are
        // answered within the one click, and Pending reaching 0 proves that both came up.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Select the logo"), TkvPromptAnswer::Text(notAPicture.fileName()));
        script.Expect(QString(), mrOk); // the error
        QTest::mouseClick(Child<QPushButton>(editor, "btnSelectImage"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(Settings->CompanyLogo()->Logo().isEmpty());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Select the logo"), TkvPromptAnswer::Text(folder + QStringLiteral("/logo.png")));
        QTest::mouseClick(Child<QPushButton>(editor, "btnSelectImage"), Qt::LeftButton);
    }
    EXPECT_DOUBLE_EQ(Settings->CompanyLogo()->Height()->ValueAsUnit(euInches), 1);
    EXPECT_DOUBLE_EQ(Settings->CompanyLogo()->Width()->ValueAsUnit(euInches), 2);
    EXPECT_EQ(Child<QLineEdit>(editor, "edLogoHeight")->text(), QStringLiteral("1"));
    // The logo is emptied before the drops, otherwise the width of 2 inches checked after the
    // first drop could be left over from the chosen file.
    QTest::mouseClick(Child<QPushButton>(editor, "btnClearImage"), Qt::LeftButton);
    EXPECT_TRUE(Settings->CompanyLogo()->Logo().isEmpty());

    // A picture file dropped on the logo, or a picture from another
    // program, becomes the logo as a chosen file does.
    auto* image = Child<QLabel>(editor, "imgLogo");
    // Sends the two events straight to the label, with no real drag. Qt delivers a drop only where
    // the enter event was accepted, so that is checked in between. The events keep a pointer to
    // aData, which has to live until both are handled.
    const auto drop = [&](QMimeData& aData) {
        const QPoint at = image->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &aData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &aData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &dropped);
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/logo.png"))});
    drop(file);
    EXPECT_DOUBLE_EQ(Settings->CompanyLogo()->Width()->ValueAsUnit(euInches), 2);
    EXPECT_FALSE(image->pixmap().isNull());
    // Carries pixels and no file. 300 by 300 pixels give 1 by 1 inch, so the width falling from 2
    // to 1 shows that this picture replaced the dropped file.
    QMimeData pasted;
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(Qt::red);
    pasted.setImageData(square);
    drop(pasted);
    EXPECT_DOUBLE_EQ(Settings->CompanyLogo()->Width()->ValueAsUnit(euInches), 1);
    EXPECT_DOUBLE_EQ(Settings->CompanyLogo()->Height()->ValueAsUnit(euInches), 1);
    QMimeData words;
    words.setText(QStringLiteral("not a picture"));
    const QPoint at = image->rect().center();
    // Plain text is turned away when it enters, so no drop event is sent for it.
    QDragEnterEvent refused(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_P(SettingsEditorDb, ProofImageIsShownScaledOrSaysItCannot)
{
    auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes into bytes, which then holds a complete PNG file without one on disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    proof->SetImage(bytes);
    TShowProofImageForm form;
    form.SetProofImage(proof.Get());
    EXPECT_EQ(form.Picture().size(), QSize(400, 200));
    // The same form is used again on purpose: the bytes that cannot be read must also clear the
    // picture shown before.
    proof->SetImage(QByteArray("no picture"));
    form.SetProofImage(proof.Get());
    EXPECT_TRUE(form.Picture().isNull());
    EXPECT_EQ(Child<QLabel>(&form, "Image")->text(), QStringLiteral("This image cannot be shown."));
}

// A terms name typed into a default-terms look-up is offered as new terms
// of that look-up's kind, quick-added and chosen.
TEST_P(SettingsEditorDb, NewTermsTypedIntoALookupAreOfItsKind)
{
    struct TCase
    {
        // Combo is the object name of the look-up, and Page the index of the link that brings up
        // its page; a combo on a hidden page could not take the typed keys.
        const char* Combo;
        int Page;
        const char* Name;
        TQLTermsType Type;
    };
    const TCase cases[] = {
        {"cbEstimateTerms", 1, "Half Down", ttEstimateTerms},
        {"cbInvoiceTerms", 3, "Net 45", ttInvoiceTerms},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Combo);
        auto* editor = Open();
        editor->NavBarLinkPress(c.Page);
        auto* combo = Child<TkvLookupCombo>(editor, c.Combo);
        ASSERT_TRUE(combo->isVisible());
        combo->setFocus();
        QTest::keyClicks(combo, QString::fromLatin1(c.Name));
        // The click on OK brings up a modal dialog for the unknown name and does not return until
        // that is answered, so the answer is arranged beforehand.
        kvWhenModal([] {
            auto* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(Child<QPushButton>(dialog, "QuickAddButton"), Qt::LeftButton);
        });
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
        // Once the terms are added, the same click goes on to close the editor; no second OK is
        // needed.
        EXPECT_FALSE(editor->isVisible());
        // Matching on TermsType as well as the name proves that the new row is of the look-up's
        // own kind.
        EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("UniqueListName=? AND TermsType=?"),
                           {QString::fromLatin1(c.Name), int(c.Type)}),
                  1);
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.Name));
    }
    // Checked after both rounds, so the second OK must also have kept the default chosen in the
    // first.
    ASSERT_NE(Settings->DefaultEstimateTerms(), nullptr);
    EXPECT_EQ(Settings->DefaultEstimateTerms()->UniqueListName(), QStringLiteral("Half Down"));
    ASSERT_NE(Settings->DefaultInvoiceTerms(), nullptr);
    EXPECT_EQ(Settings->DefaultInvoiceTerms()->UniqueListName(), QStringLiteral("Net 45"));
}

// The tests are parameterised, so GoogleTest runs them only through this instantiation.
INSTANTIATE_BOTH_ENGINES(SettingsEditorDb);
