#include "kvDBDefaults.h"

#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvConst.h"
#include "kvCoreModel.h"
#include "kvError.h"
#include "kvLists.h"
#include "qlboErrors.h"
#include "qlboLaborRate.h"
#include "qlboLiquidItem.h"
#include "qlboMarkup.h"
#include "qlboMeasure.h"
#include "qlboTwoDimensionalItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

TBroker* DefaultsBroker(TBroker* aBroker)
{
    TBroker* b = aBroker ? aBroker : TBroker::Default();
    if (!b)
        throw EQLboError(QStringLiteral("There is no database connection"));
    return b;
}

void StoreNew(TPersistentObject* aObject, TBroker* aBroker)
{
    aObject->SetBroker(aBroker);
    aObject->Store();
}

} // namespace

QString kvDefaultsFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("defaults.xml"));
}

void TDefaults::Execute(TBroker* aBroker)
{
    TBroker* broker = DefaultsBroker(aBroker);
    const struct
    {
        const char* Id;
        QString Name;
        bool Design;
    } rates[] = {{"qSystem - Design Labor Rate", UNL_DESIGN_LABOR_RATE(), true},
                 {"qSystem - Production Labor Rate", UNL_PRODUCTION_LABOR_RATE(), false}};
    for (const auto& r : rates) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QStringLiteral("TQLboLaborRate"));
        auto* rate = static_cast<TQLboLaborRate*>(o.Get());
        rate->SetId(QString::fromLatin1(r.Id));
        rate->SetUniqueListName(r.Name);
        rate->SetBaseRate(Currency::FromUnits(65));
        rate->SetBaseRateInterval(briHour);
        rate->SetIsDesignRate(r.Design);
        StoreNew(rate, broker);
    }
    {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QStringLiteral("TQLboTwoDimensionalItem"));
        auto* tape = static_cast<TQLboTwoDimensionalItem*>(o.Get());
        tape->SetId(QStringLiteral("Default Transfer Tape"));
        tape->SetUniqueListName(QStringLiteral("Generic Transfer Tape"));
        tape->SetListID(QStringLiteral("TransferTapes"));
        tape->Height()->SetValue(48);
        tape->Height()->SetUnitType(euInches);
        tape->GetWidth()->SetValue(3600);
        tape->GetWidth()->SetUnitType(euInches);
        tape->SetCost(Currency::FromUnits(110));
        tape->Markup()->SetPercentage(100);
        StoreNew(tape, broker);
    }
    {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QStringLiteral("TQLboLiquidItem"));
        auto* paint = static_cast<TQLboLiquidItem*>(o.Get());
        paint->SetId(QStringLiteral("Default BG Paint"));
        paint->SetUniqueListName(QStringLiteral("Generic Background Paint"));
        paint->SetListID(QStringLiteral("Paints"));
        paint->Coverage()->SetValue(500);
        paint->Coverage()->SetUnitType(euSqFeet);
        paint->GetVolume()->SetValue(1);
        paint->GetVolume()->SetUnitType(euQuarts);
        paint->SetCost(Currency::FromUnits(15));
        paint->Markup()->SetPercentage(100);
        StoreNew(paint, broker);
    }
}

void LoadDefaultData(const TkvProgressCallback& aProgress)
{
    TDefaults().Execute();
    ImportDefaultsFile(aProgress);
}

void ImportDefaultsFile(const TkvProgressCallback& aProgress, const QString& aFolder)
{
    const QString path = aFolder.isEmpty() ? kvDefaultsFilePath()
                                           : QDir(aFolder).filePath(QStringLiteral("defaults.xml"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // Seven-bit text: every byte above 127 becomes "?".
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    ImportDefaultsFromStream(QString::fromLatin1(bytes), aProgress);
}

void ImportDefaultsFromString(const QString& aText, const TkvProgressCallback& aProgress)
{
    ImportDefaultsFromStream(aText.trimmed(), aProgress);
}

int ImportDefaultsFromStream(const QString& aText, const TkvProgressCallback& aProgress)
{
    auto report = [&](const QString& aMessage, qint32 aPercent) {
        if (aProgress)
            aProgress(aMessage, aPercent);
    };
    TBroker* broker = DefaultsBroker(nullptr);
    const bool autoRefresh = kvgListRegistry ? kvgListRegistry->AutoRefresh() : false;
    if (kvgListRegistry)
        kvgListRegistry->SetAutoRefresh(false);
    const auto finish = qScopeGuard([&] {
        if (kvgListRegistry) {
            kvgListRegistry->SetAutoRefresh(autoRefresh);
            kvgListRegistry->RefreshAllLists(false);
        }
        report(QStringLiteral("Finished"), 100);
    });
    // The objects follow each other without an enclosing element: each
    // top-level element is cut out of the text and read on its own.
    QString text = aText;
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        text = end < 0 ? QString() : text.mid(end + 2);
    }
    const QString open = QStringLiteral("<defaults>");
    const QString wrapped = open + text + QStringLiteral("</defaults>");
    QXmlStreamReader reader(wrapped);
    const qint64 size = text.size();
    int added = 0;
    int depth = 0;
    qint64 start = 0;
    qint64 previousEnd = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                start = previousEnd;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (depth == 1) {
                const qint64 end = reader.characterOffset();
                const QString one = wrapped.mid(start, end - start);
                TObjectRef<TPersistentObject> object;
                try {
                    object = TPersistentXML::ObjectFromXML(one);
                } catch (const EPersistenceError&) {
                    break;
                }
                if (!object)
                    break;
                const qint32 percent = qint32(std::clamp<qint64>(qint64(end - open.size()) * 100 / std::max<qint64>(size, 1), 0, 100));
                const QString name = object->Value(QStringLiteral("UniqueListName")).toString();
                if (TPersistentObject::Retrieve(object->ClassName(), object->Id(), broker)) {
                    report(QStringLiteral("Skipping %1...").arg(name), percent);
                } else {
                    report(QStringLiteral("Adding %1...").arg(name), percent);
                    object->SetBroker(broker);
                    object->Store();
                    ++added;
                }
            }
        }
        previousEnd = reader.characterOffset();
    }
    return added;
}

void ExportDefaultsFile(const QString& aFileName)
{
    TBroker* broker = DefaultsBroker(nullptr);
    const QString path = aFileName == QLatin1String("defaults.xml") ? kvDefaultsFilePath() : aFileName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EQLboError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter writer(&file);
    for (const TClassMetadata* c : kvCoreModelOrLive()->Classes()) {
        if (!c->IsStored() || !c->IsA(QStringLiteral("TQLboListMember")) || c->IsA(QStringLiteral("TQLboUser"))
            || c->IsA(QStringLiteral("TQLboShopInfo")))
            continue;
        // Objects of exactly this class, in the table's order.
        QStringList ids;
        {
            QSqlQuery q = broker->Execute(QStringLiteral("SELECT Id FROM %1 WHERE Class=? ORDER BY Id")
                                              .arg(broker->Identifier(c->Layout().front().TableName)),
                                          {c->Name()});
            while (q.next())
                ids << q.value(0).toString();
        }
        for (const QString& id : ids)
            if (TObjectRef<TPersistentObject> o = TPersistentObject::Retrieve(c->Name(), id, broker))
                TPersistentXML::WriteObject(writer, o.Get());
    }
    if (!file.commit())
        throw EQLboError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
