// The vehicle editor on a member of "Vehicles", driven as a user would: a
// body style chosen fills the other dimensions, "Convertible" and "No
// Windows", the unit written on OK, and dimensions that are no size
// refused with the field named.
#include "HostTestSupport.h"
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
#include <QSpinBox>

#include <gtest/gtest.h>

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

} // namespace
