#include "kvDebugDataCommands.h"

#include "Broker.h"
#include "PersistentObject.h"
#include "Selector.h"
#include "kvDBDefaults.h"
#include "kvError.h"
#include "kvSessions.h"
#include "kvXMLUtils.h"
#include "kvProgress.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiMainForm.h"
#include "qlboCompanyLogo.h"
#include "qlboCustomer.h"
#include "qlboFileAttachment.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>

namespace {

template <class T>
TObjectRef<T> As(const TObjectRef<TPersistentObject>& aObject, const QString& aWhat)
{
    auto* object = dynamic_cast<T*>(aObject.Get());
    if (!object)
        throw EkvError(kvDebugTr("No %1 to work on.").arg(aWhat));
    return TObjectRef<T>(object);
}

// Shows the hourglass until it goes out of scope.
struct THourglass
{
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

void ExportCurrentDataAsDefaults()
{
    kvDebugRequireDatabase();
    QString name;
    if (!DialogService->InputQuery(kvDebugTr("Enter file name"),
                                   kvDebugTr("Enter a file name for the defaults file (which will be placed on "
                                             "your desktop) or leave blank to create the redistributable defaults"),
                                   name))
        return;
    name = name.trimmed();
    if (!name.isEmpty()) {
        const QString path = kvDebugDefaultsFilePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        const THourglass hourglass;
        ExportDefaultsFile(path);
        return;
    }
    if (DialogService->MessageDlg(kvDebugTr("Are you really sure? This is a pretty big deal"), mtConfirmation,
                                  mbYes | mbNo)
        != mrYes)
        return;
    const THourglass hourglass;
    ExportDefaultsFile(QStringLiteral("defaults.xml"));
}

void CreateTemplateCopies(const TkvDebugServices& aServices)
{
    kvDebugRequireDatabase();
    if (!aServices.TemplateManager)
        throw EkvError(kvDebugTr("The template manager is not available."));
    const THourglass hourglass;
    const TkvIntfPtr<IkvTemplateManager> manager = aServices.TemplateManager();
    const QString pluginID = QString::fromLatin1(kvDebugTemplatePluginID);
    QStringList names;
    manager->GetTemplateNames(pluginID, names);
    if (names.isEmpty()) {
        DialogService->ShowMessage(kvDebugTr("Couldn't find a template to copy"));
        return;
    }
    QString data;
    manager->LoadTemplate(pluginID, names.first(), data);
    for (int i = 1; i <= 100; ++i)
        manager->SaveTemplate(pluginID, QStringLiteral("Template Test %1").arg(i), data, true);
}

TObjectRef<TQLboCustomer> RandomCustomer()
{
    TSelector selector(qlBroker());
    selector.SetCommand(QStringLiteral("SELECT * FROM TQLboCustomer"));
    const std::vector<TObjectRef<TPersistentObject>> customers = selector.Open();
    if (customers.empty())
        throw EkvError(kvDebugTr("There are no customers to attach files to."));
    const auto pick = customers.at(size_t(QRandomGenerator::global()->bounded(quint32(customers.size()))));
    return As<TQLboCustomer>(pick, kvDebugTr("customer"));
}

void AddFileAttachments()
{
    kvDebugRequireDatabase();
    const TObjectRef<TQLboCustomer> customer = RandomCustomer();
    const QString file = DialogService->OpenFileName(kvDebugTr("Add File Attachments"));
    if (file.isEmpty())
        return;
    QString answer;
    if (!DialogService->InputQuery(kvDebugTr("How many times?"),
                                   kvDebugTr("How many times to add this attachment to ") + customer->UniqueListName()
                                       + QLatin1Char('?'),
                                   answer))
        return;
    bool ok = false;
    const int count = answer.trimmed().toInt(&ok);
    if (!ok || count < 1)
        throw EkvError(kvDebugTr("Enter a whole number of at least 1."));
    if (ProgressDialog) {
        ProgressDialog->Reset(kvDebugTr("Adding attachments"));
        ProgressDialog->show();
    }
    const auto hide = qScopeGuard([] {
        if (ProgressDialog)
            ProgressDialog->hide();
    });
    for (int i = 1; i <= count; ++i) {
        auto attachment = As<TQLboFileAttachment>(TPersistentObject::Create(QStringLiteral("TQLboFileAttachment")),
                                                  kvDebugTr("file attachment"));
        attachment->LoadAttachment(file);
        customer->AddFileAttachment(attachment.Get());
        if (ProgressDialog)
            ProgressDialog->UpdateProgress(QString(), i * 100 / count);
    }
    customer->Store();
}

} // namespace

QString kvDebugDefaultsFilePath(const QString& aName)
{
    if (aName.contains(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')) || aName == QStringLiteral("..")
        || aName == QStringLiteral("."))
        throw EkvError(kvDebugTr("\"%1\" is not a file name: leave out every folder.").arg(aName));
    const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    return desktop.filePath(aName + QStringLiteral(".xml"));
}

void kvAddDebugDataCommands(TMainForm* aMainForm, const TkvDebugServices& aServices)
{
    aMainForm->AddDebugCommand(QStringLiteral("acExportDefaults"), kvDebugTr("Export Current Data As Defaults"),
                               [] { ExportCurrentDataAsDefaults(); });
    aMainForm->AddDebugCommand(QStringLiteral("acCreate100Templates"),
                               kvDebugTr("Create 100 Vinyl Signs Templates (At least 1 must exist for this to work)"),
                               [aServices] { CreateTemplateCopies(aServices); });
    aMainForm->AddDebugCommand(QStringLiteral("acLoadXMLSchema"), kvDebugTr("Load XML Schema From Resource"),
                               [] { DialogService->ShowMessage(kvGetQuillaryXMLSchema()); });
    aMainForm->AddDebugCommand(QStringLiteral("acSendLogoToCodeSite"), kvDebugTr("Send Logo To Codesite"), [] {
        kvDebugRequireDatabase();
        const TQLboCompanyLogo* logo = SystemSettings->CompanyLogo();
        CSVars.Send(QStringLiteral("Logo"), QVariant(logo ? QString::fromLatin1(logo->Logo().toBase64()) : QString()));
    });
    aMainForm->AddDebugCommand(QStringLiteral("acAddFileAttachments"), kvDebugTr("Add File Attachments..."),
                               [] { AddFileAttachments(); });
    aMainForm->AddDebugCommand(QStringLiteral("acInspectObjectCache"), kvDebugTr("Inspect Object Cache In CodeSite"),
                               [] {
                                   kvDebugRequireDatabase();
                                   for (const auto& store : qlBroker()->LiveObjectsByStore()) {
                                       CSMisc.Send(store.ClassName + QStringLiteral(" (")
                                                   + QString::number(store.Objects.size())
                                                   + QStringLiteral(" objects)"));
                                       for (const TPersistentObject* object : store.Objects)
                                           CSMisc.Send(object->ClassName() + QLatin1Char(' ') + object->Id());
                                   }
                               });
}
