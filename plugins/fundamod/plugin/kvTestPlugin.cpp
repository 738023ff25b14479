#include "kvTestPlugin.h"

#include "kvTestPluginModel.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TTestVisualPlugin::TTestVisualPlugin(QWidget* aParent) : TkvVisualPlugin(aParent)
{
    setObjectName(QStringLiteral("TestVisualPlugin"));
    setWindowTitle(tr("Test Plugin"));
    auto* layout = new QVBoxLayout(this);
    btnClickMe = new QPushButton(tr("Click Me"), this);
    btnClickMe->setObjectName(QStringLiteral("btnClickMe"));
    btnClickMe->setDefault(true);
    layout->addWidget(btnClickMe);
    grdObjects = new QTableView(this);
    grdObjects->setObjectName(QStringLiteral("grdObjects"));
    grdObjects->setModel(new QStandardItemModel(0, 3, grdObjects));
    layout->addWidget(grdObjects, 1);
    connect(btnClickMe, &QPushButton::clicked, this, kvGuarded([this] { ClickMe(); }));
    SetDesignedClientSize(400, 300);
}

void TTestVisualPlugin::ClickMe()
{
    DialogService->ShowMessage(tr("Hello from the Fundamod test plug-in."));
    auto object = kvObjectAs<TkvpboTestGrandkid>(TPersistentObject::Create(QStringLiteral("TkvpboTestGrandkid")),
                                                 "test object");
    auto* model = static_cast<QStandardItemModel*>(grdObjects->model());
    model->setHorizontalHeaderLabels({QStringLiteral("ParentInt"), QStringLiteral("ChildInt"),
                                      QStringLiteral("GrandkidInt")});
    model->appendRow({new QStandardItem(QString::number(object->ParentInt())),
                      new QStandardItem(QString::number(object->ChildInt())),
                      new QStandardItem(QString::number(object->GrandkidInt()))});
    DialogService->ShowMessage(tr("Now I'll free it"));
    object = {};
}
