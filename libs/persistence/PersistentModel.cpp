#include "PersistentModel.h"

#include "PersistenceError.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QHash<QString, TObjectFactory>& Factories()
{
    static QHash<QString, TObjectFactory> factories;
    return factories;
}

bool ParseBool(const QString& aText)
{
    return aText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || aText == QLatin1String("1");
}

std::unique_ptr<TClassMetadata> CopyClass(const TClassMetadata& aSource)
{
    auto c = std::make_unique<TClassMetadata>(aSource.Name(), aSource.ParentName(), aSource.Storage(),
                                              aSource.ExplicitTableName());
    for (const auto& a : aSource.OwnAttributes())
        c->AddAttribute(std::make_unique<TAttributeMetadata>(*a));
    return c;
}

} // namespace

TPersistentModel::TPersistentModel() = default;
TPersistentModel::~TPersistentModel() = default;

TPersistentModel* TPersistentModel::Live()
{
    static TPersistentModel* live = new TPersistentModel;
    return live;
}

TClassMetadata* TPersistentModel::AddClass(std::unique_ptr<TClassMetadata> aClass)
{
    if (!aClass || aClass->Name().isEmpty() || fClasses.count(aClass->Name()))
        return nullptr;
    aClass->fModel = this;
    TClassMetadata* c = aClass.get();
    fClasses.emplace(c->Name(), std::move(aClass));
    ResetCaches();
    return c;
}

TClassMetadata* TPersistentModel::AddClass(const QString& aName, const QString& aParentName,
                                           TClassStorage aStorage, const QString& aTableName)
{
    return AddClass(std::make_unique<TClassMetadata>(aName, aParentName, aStorage, aTableName));
}

const TClassMetadata* TPersistentModel::FindClass(const QString& aName) const
{
    const auto it = fClasses.find(aName);
    return it == fClasses.end() ? nullptr : it->second.get();
}

const TClassMetadata* TPersistentModel::ClassByName(const QString& aName) const
{
    if (const TClassMetadata* c = FindClass(aName))
        return c;
    throw EPersistenceError(QStringLiteral("Unknown class \"%1\"").arg(aName));
}

QStringList TPersistentModel::ClassNames() const
{
    QStringList names;
    for (const auto& [name, c] : fClasses)
        names << name;
    return names;
}

std::vector<const TClassMetadata*> TPersistentModel::Classes() const
{
    std::vector<const TClassMetadata*> result;
    for (const auto& [name, c] : fClasses)
        result.push_back(c.get());
    return result;
}

bool TPersistentModel::IsA(const QString& aClassName, const QString& aAncestorName) const
{
    const TClassMetadata* c = FindClass(aClassName);
    return c && c->IsA(aAncestorName);
}

QString TPersistentModel::TableName(const QString& aClassName) const
{
    const TClassMetadata* c = FindClass(aClassName);
    return c ? c->TableName() : QString();
}

void TPersistentModel::ResetCaches()
{
    for (auto& [name, c] : fClasses)
        c->ResetCaches();
}

QStringList TPersistentModel::LoadFromXML(const QByteArray& aXml)
{
    QXmlStreamReader r(aXml);
    std::vector<std::unique_ptr<TClassMetadata>> classes;
    auto fail = [&](const QString& aWhy) {
        throw EPersistenceError(QStringLiteral("The model is not valid (line %1): %2").arg(r.lineNumber()).arg(aWhy));
    };
    if (!r.readNextStartElement() || r.name() != QLatin1String("Model"))
        fail(r.hasError() ? r.errorString() : QStringLiteral("the root element must be Model"));
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Class"))
            fail(QStringLiteral("unexpected element %1").arg(r.name().toString()));
        const auto at = r.attributes();
        const QString name = at.value(QLatin1String("Name")).toString();
        if (name.isEmpty())
            fail(QStringLiteral("a class without a name"));
        const QString storage = at.value(QLatin1String("Storage")).toString();
        TClassStorage cs = TClassStorage::Embedded;
        if (storage.compare(QLatin1String("Stored"), Qt::CaseInsensitive) == 0)
            cs = TClassStorage::Stored;
        else if (!storage.isEmpty() && storage.compare(QLatin1String("Embedded"), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("unknown storage %1 of class %2").arg(storage, name));
        auto c = std::make_unique<TClassMetadata>(name, at.value(QLatin1String("Parent")).toString(), cs,
                                                  at.value(QLatin1String("Table")).toString());
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("Attribute"))
                fail(QStringLiteral("unexpected element %1").arg(r.name().toString()));
            const auto aa = r.attributes();
            auto a = std::make_unique<TAttributeMetadata>();
            a->SetName(aa.value(QLatin1String("Name")).toString());
            if (a->Name().isEmpty())
                fail(QStringLiteral("an attribute without a name in class %1").arg(name));
            try {
                a->SetKind(TAttributeMetadata::KindFromName(aa.value(QLatin1String("Kind")).toString()));
            } catch (const EPersistenceError& e) {
                fail(e.Message());
            }
            a->SetSize(aa.value(QLatin1String("Size")).toInt());
            a->SetIndexed(ParseBool(aa.value(QLatin1String("Indexed")).toString()));
            a->SetTargetClassName(aa.value(QLatin1String("Class")).toString());
            if (aa.value(QLatin1String("Storage")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                a->SetStorage(TPartStorage::External);
            a->SetStorageName(aa.value(QLatin1String("StorageName")).toString());
            a->SetDefaultText(aa.value(QLatin1String("Default")).toString());
            for (const char* system : {"Id", "Class", "UpdateCount"})
                if (a->Name().compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("the attribute name %1 of class %2 is taken by the system").arg(a->Name(), name));
            if (a->IsObjectKind() && a->TargetClassName().isEmpty())
                fail(QStringLiteral("the attribute %1.%2 names no class").arg(name, a->Name()));
            c->AddAttribute(std::move(a));
            r.skipCurrentElement();
        }
        classes.push_back(std::move(c));
    }
    if (r.hasError())
        fail(r.errorString());
    QStringList added;
    for (auto& c : classes) {
        const QString name = c->Name();
        if (AddClass(std::move(c)))
            added << name;
    }
    return added;
}

QStringList TPersistentModel::LoadFromFile(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPersistenceError(QStringLiteral("Cannot read the model %1: %2").arg(aFileName, f.errorString()));
    return LoadFromXML(f.readAll());
}

QByteArray TPersistentModel::ToXML() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Model"));
    for (const auto& [name, c] : fClasses) {
        w.writeStartElement(QStringLiteral("Class"));
        w.writeAttribute(QStringLiteral("Name"), c->Name());
        if (!c->ParentName().isEmpty())
            w.writeAttribute(QStringLiteral("Parent"), c->ParentName());
        w.writeAttribute(QStringLiteral("Storage"), c->IsStored() ? QStringLiteral("Stored") : QStringLiteral("Embedded"));
        if (!c->ExplicitTableName().isEmpty())
            w.writeAttribute(QStringLiteral("Table"), c->ExplicitTableName());
        for (const auto& a : c->OwnAttributes()) {
            w.writeEmptyElement(QStringLiteral("Attribute"));
            w.writeAttribute(QStringLiteral("Name"), a->Name());
            w.writeAttribute(QStringLiteral("Kind"), TAttributeMetadata::KindName(a->Kind()));
            if (a->Size() != 0)
                w.writeAttribute(QStringLiteral("Size"), QString::number(a->Size()));
            if (a->Indexed())
                w.writeAttribute(QStringLiteral("Indexed"), QStringLiteral("true"));
            if (!a->TargetClassName().isEmpty())
                w.writeAttribute(QStringLiteral("Class"), a->TargetClassName());
            if (a->IsPartKind())
                w.writeAttribute(QStringLiteral("Storage"), a->Storage() == TPartStorage::External
                                                                ? QStringLiteral("External")
                                                                : QStringLiteral("Embedded"));
            if (!a->ExplicitStorageName().isEmpty())
                w.writeAttribute(QStringLiteral("StorageName"), a->ExplicitStorageName());
            if (!a->DefaultText().isEmpty())
                w.writeAttribute(QStringLiteral("Default"), a->DefaultText());
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QStringList TPersistentModel::Merge(const TPersistentModel& aOther)
{
    QStringList added;
    for (const auto& [name, c] : aOther.fClasses)
        if (!FindClass(name) && AddClass(CopyClass(*c)))
            added << name;
    return added;
}

std::unique_ptr<TPersistentModel> TPersistentModel::Clone() const
{
    auto m = std::make_unique<TPersistentModel>();
    m->Merge(*this);
    return m;
}

void TPersistentModel::Clear()
{
    fClasses.clear();
}

void TPersistentModel::RegisterFactory(const QString& aClassName, TObjectFactory aFactory)
{
    Factories().insert(aClassName, std::move(aFactory));
}

void TPersistentModel::UnregisterFactory(const QString& aClassName)
{
    Factories().remove(aClassName);
}

const TObjectFactory* TPersistentModel::FindFactory(const QString& aClassName)
{
    const auto& f = Factories();
    const auto it = f.constFind(aClassName);
    return it == f.constEnd() ? nullptr : &it.value();
}
