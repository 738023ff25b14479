// List-member editor plug-ins for the editor tests: one larger than the
// generic editor's extra page, one smaller and one larger than any screen. Each shows the member's
// extra data in a field, refuses the text "bad" and hands back what was
// typed as the member's extra data.
#include "kvIntf.h"
#include "kvModuleController.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

template <int Width, int Height>
class TFixtureMemberEditor : public TkvVisualPluginForm<IkvListMemberEditorPlugin>
{
public:
    TFixtureMemberEditor()
    {
        auto* layout = new QVBoxLayout(this);
        fEdit = new QLineEdit(this);
        fEdit->setObjectName(QStringLiteral("edExtra"));
        fEdit->setAccessibleName(QStringLiteral("Extra"));
        layout->addWidget(fEdit);
        layout->addStretch();
        setProperty("HelpContext", 4711);
        resize(Width, Height);
    }

    void Hide() override { QWidget::hide(); }
    void Show() override { QWidget::show(); }
    QString GetPluginID() override { return QStringLiteral("F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1"); }
    void CloseQuery(bool& CanClose) override { CanClose = true; }
    bool GetAlwaysModal() override { return true; }
    qint32 GetDesiredClientHeight() override { return Height; }
    qint32 GetDesiredClientWidth() override { return Width; }
    TkvNotifyEvent GetOnClickOK() override { return {}; }
    TkvNotifyEvent GetOnClickCancel() override { return {}; }
    void SetOnClickOK(const TkvNotifyEvent&) override {}
    void SetOnClickCancel(const TkvNotifyEvent&) override {}

    void EditListMember(IkvListMember* aListMember) override
    {
        fEdit->setText(aListMember ? aListMember->GetPluginDataObject() : QString());
    }
    void OKButtonClicked() override { fEdit->setProperty("OKClicked", true); }
    void CancelButtonClicked() override { fEdit->setProperty("CancelClicked", true); }
    QString PluginDataObject() override { return fEdit->text(); }
    bool ValidateListMember() override { return fEdit->text() != QLatin1String("bad"); }

private:
    QLineEdit* fEdit;
};

class TEditFixtureController : public TkvModuleController
{
public:
    TEditFixtureController() : TkvModuleController(QStringLiteral("EditFixture.Library"))
    {
        AddPluginFactory<TFixtureMemberEditor<700, 520>>(QStringLiteral("FixtureMemberEditorLarge"));
        AddPluginFactory<TFixtureMemberEditor<120, 60>>(QStringLiteral("FixtureMemberEditorSmall"));
        AddPluginFactory<TFixtureMemberEditor<4000, 3000>>(QStringLiteral("FixtureMemberEditorHuge"));
    }
};

} // namespace

KV_EXPORT_MODULE_CONTROLLER(TEditFixtureController)
