// The line-item windows: the line-items frame on an estimate with a group,
// a discount line, lines priced by the flatbed plug-in and a line whose
// plug-in is not installed; the group editor; the selection of lines to
// group; and the template windows.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "PersistentObject.h"
#include "QuillaryEdit.h"
#include "kvManageTemplatesForm.h"
#include "kvplHydraHostDatamodule.h"
#include "loEditLineItemGroupForm.h"
#include "loLineItemsFrame.h"
#include "loManageAllTemplatesForm.h"
#include "loSelectItemsToGroupForm.h"
#include "qlboEstimate.h"
#include "qlboGroupTemplate.h"
#include "qlboLineItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

TObjectRef<TQLboLineItem> Line(const QString& aDescription, double aQuantity, double aEach,
                               const QString& aPlugin = QStringLiteral("PlatenjetPlugin"))
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetPluginName(aPlugin);
    line->SetDescription(aDescription);
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(aQuantity);
    return line;
}

TObjectRef<TQLboLineItem> Group(const QString& aDescription, std::initializer_list<TQLboLineItem*> aLines)
{
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetIsGroupItem(true);
    group->SetDescription(aDescription);
    for (TQLboLineItem* line : aLines)
        group->AddLineItem(line);
    return group;
}

} // namespace

void TGalleryWindows::LineItemWindows()
{
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    {
        auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        estimate->SetTaxExempt(true);
        TQLboLineItem* root = estimate->LineItem();
        root->AddLineItem(Line(QStringLiteral("36.00 in x 48.00 in corrugated plastic 10 mm\nFull colour, both sides"),
                               20, 37.0)
                              .Get());
        auto overridden = Line(QStringLiteral("24.00 in x 18.00 in magnetic sheeting"), 4, 18.5);
        overridden->SetOverridden(true);
        root->AddLineItem(overridden.Get());
        auto group = Group(QStringLiteral("Lobby sign package"),
                           {Line(QStringLiteral("Aluminium composite panel 48 x 24 in"), 1, 185).Get(),
                            Line(QStringLiteral("Standoffs, brushed aluminium"), 4, 7).Get()});
        root->AddLineItem(group.Get());
        root->AddLineItem(Line(QStringLiteral("Engraved door plaque"), 2, 45, QStringLiteral("EngraverPlugin")).Get());
        root->AddLineItem(NewObject<TQLboLineItem>("TQLboDiscountLineItem").Get());
        root->RecalculateTree();
        estimate->Recalculate();

        {
            TLineItemsFrame frame;
            frame.resize(760, 320);
            frame.SetLineItem(root);
            frame.FocusRow(2);
            Save(QStringLiteral("line-items-frame"), &frame);
        }
        {
            TEditLineItemGroupForm editor;
            editor.SeteObject(group.Get());
            editor.show();
            QCoreApplication::processEvents();
            editor.resize(editor.size().expandedTo(editor.minimumSizeHint()).expandedTo(QSize(720, 520)));
            Save(QStringLiteral("line-item-group-editor"), &editor);
            editor.hide();
        }
        {
            TSelectItemsToGroupForm select;
            QTimer::singleShot(0, [this, &select] {
                if (select.CheckList()->count() > 2) {
                    select.CheckList()->item(0)->setCheckState(Qt::Checked);
                    select.CheckList()->item(1)->setCheckState(Qt::Checked);
                }
                Save(QStringLiteral("select-items-to-group"), &select);
                select.reject();
            });
            select.GoModal(root);
        }

        // Templates of the flatbed plug-in and of the groups.
        const TkvIntfPtr<IkvTemplateManager> templates = HydraHostDatamodule->HostServices()->GetTemplateManager();
        const TkvVisualPluginDescriptor* flatbed = HydraHostDatamodule->GetDescriptor(QStringLiteral("PlatenjetPlugin"));
        const QString flatbedID = flatbed ? flatbed->ID() : QString();
        for (const char* name : {"Yard sign 18 x 24", "Banner 3 x 8 ft", "Real estate rider"})
            templates->SaveTemplate(flatbedID, QLatin1String(name), root->GetLineItems(0)->PluginDataObject(), true);
        templates->SaveTemplate(QString::fromLatin1(kvGroupPseudoPluginID), QStringLiteral("Lobby sign package"),
                                qlGroupTemplateData(group.Get()), true);
        {
            TManageAllTemplatesForm form;
            form.show();
            QCoreApplication::processEvents();
            form.FocusPlugin(flatbedID);
            Save(QStringLiteral("manage-all-templates"), &form);
            form.hide();
        }
        {
            TManageTemplatesForm form;
            QTimer::singleShot(0, [this, &form] {
                if (form.ListBox()->count() > 0)
                    form.ListBox()->item(0)->setSelected(true);
                form.ApplyPermissions();
                Save(QStringLiteral("manage-templates"), &form);
                form.reject();
            });
            form.ShowModal(flatbedID, templates.Get());
        }
        for (const char* name : {"Yard sign 18 x 24", "Banner 3 x 8 ft", "Real estate rider"})
            templates->DeleteTemplate(flatbedID, QLatin1String(name));
        templates->DeleteTemplate(QString::fromLatin1(kvGroupPseudoPluginID), QStringLiteral("Lobby sign package"));
    }
}
