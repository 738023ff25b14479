#include "kvuiEditGarmentForm.h"

#include "kvUnits.h"
#include "kvuiDialogService.h"
#include "kvuiEditFormFactory.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "kvuiPartsTableModel.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboMeasure.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct TArea
{
    const char* Description;
    double Height;
    double Width;
};

const TArea cTShirt[] = {{"Front", 12, 9},      {"Back", 12, 9},       {"Left Sleeve", 9, 4},
                         {"Right Sleeve", 9, 4}, {"Left Chest", 8, 8}, {"Right Chest", 8, 8}};
const TArea cPocket[] = {{"On Pocket", 5, 5}, {"Above Pocket", 5, 2}};
const TArea cLongSleeves[] = {{"Left Cuff", 4, 2}, {"Right Cuff", 4, 2}};
const TArea cCap[] = {{"Front", 9, 3}, {"Visor", 9, 3}};

// Columns: description, height, its unit, width, its unit.
constexpr int cHeightUnit = 2;
constexpr int cWidthUnit = 4;

bool IsUnitColumn(int aColumn)
{
    return aColumn == cHeightUnit || aColumn == cWidthUnit;
}

// The unit columns by the units' names.
class TUnitNames : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& aIndex, int aRole) const override
    {
        if (IsUnitColumn(aIndex.column()) && (aRole == Qt::DisplayRole || aRole == Qt::EditRole))
            return QLGetQLUnitName(TQLUnit(QIdentityProxyModel::data(aIndex, Qt::EditRole).toInt()));
        return QIdentityProxyModel::data(aIndex, aRole);
    }
};

// A unit cell is edited in a list of the seven distance units.
class TUnitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        if (!IsUnitColumn(aIndex.column()))
            return QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        auto* combo = new QComboBox(aParent);
        for (int u = euInches; u <= euMeters; ++u)
            combo->addItem(QLGetQLUnitName(TQLUnit(u)), QStringLiteral("eu") + QLGetQLUnitName(TQLUnit(u)));
        return combo;
    }
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(aEditor); combo && IsUnitColumn(aIndex.column()))
            combo->setCurrentText(aIndex.data(Qt::DisplayRole).toString());
        else
            QStyledItemDelegate::setEditorData(aEditor, aIndex);
    }
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(aEditor); combo && IsUnitColumn(aIndex.column()))
            aModel->setData(aIndex, QString::number(int(QLGetQLUnitFromName(combo->currentText()))), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(aEditor, aModel, aIndex);
    }
};

} // namespace

TEditGarmentForm::TEditGarmentForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboGarment"), aParent)
{
    auto* size = new QLineEdit(BaseInfoPage());
    size->setObjectName(QStringLiteral("edSize"));
    ItemLayout()->insertRow(ItemLayout()->rowCount() - 2, tr("Size"), size);
    Exposer()->Bind(size, QStringLiteral("Size"));

    fAreas = new TkvPartsTableModel(this);
    fAreas->SetColumns({{QStringLiteral("Description"), tr("Description"), QString(), true},
                        {QStringLiteral("Height.Value"), tr("Height"), QStringLiteral("0.##"), true},
                        {QStringLiteral("Height.QLUnit"), tr("Units"), QString(), true},
                        {QStringLiteral("Width.Value"), tr("Width"), QStringLiteral("0.##"), true},
                        {QStringLiteral("Width.QLUnit"), tr("Units"), QString(), true}});
    auto* names = new TUnitNames(this);
    names->setSourceModel(fAreas);
    grdImageAreas = new QTableView(BaseInfoPage());
    grdImageAreas->setObjectName(QStringLiteral("grdImageAreas"));
    grdImageAreas->setAccessibleName(tr("Image Areas"));
    grdImageAreas->setModel(names);
    grdImageAreas->setItemDelegate(new TUnitDelegate(grdImageAreas));
    grdImageAreas->verticalHeader()->hide();
    grdImageAreas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    kvFitGridToCaptions(grdImageAreas->horizontalHeader());
    grdImageAreas->setMinimumHeight(120);
    fAreas->AttachView(grdImageAreas);
    auto* add = new QPushButton(tr("+"), BaseInfoPage());
    add->setObjectName(QStringLiteral("btnAddArea"));
    add->setAccessibleName(tr("Add an image area"));
    auto* remove = new QPushButton(tr("-"), BaseInfoPage());
    remove->setObjectName(QStringLiteral("btnDeleteArea"));
    remove->setAccessibleName(tr("Delete the image area"));
    auto* presets = new QPushButton(tr(">"), BaseInfoPage());
    presets->setObjectName(QStringLiteral("btnPresets"));
    presets->setAccessibleName(tr("Image area presets"));
    auto* menu = new QMenu(presets);
    for (const QString& preset : PresetNames())
        menu->addAction(preset, this, kvGuarded([this, preset] { ApplyPreset(preset); }))->setObjectName(preset);
    presets->setMenu(menu);
    connect(add, &QPushButton::clicked, this, kvGuarded([this] { AddImageArea(); }));
    connect(remove, &QPushButton::clicked, this, kvGuarded([this] { DeleteImageArea(); }));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(presets);
    buttons->addStretch();
    auto* areas = new QHBoxLayout;
    areas->addWidget(grdImageAreas, 1);
    areas->addLayout(buttons);
    ItemLayout()->insertRow(ItemLayout()->rowCount() - 2, tr("Image Areas"), areas);
    SetDesignSize(480, 560);
}

QStringList TEditGarmentForm::PresetNames()
{
    return {tr("T-Shirt"), tr("Pocket T-Shirt"), tr("Long Sleeved Shirt"), tr("Cap")};
}

void TEditGarmentForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    fAreas->SetContainer(eObject(), QStringLiteral("ImageAreas"));
}

void TEditGarmentForm::ApplyPreset(const QString& aPreset)
{
    auto* garment = dynamic_cast<TQLboGarment*>(eObject());
    if (!garment)
        return;
    if (fAreas->Owner() != garment)
        fAreas->SetContainer(garment, QStringLiteral("ImageAreas"));
    std::vector<TArea> areas;
    const auto add = [&](const auto& aList) { areas.insert(areas.end(), std::begin(aList), std::end(aList)); };
    const QStringList names = PresetNames();
    if (aPreset == names.at(3)) {
        add(cCap);
    } else {
        add(cTShirt);
        if (aPreset == names.at(1))
            add(cPocket);
        else if (aPreset == names.at(2))
            add(cLongSleeves);
    }
    while (fAreas->rowCount() > 0)
        fAreas->Remove(fAreas->rowCount() - 1);
    for (const TArea& a : areas) {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboGarmentImageArea"));
        auto* area = dynamic_cast<TQLboGarmentImageArea*>(object.Get());
        area->SetDescription(tr(a.Description));
        area->Height()->SetMeasurement(a.Height, euInches);
        area->Width()->SetMeasurement(a.Width, euInches);
        fAreas->Add(area);
    }
}

void TEditGarmentForm::AddImageArea()
{
    if (!eObject())
        return;
    if (fAreas->Owner() != eObject())
        fAreas->SetContainer(eObject(), QStringLiteral("ImageAreas"));
    grdImageAreas->setFocus();
    auto object = TPersistentObject::Create(QStringLiteral("TQLboGarmentImageArea"));
    fAreas->Insert(0, object.Get());
    fAreas->SetCurrentRow(0);
    grdImageAreas->setCurrentIndex(grdImageAreas->model()->index(0, 0));
    grdImageAreas->edit(grdImageAreas->currentIndex());
}

void TEditGarmentForm::DeleteImageArea()
{
    const int row = fAreas->CurrentRow();
    auto* area = dynamic_cast<TQLboGarmentImageArea*>(fAreas->Item(row));
    if (!area)
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete %1?").arg(area->Description()), mtConfirmation,
                                  mbOK | mbCancel)
        != mrOk)
        return;
    fAreas->Remove(row);
}

void kvuiEditGarmentFormRegister()
{
    kvRegisterEditForm<TEditGarmentForm>(QStringLiteral("TQLboGarment"));
}
