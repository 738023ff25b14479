/*
 * Keeps the classes of a model by name, reads them from XML or another model, writes them out and
 * checks them. LoadFromXML and Merge gather classes apart from the model and hand them to
 * AddChecked, which tries them out in a candidate model and takes them in only when TModelChecker
 * raises nothing, so a refused load leaves the model as it was. AddClass checks little more than
 * the name, so a model put together with it is checked by calling Validate afterwards. Object
 * factories are kept apart from the models, in one table for the whole process.
 */
#include "PersistentModel.h"

#include "PersistenceError.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Made on first use, so that a factory registered while other static objects are still being built
// finds the table ready.
QHash<QString, TObjectFactory>& Factories()
{
    static QHash<QString, TObjectFactory> factories;
    return factories;
}

// Anything but "true" in some case or "1" counts as false, and so does a missing attribute, which
// arrives as an empty text.
bool ParseBool(const QString& aText)
{
    return aText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || aText == QLatin1String("1");
}

// A deep copy of what the class declares itself: attributes are made anew because each class owns
// its own. Inherited ones are not copied; the copy names its parent and finds it in the model that
// AddClass puts it in.
std::unique_ptr<TClassMetadata> CopyClass(const TClassMetadata& aSource)
{
    auto c = std::make_unique<TClassMetadata>(aSource.Name(), aSource.ParentName(), aSource.Storage(),
                                              aSource.ExplicitTableName());
    for (const auto& a : aSource.OwnAttributes())
        c->AddAttribute(std::make_unique<TAttributeMetadata>(*a));
    for (const TIndexMetadata& i : aSource.OwnIndexes())
        c->AddIndex(i);
    return c;
}

QString ModelName(const QString& aSource)
{
    return aSource.isEmpty() ? QStringLiteral("The model") : QStringLiteral("The model \"%1\"").arg(aSource);
}

// Checks classes of a model that holds everything they may name.
class TModelChecker
{
public:
    TModelChecker(const TPersistentModel& aModel, const QString& aSource) : fModel(aModel), fSource(aSource) {}

    // Each name must be a class of fModel, because the result of the look-up is used without a
    // test. The first problem found raises, so later ones are not reported in the same run.
    void Check(const QStringList& aClassNames) const
    {
        // The names and the ancestry first, so that working out attributes
        // and tables below meets no missing or circular parent.
        for (const QString& name : aClassNames)
            CheckDeclaration(*fModel.FindClass(name));
        for (const QString& name : aClassNames)
            CheckResolved(*fModel.FindClass(name));
    }

private:
    [[noreturn]] void Fail(const TClassMetadata& aClass, const QString& aWhy) const
    {
        throw EPersistenceError(
            QStringLiteral("%1 is not valid: class %2: %3").arg(ModelName(fSource), aClass.Name(), aWhy));
    }

    void CheckPlain(const TClassMetadata& aClass, const QString& aName, const char* aWhat) const
    {
        if (!TPersistentModel::IsPlainName(aName))
            Fail(aClass, QStringLiteral("the %1 \"%2\" is not a plain name (letters, digits, underscores)")
                             .arg(QLatin1String(aWhat), aName));
    }

    // The empty name is tested first, so that the message says that none is named instead of
    // calling it not plain.
    void CheckClassExists(const TClassMetadata& aClass, const QString& aName, const char* aWhat) const
    {
        if (aName.isEmpty())
            Fail(aClass, QStringLiteral("no %1 is named").arg(QLatin1String(aWhat)));
        CheckPlain(aClass, aName, aWhat);
        if (!fModel.FindClass(aName))
            Fail(aClass, QStringLiteral("the %1 %2 does not exist").arg(QLatin1String(aWhat), aName));
    }

    // Looks only at what the class itself declares and finds other classes by name through
    // FindClass, so it can run while parents may still be missing or circular.
    void CheckDeclaration(const TClassMetadata& c) const
    {
        CheckPlain(c, c.Name(), "class name");
        if (!c.ExplicitTableName().isEmpty())
            CheckPlain(c, c.ExplicitTableName(), "table name");
        if (!c.ParentName().isEmpty()) {
            CheckClassExists(c, c.ParentName(), "parent class");
            QStringList path;
            QSet<QString> seen;
            // Climbs by name until a class has no parent or names one that is missing. With A
            // under B and B under A, checking A visits B, then A itself, and reports "B < A".
            for (const TClassMetadata* p = fModel.FindClass(c.ParentName()); p; p = fModel.FindClass(p->ParentName())) {
                path << p->Name();
                if (p == &c)
                    Fail(c, QStringLiteral("the class is its own ancestor (%1)").arg(path.join(QStringLiteral(" < "))));
                // Without this the climb would never end for a class that hangs below a circle:
                // with C under A, A under B and B under A, it meets A a second time and stops.
                if (seen.contains(p->Name()))
                    break; // a circle above this class: reported for its own classes
                seen.insert(p->Name());
            }
        }

        // Keys are in lower case, so "Total" and "total" count as one name. Only the class's own
        // attributes are compared here; inherited ones follow in CheckResolved.
        QSet<QString> names;
        for (const auto& a : c.OwnAttributes()) {
            CheckPlain(c, a->Name(), "attribute name");
            if (TPersistentModel::IsSystemColumn(a->Name()))
                Fail(c, QStringLiteral("the attribute name %1 is taken by the system").arg(a->Name()));
            if (!a->ExplicitStorageName().isEmpty())
                CheckPlain(c, a->ExplicitStorageName(), "storage name");
            if (names.contains(a->Name().toLower()))
                Fail(c, QStringLiteral("the attribute %1 is declared twice").arg(a->Name()));
            names.insert(a->Name().toLower());
            // Zero is allowed: it is the size that ToXML leaves out.
            if (a->Kind() == TAttributeKind::String && a->Size() < 0)
                Fail(c, QStringLiteral("the attribute %1 has a negative size").arg(a->Name()));
            if (!a->IsPartKind() && a->Storage() == TPartStorage::External)
                Fail(c, QStringLiteral("the attribute %1 is no part and cannot be stored externally").arg(a->Name()));
            // The class may be declared later in the same XML or be this very class, since the
            // model checked holds all the classes by now.
            if (a->IsObjectKind())
                CheckClassExists(c, a->TargetClassName(), "class of the attribute");
        }

        QSet<QString> indexes;
        for (const TIndexMetadata& i : c.OwnIndexes()) {
            CheckPlain(c, i.Name, "index name");
            if (indexes.contains(i.Name.toLower()))
                Fail(c, QStringLiteral("the index %1 is declared twice").arg(i.Name));
            indexes.insert(i.Name.toLower());
            // Blank entries are dropped when the XML is read, so Columns="," arrives here as an
            // empty list.
            if (i.Columns.isEmpty())
                Fail(c, QStringLiteral("the index %1 names no column").arg(i.Name));
            // Only the spelling is checked here. Placing the index needs the inherited attributes
            // and waits for CheckResolved.
            for (const QString& column : i.Columns)
                CheckPlain(c, column, "index column");
        }
    }

    // Works on the attributes and columns with the ancestors' included, so it relies on
    // CheckDeclaration having found the parents present and free of circles.
    void CheckResolved(const TClassMetadata& c) const
    {
        try {
            // Attribute names and columns are compared as SQL compares them,
            // without regard to case; inherited ones count.
            QHash<QString, const TAttributeMetadata*> names, columns, links;
            // The system's columns are entered with no attribute, which is how a clash with them
            // is told from a clash between two attributes.
            for (const char* system : {"Class", "Id", "UpdateCount"})
                columns.insert(QString::fromLatin1(system).toLower(), nullptr);
            for (const TAttributeMetadata* a : c.AllAttributes()) {
                const QString key = a->Name().toLower();
                // No null is stored in this table, so a null result means that the name is still
                // free.
                if (const TAttributeMetadata* other = names.value(key))
                    Fail(c, QStringLiteral("the attribute %1 is declared by %2 already")
                                .arg(a->Name(), other->ClassMetadata()->Name()));
                names.insert(key, a);
                for (const QString& column : a->ColumnNames()) {
                    // Needs contains, not value: value gives null both for a free column and for
                    // one of the system's.
                    if (columns.contains(column.toLower())) {
                        const TAttributeMetadata* other = columns.value(column.toLower());
                        Fail(c, QStringLiteral("the column %1 of the attribute %2 is taken by %3")
                                    .arg(column, a->Name(),
                                         other ? QStringLiteral("the attribute ") + other->Name()
                                               : QStringLiteral("the system")));
                    }
                    columns.insert(column.toLower(), a);
                }
                // Link tables are compared by storage name without regard to case, among the
                // attributes of this class and its ancestors only; other classes are not looked
                // at.
                if (a->UsesLinkTable()) {
                    if (const TAttributeMetadata* other = links.value(a->StorageName().toLower()))
                        Fail(c, QStringLiteral("the attributes %1 and %2 need the same link table")
                                    .arg(other->Name(), a->Name()));
                    links.insert(a->StorageName().toLower(), a);
                }
                // An external part is written as rows of its own, which a class that is not stored
                // has no table for.
                if (a->IsPartKind() && a->Storage() == TPartStorage::External
                    && !fModel.FindClass(a->TargetClassName())->IsStorable())
                    Fail(c, QStringLiteral("the external part %1 is of the class %2, which is not stored")
                                .arg(a->Name(), a->TargetClassName()));
            }
            // Indexes declared by ancestors are tried on this class as well as its own. The call
            // is made for the error it may raise; its result is not used.
            for (const TClassMetadata* k = &c; k; k = k->Parent())
                for (const TIndexMetadata& i : k->OwnIndexes())
                    c.PlaceIndex(i);
        } catch (const EPersistenceError& e) {
            Fail(c, e.Message());
        }
    }

    // Held by reference, so the model must outlive the checker; the callers here use the checker
    // as a temporary within one statement.
    const TPersistentModel& fModel;
    QString fSource;
};

} // namespace

TPersistentModel::TPersistentModel() = default;
TPersistentModel::~TPersistentModel() = default;

// Created empty on the first call and never deleted, so that it can still be used while static
// objects are destroyed at exit.
TPersistentModel* TPersistentModel::Live()
{
    static TPersistentModel* live = new TPersistentModel;
    return live;
}

// Takes ownership and returns the class as the model now holds it. A null pointer, a nameless
// class or a name already present gives null, and the class passed in is then destroyed; nothing
// is raised.
TClassMetadata* TPersistentModel::AddClass(std::unique_ptr<TClassMetadata> aClass)
{
    if (!aClass || aClass->Name().isEmpty() || fClasses.count(aClass->Name()))
        return nullptr;
    aClass->fModel = this;
    // Kept before the move below empties aClass, both for the key and for the result.
    TClassMetadata* c = aClass.get();
    fClasses.emplace(c->Name(), std::move(aClass));
    // The new class may be the parent or target of classes already here, so what those have worked
    // out may no longer hold.
    ResetCaches();
    return c;
}

TClassMetadata* TPersistentModel::AddClass(const QString& aName, const QString& aParentName,
                                           TClassStorage aStorage, const QString& aTableName)
{
    return AddClass(std::make_unique<TClassMetadata>(aName, aParentName, aStorage, aTableName));
}

// Gives null for an unknown name, where ClassByName raises. The pointer belongs to the model and
// ends with Clear or with the model itself.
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

// An unknown aClassName is no descendant of anything, so the answer is false and nothing is
// raised.
bool TPersistentModel::IsA(const QString& aClassName, const QString& aAncestorName) const
{
    const TClassMetadata* c = FindClass(aClassName);
    return c && c->IsA(aAncestorName);
}

// Empty for an unknown class.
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

// Reads the whole text into a list of its own before the model is touched, so an error halfway
// adds nothing. Returns the names of the classes added; those the model had already are left out
// of it.
QStringList TPersistentModel::LoadFromXML(const QByteArray& aXml, const QString& aSource)
{
    QXmlStreamReader r(aXml);
    std::vector<std::unique_ptr<TClassMetadata>> classes;
    QSet<QString> names;
    // Always raises, so the code after a call may rely on the condition tested. The line given is
    // the one the reader has reached, which can lie after the start of the faulty element.
    auto fail = [&](const QString& aWhy) {
        throw EPersistenceError(
            QStringLiteral("%1 is not valid (line %2): %3").arg(ModelName(aSource)).arg(r.lineNumber()).arg(aWhy));
    };
    // Whether a Storage value is the other word than "Embedded", the default.
    auto storageIs = [&](const QString& aText, const char* aWord, const QString& aWhat) {
        if (aText.isEmpty() || aText.compare(QLatin1String("Embedded"), Qt::CaseInsensitive) == 0)
            return false;
        if (aText.compare(QLatin1String(aWord), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("unknown storage %1 of %2").arg(aText, aWhat));
        return true;
    };
    // Empty or broken text ends up here too, and is then reported in the reader's own words.
    if (!r.readNextStartElement() || r.name() != QLatin1String("Model"))
        fail(r.hasError() ? r.errorString() : QStringLiteral("the root element must be Model"));
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Class"))
            fail(QStringLiteral("unexpected element %1").arg(r.name().toString()));
        const auto at = r.attributes();
        const QString name = at.value(QLatin1String("Name")).toString();
        if (name.isEmpty())
            fail(QStringLiteral("a class without a name"));
        // Has to be caught here, because AddClass would drop the second declaration without a
        // word.
        if (names.contains(name))
            fail(QStringLiteral("the class %1 is declared twice").arg(name));
        names.insert(name);
        const TClassStorage cs =
            storageIs(at.value(QLatin1String("Storage")).toString(), "Stored", QStringLiteral("class ") + name)
            ? TClassStorage::Stored
            : TClassStorage::Embedded;
        auto c = std::make_unique<TClassMetadata>(name, at.value(QLatin1String("Parent")).toString(), cs,
                                                  at.value(QLatin1String("Table")).toString());
        while (r.readNextStartElement()) {
            const auto aa = r.attributes();
            if (r.name() == QLatin1String("Index")) {
                TIndexMetadata index;
                index.Name = aa.value(QLatin1String("Name")).toString();
                if (index.Name.isEmpty())
                    fail(QStringLiteral("an index without a name in class %1").arg(name));
                // Spaces around the commas and empty entries are dropped: "A, ,B" gives A and B.
                for (const QString& column : aa.value(QLatin1String("Columns")).toString().split(QLatin1Char(',')))
                    if (!column.trimmed().isEmpty())
                        index.Columns << column.trimmed();
                index.Unique = ParseBool(aa.value(QLatin1String("Unique")).toString());
                c->AddIndex(index);
                // Moves to the end tag of the element. Without it the next readNextStartElement
                // would meet that end tag, return false and end the loop before the remaining
                // attributes and indexes.
                r.skipCurrentElement();
                continue;
            }
            if (r.name() != QLatin1String("Attribute"))
                fail(QStringLiteral("unexpected element %1").arg(r.name().toString()));
            auto a = std::make_unique<TAttributeMetadata>();
            a->SetName(aa.value(QLatin1String("Name")).toString());
            if (a->Name().isEmpty())
                fail(QStringLiteral("an attribute without a name in class %1").arg(name));
            const QString what = QStringLiteral("the attribute %1.%2").arg(name, a->Name());
            // The error for an unknown kind is raised again through fail, which adds the model and
            // the line.
            try {
                a->SetKind(TAttributeMetadata::KindFromName(aa.value(QLatin1String("Kind")).toString()));
            } catch (const EPersistenceError& e) {
                fail(e.Message());
            }
            // Asked for only when present, so that a missing size keeps the default while an empty
            // one is refused. A negative number passes here and is left to the checker.
            if (aa.hasAttribute(QLatin1String("Size"))) {
                bool ok = false;
                a->SetSize(aa.value(QLatin1String("Size")).toInt(&ok));
                if (!ok)
                    fail(QStringLiteral("the size of %1 is not a whole number").arg(what));
            }
            a->SetIndexed(ParseBool(aa.value(QLatin1String("Indexed")).toString()));
            a->SetTargetClassName(aa.value(QLatin1String("Class")).toString());
            if (storageIs(aa.value(QLatin1String("Storage")).toString(), "External", what))
                a->SetStorage(TPartStorage::External);
            a->SetStorageName(aa.value(QLatin1String("StorageName")).toString());
            a->SetDefaultText(aa.value(QLatin1String("Default")).toString());
            c->AddAttribute(std::move(a));
            r.skipCurrentElement();
        }
        classes.push_back(std::move(c));
    }
    // The loops above also end when the reader fails, as on a text that is cut off. Without this
    // test the classes read up to there would be taken for the whole model.
    if (r.hasError())
        fail(r.errorString());
    return AddChecked(std::move(classes), aSource);
}

// The file name serves as the source named in messages about the content.
QStringList TPersistentModel::LoadFromFile(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPersistenceError(QStringLiteral("Cannot read the model %1: %2").arg(aFileName, f.errorString()));
    return LoadFromXML(f.readAll(), aFileName);
}

// Adds all the new classes or, when the check raises, none. Returns the names of those added,
// empty when the model had them all, in which case nothing is checked.
QStringList TPersistentModel::AddChecked(std::vector<std::unique_ptr<TClassMetadata>> aClasses, const QString& aSource)
{
    // Classes already present stay as they are.
    std::vector<std::unique_ptr<TClassMetadata>> fresh;
    QStringList names;
    for (auto& c : aClasses)
        if (!FindClass(c->Name())) {
            names << c->Name();
            fresh.push_back(std::move(c));
        }
    if (fresh.empty())
        return names;
    // The model as it would be: this one, the new classes, and for a model
    // of a library's own the live model it builds on.
    TPersistentModel candidate;
    // The order decides which declaration counts, since CopyClassesOf skips names already present:
    // this model's classes come first, then the new ones, and the live model only fills in what is
    // still lacking.
    candidate.CopyClassesOf(*this);
    // Copies go into the candidate, because a class belongs to one model and the originals are
    // moved into this one below.
    for (const auto& c : fresh)
        candidate.AddClass(CopyClass(*c));
    // The live model's classes serve the check only and are not added to this model. For the live
    // model itself they are in the candidate already.
    if (this != Live())
        candidate.CopyClassesOf(*Live());
    // Only the new classes are checked; the others are there to be found as parents and targets.
    TModelChecker(candidate, aSource).Check(names);
    for (auto& c : fresh)
        AddClass(std::move(c));
    return names;
}

// Checks against this model alone. Unlike AddChecked it does not draw on the live model, so a
// parent known only there counts as missing.
void TPersistentModel::Validate(const QString& aSource) const
{
    TModelChecker(*this, aSource).Check(ClassNames());
}

// The class is looked up again by its name, so aClass must already be in this model, and it is the
// model's entry that gets checked.
void TPersistentModel::ValidateClass(const TClassMetadata& aClass, const QString& aSource) const
{
    TModelChecker(*this, aSource).Check({aClass.Name()});
}

// Compares with the ASCII ranges on purpose: QChar's own letter test would let accented letters
// through. "Line_2" passes; "2nd", "a-b" and the empty name do not.
bool TPersistentModel::IsPlainName(const QString& aName)
{
    if (aName.isEmpty() || (aName[0] >= QLatin1Char('0') && aName[0] <= QLatin1Char('9')))
        return false;
    for (const QChar ch : aName) {
        const char16_t u = ch.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}

// Ignores case, so an attribute called "id" is refused just as "Id" is.
bool TPersistentModel::IsSystemColumn(const QString& aName)
{
    for (const char* system : {"Id", "Class", "UpdateCount"})
        if (aName.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes the form that LoadFromXML reads. Values equal to the reader's default, such as size 0 or
// not indexed, are mostly left out, and only what a class declares itself is written, not what it
// inherits.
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
            // Written for parts only, as other attributes cannot be stored externally.
            if (a->IsPartKind())
                w.writeAttribute(QStringLiteral("Storage"), a->Storage() == TPartStorage::External
                                                                ? QStringLiteral("External")
                                                                : QStringLiteral("Embedded"));
            if (!a->ExplicitStorageName().isEmpty())
                w.writeAttribute(QStringLiteral("StorageName"), a->ExplicitStorageName());
            if (!a->DefaultText().isEmpty())
                w.writeAttribute(QStringLiteral("Default"), a->DefaultText());
        }
        for (const TIndexMetadata& i : c->OwnIndexes()) {
            w.writeEmptyElement(QStringLiteral("Index"));
            w.writeAttribute(QStringLiteral("Name"), i.Name);
            // The reader splits at commas again, which works because a valid column name contains
            // none.
            w.writeAttribute(QStringLiteral("Columns"), i.Columns.join(QLatin1Char(',')));
            if (i.Unique)
                w.writeAttribute(QStringLiteral("Unique"), QStringLiteral("true"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Takes copies, so aOther keeps its classes and may be changed or deleted afterwards. Where both
// models have a class of one name, this model's stays, even if the two differ.
QStringList TPersistentModel::Merge(const TPersistentModel& aOther, const QString& aSource)
{
    std::vector<std::unique_ptr<TClassMetadata>> copies;
    for (const auto& [name, c] : aOther.fClasses)
        if (!FindClass(name))
            copies.push_back(CopyClass(*c));
    return AddChecked(std::move(copies), aSource);
}

// Checks nothing and keeps the classes already present. Copying a model onto itself does nothing,
// since each name is found.
void TPersistentModel::CopyClassesOf(const TPersistentModel& aOther)
{
    for (const auto& [name, c] : aOther.fClasses)
        if (!FindClass(name))
            AddClass(CopyClass(*c));
}

// The copy shares no class with this model, so changes to one do not reach the other. The
// factories are not part of a model and serve both.
std::unique_ptr<TPersistentModel> TPersistentModel::Clone() const
{
    auto m = std::make_unique<TPersistentModel>();
    m->CopyClassesOf(*this);
    return m;
}

// Destroys the classes, so pointers obtained from FindClass, Classes or AddClass must not be used
// afterwards. Registered factories stay.
void TPersistentModel::Clear()
{
    fClasses.clear();
}

// A second registration under the same name replaces the first. The name is not looked up in a
// model, so a factory can be registered before its class is loaded.
void TPersistentModel::RegisterFactory(const QString& aClassName, TObjectFactory aFactory)
{
    Factories().insert(aClassName, std::move(aFactory));
}

void TPersistentModel::UnregisterFactory(const QString& aClassName)
{
    Factories().remove(aClassName);
}

// Null when the class has no factory. The pointer leads into the table itself, so use it at once
// and do not keep it across a registration or removal, which may move the entries.
const TObjectFactory* TPersistentModel::FindFactory(const QString& aClassName)
{
    const auto& f = Factories();
    const auto it = f.constFind(aClassName);
    return it == f.constEnd() ? nullptr : &it.value();
}
