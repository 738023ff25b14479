#include "UiTestSupport.h"

#include "kvuiBasicWizard.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class TTestWizard : public TBasicWizard
{
    Q_OBJECT
public:
    explicit TTestWizard(int aPages)
    {
        for (int i = 0; i < aPages; ++i)
            AddPage(new QWidget, QStringLiteral("Step %1").arg(i + 1));
    }
    QList<bool> Allowed; // per page; missing: allowed
    bool CanAdvance() override { return Allowed.value(PageIndex(), true); }
};

// "Prev Next Finish Cancel": e enabled, d disabled, v shown, h hidden.
QString Buttons(TTestWizard& aWizard)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(aWizard.BackBtn->isEnabled() ? 'e' : 'd')
        .arg(aWizard.NextBtn->isEnabled() ? 'e' : 'd')
        .arg(aWizard.OKButton->isVisible() ? 'v' : 'h')
        .arg(aWizard.CancelButton->isVisible() ? 'v' : 'h');
}

} // namespace

TEST(BasicWizard, ButtonStatesFollowThePageAndWhetherItAllowsMovingOn)
{
    struct Case
    {
        int Pages;
        int Page;
        bool Allowed;
        const char* Buttons;
    } cases[] = {
        {3, 0, true, "d e h v"},  {3, 1, true, "e e h v"},  {3, 2, true, "e d v h"},
        {3, 1, false, "e d h v"}, {3, 2, false, "e d h v"}, {1, 0, true, "d d v h"},
    };
    for (const Case& c : cases) {
        TTestWizard wizard(c.Pages);
        for (int p = 0; p < c.Pages; ++p)
            wizard.Allowed << (p == c.Page ? c.Allowed : true);
        wizard.show();
        EXPECT_EQ(wizard.PageIndex(), 0);
        for (int p = 0; p < c.Page; ++p)
            wizard.NextBtn->click();
        EXPECT_EQ(wizard.PageIndex(), c.Page);
        EXPECT_EQ(Buttons(wizard), QString::fromLatin1(c.Buttons)) << c.Pages << " pages, page " << c.Page;
        EXPECT_EQ(wizard.lblStep->text(), QStringLiteral("Step %1").arg(c.Page + 1));
        wizard.hide();
    }
}

TEST(BasicWizard, PrevGoesBackAndFinishEndsWithOk)
{
    TTestWizard wizard(2);
    kvWhenModal([&] {
        wizard.NextBtn->click();
        wizard.BackBtn->click();
        EXPECT_EQ(wizard.lblStep->text(), QStringLiteral("Step 1"));
        wizard.PageControl->setCurrentIndex(1); // any other way of changing the page
        EXPECT_TRUE(wizard.OKButton->isVisible());
        wizard.OKButton->click();
    });
    EXPECT_TRUE(wizard.Execute());

    TTestWizard cancelled(2);
    kvWhenModal([&] { cancelled.CancelButton->click(); });
    EXPECT_FALSE(cancelled.Execute());
}

#include "kvuiBasicWizardTest.moc"
