// The vehicle editor on a member of "Vehicles", driven as a user would: a
// body style chosen fills the other dimensions, "Convertible" and "No
// Windows", the unit written on OK, dimensions that are no size refused
// with the field named, and, in the member editor that hosts it, the window
// growing to show what a chosen body style brings.
#include "EditorTestSupport.h"
#include "HostTestSupport.h"
#include "QLEditFormFactoryIntf.h"
#include "NewObject.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginListMembers.h"
#include "kvPluginObject.h"
#include "kvuiDialogScript.h"
#include "qlboCustom.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace HostTest;

namespace {

class AutofoilVehicleEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Member = NewObject<TQLboCustom>("TQLboCustom");
        TQLboCustom* member = Member.Get();
        member->SetListID(QStringLiteral("Vehicles"));
        member->SetUniqueListName(QStringLiteral("Test van"));
        Editor = kvQuery<IkvListMemberEditorPlugin>(PluginModuleManager->CreateVisualPlugin(QStringLiteral("EditVehicle2")));
        ASSERT_TRUE(Editor);
        Editor->EditListMember(static_cast<IkvListMember*>(Member.Get()));
        Form = Editor->GetForm();
        Form->show();
        // The user works in the editor: it is the active window.
        QApplication::setActiveWindow(Form);
    }
    void TearDown() override
    {
        if (Editor) {
            TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(Editor);
            Editor = nullptr;
            PluginModuleManager->ReleaseInstance(visual);
        }
    }

    // The vehicle as the host would store it.
    QString Stored()
    {
        Editor->OKButtonClicked();
        return Editor->PluginDataObject();
    }

    void ChooseBodyStyle(int aIndex)
    {
        auto* box = Find<QComboBox>(Form, "cbBodyStyle");
        box->setFocus();
        box->setCurrentIndex(aIndex);
    }

    TObjectRef<TQLboCustom> Member;
    TkvIntfPtr<IkvListMemberEditorPlugin> Editor;
    QWidget* Form = nullptr;
};

TEST_F(AutofoilVehicleEditor, ABodyStyleChosenFillsTheOtherDimensions)
{
    // No style yet: nothing but the overall size to edit.
    EXPECT_FALSE(Find<QGroupBox>(Form, "gbAdditional")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>(Form, "rgRivets")->isVisible());
    // Shown without the focus, a style changes nothing.
    Find<QComboBox>(Form, "cbBodyStyle")->setCurrentIndex(4);
    EXPECT_FALSE(Stored().contains(QStringLiteral("<HoodLength>22</HoodLength>")));

    Type(Form, "edLength", QStringLiteral("207"));
    ChooseBodyStyle(5); // a box body
    EXPECT_TRUE(Find<QGroupBox>(Form, "gbAdditional")->isVisible());
    EXPECT_TRUE(Find<QGroupBox>(Form, "rgCorrugation")->isVisible());
    EXPECT_EQ(Find<QLineEdit>(Form, "edHoodLength")->text(), QStringLiteral("104"));
    EXPECT_EQ(Find<QSpinBox>(Form, "edDSWindowPercent")->value(), 0);
    EXPECT_TRUE(Find<QWidget>(Form, "rgRivets1")->property("checked").toBool());

    ChooseBodyStyle(1); // a wagon overwrites it all
    EXPECT_EQ(Find<QLineEdit>(Form, "edHoodLength")->text(), QStringLiteral("62"));
    EXPECT_EQ(Find<QLineEdit>(Form, "edRoofLength")->text(), QStringLiteral("145"));
    EXPECT_EQ(Find<QSpinBox>(Form, "edPSWindowPercent")->value(), 65);
    EXPECT_TRUE(Find<QWidget>(Form, "rgCompCurves1")->property("checked").toBool());

    // The links set single values; values typed afterwards stay.
    Click(Form, "lnkConvertible");
    Click(Form, "lnkDSNoWindows");
    Click(Form, "lnkRearNoWindows");
    Type(Form, "edHoodLength", QStringLiteral("50"));
    const QString xml = Stored();
    for (const char* part : {"<RoofLength>0</RoofLength>", "<DSWindowPercent>0</DSWindowPercent>",
                             "<PSWindowPercent>65</PSWindowPercent>", "<RearWindowPercent>0</RearWindowPercent>",
                             "<HoodLength>50</HoodLength>", "<BodyStyle>1</BodyStyle>", "<Length>207</Length>"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part << "\n" << qPrintable(xml);
}

TEST_F(AutofoilVehicleEditor, TheUnitIsWrittenOnOK)
{
    Find<QComboBox>(Form, "cbUnits")->setCurrentText(QStringLiteral("Feet"));
    EXPECT_TRUE(Stored().contains(QStringLiteral("<Units>2</Units>")));
}

TEST_F(AutofoilVehicleEditor, ANoSizeIsRefusedWithTheFieldNamed)
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("The vehicle's Width must be greater than zero."), TkvPromptAnswer::Result(mrOk));
    Type(Form, "edWidth", QStringLiteral("0"));
    EXPECT_FALSE(Editor->ValidateListMember());
    EXPECT_EQ(script.Pending(), 0);
    Type(Form, "edWidth", QStringLiteral("70"));
    EXPECT_TRUE(Editor->ValidateListMember());
}

// The member editor as the program opens it: a new vehicle modal, a
// vehicle of the list in the main window's work area. Once the user
// chooses a body style on the "Additional Details" page, the window shares
// and lengths it fills show at their full height: the window grows to hold
// them, within the screen or the work area.
TEST(AutofoilVehicleInTheMemberEditor, ABodyStyleChosenGrowsTheWindowToShowItsFields)
{
    for (const bool modeless : {false, true}) {
        SCOPED_TRACE(modeless ? "in the work area" : "modal");
        auto member = NewObject<TQLboCustom>("TQLboCustom");
        member->SetListID(QStringLiteral("Vehicles"));
        member->SetUniqueListName(QStringLiteral("Test van"));
        TEditorArea area(1200, 900);
        const auto chooseABodyStyle = [](QWidget* aWindow) {
            auto* pages = Find<QTabWidget>(aWindow, "BasePageControl");
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(1).center());
            auto* box = Find<QComboBox>(aWindow, "cbBodyStyle");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);
            ASSERT_EQ(box->currentIndex(), 0);
            const QList<QWidget*> fields{Find<QWidget>(aWindow, "edDSWindowPercent"),
                                         Find<QWidget>(aWindow, "edPSWindowPercent"),
                                         Find<QWidget>(aWindow, "edRearWindowPercent"),
                                         Find<QWidget>(aWindow, "edHoodLength"), Find<QWidget>(aWindow, "edRoofLength")};
            // The window follows its content once the layouts have heard of it.
            const bool grown = QTest::qWaitFor([&] {
                return std::all_of(fields.begin(), fields.end(),
                                   [](QWidget* aField) { return aField->height() >= aField->sizeHint().height(); });
            });
            EXPECT_TRUE(grown);
            for (QWidget* field : fields)
                EXPECT_GE(field->height(), field->sizeHint().height()) << field->objectName().toStdString();
            EXPECT_TRUE(Find<QGroupBox>(aWindow, "rgCorrugation")->isVisible());
        };
        if (modeless) {
            EditFormFactory->EditItem(member.Get(), true);
            ASSERT_EQ(area.Area()->subWindowList().size(), 1);
            QMdiSubWindow* frame = area.Area()->subWindowList().front();
            QApplication::setActiveWindow(frame->window());
            chooseABodyStyle(frame->widget());
            EXPECT_TRUE(QRect(QPoint(0, 0), area.Area()->viewport()->size()).contains(frame->geometry()));
            CloseOpenEditors();
        } else {
            WhenModal([&](QWidget* aWindow) {
                chooseABodyStyle(aWindow);
                QTest::mouseClick(Find<QPushButton>(aWindow, "CancelButton"), Qt::LeftButton);
            });
            EditFormFactory->EditItem(member.Get(), false);
        }
    }
}

} // namespace
