#include "louiPluginListDisplayEditorDlg.h"

#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "loPluginListDisplayController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPluginListDisplayEditorDlg::TPluginListDisplayEditorDlg(QWidget* aParent, THydraHostDatamodule* aHost,
                                                         TPluginListDisplayController* aController)
    : TBasicChildForm(aParent)
    , fHost(aHost ? aHost : HydraHostDatamodule)
    , fController(aController ? aController : PluginListDisplayController)
{
    setObjectName(QStringLiteral("PluginListDisplayEditorDlg"));
    setWindowTitle(tr("Manage Plugins"));
    auto* layout = new QVBoxLayout(MainPanel());
    auto* text = new QLabel(tr("Select the plugins below that you want to see in the Quick Quote and Add Item menus."),
                            MainPanel());
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);
    auto* installed = new QLabel(tr("Installed Plugins:"), MainPanel());
    installed->setObjectName(QStringLiteral("lblInstalled"));
    fPluginListBox = new QListWidget(MainPanel());
    fPluginListBox->setObjectName(QStringLiteral("PluginListBox"));
    installed->setBuddy(fPluginListBox);
    layout->addWidget(text);
    layout->addWidget(installed);
    layout->addWidget(fPluginListBox, 1);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(tr("OK"), MainPanel());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), MainPanel());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, kvGuarded([this] { ClickOK(); }));
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    setMinimumSize(365, 300);
    // The designed size is a minimum: longer texts get their room.
    resize(QSize(365, 414).expandedTo(sizeHint()));
    Fill();
}

void TPluginListDisplayEditorDlg::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    Fill();
}

void TPluginListDisplayEditorDlg::Fill()
{
    if (fFilled || !fHost)
        return;
    fFilled = true;
    const TkvVisualPluginDescriptorList& descriptors = fHost->VisualPluginDescriptors();
    for (qint32 i = 0; i < descriptors.Count(); ++i) {
        const TkvVisualPluginDescriptor* d = descriptors.GetItem(i);
        if (d->RootMenu() != kvrmQuickQuote)
            continue;
        auto* entry = new QListWidgetItem(kvWithoutMnemonics(d->Caption()));
        if (d->ImageIndex() >= 0)
            entry->setIcon(fHost->VisualPluginImageList().Icon(d->ImageIndex()));
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        const bool shown = !fController || fController->ShouldShowPluginInLists(d->ID());
        entry->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        entry->setData(Qt::UserRole, i);
        fPluginListBox->addItem(entry);
    }
    fPluginListBox->sortItems();
}

void TPluginListDisplayEditorDlg::ClickOK()
{
    if (fController && fHost) {
        for (int row = 0; row < fPluginListBox->count(); ++row) {
            const QListWidgetItem* entry = fPluginListBox->item(row);
            const TkvVisualPluginDescriptor* d =
                fHost->VisualPluginDescriptors().GetItem(entry->data(Qt::UserRole).toInt());
            if (d)
                fController->SetPluginDisplayValue(d->ID(), entry->checkState() == Qt::Checked);
        }
        fController->Save();
    }
    DialogService->MessageDlg(tr("Your changes will be visible the next time you start Quillary."), mtInformation,
                              mbOK);
    done(mrOk);
}
