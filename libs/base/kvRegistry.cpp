#include "kvRegistry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

TRegistryGateway* RegGate = nullptr;

namespace {

// QSettings reads "/" and "\" as group separators: both, and "%" itself,
// are written as %XX so that every key and value name survives as one.
QString Escape(const QString& aName)
{
    QString out;
    out.reserve(aName.size());
    for (QChar c : aName) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString Unescape(const QString& aName)
{
    QString out;
    out.reserve(aName.size());
    for (qsizetype i = 0; i < aName.size(); ++i) {
        const QChar c = aName.at(i);
        if (c == QLatin1Char('%') && i + 2 < aName.size()) {
            const QStringView code = QStringView(aName).mid(i + 1, 2);
            if (code == QLatin1String("25")) { out += QLatin1Char('%'); i += 2; continue; }
            if (code.compare(QLatin1String("2F"), Qt::CaseInsensitive) == 0) { out += QLatin1Char('/'); i += 2; continue; }
            if (code.compare(QLatin1String("5C"), Qt::CaseInsensitive) == 0) { out += QLatin1Char('\\'); i += 2; continue; }
        }
        out += c;
    }
    return out;
}

// The order in which a group's values were first written. Escaping turns
// every "%" of a name into "%25", so no value name can collide with it.
const QString cOrderKey = QStringLiteral("%order");

// The key's unnamed (default) value.
const QString cDefaultValueKey = QStringLiteral("%default");

QString IdentKey(const QString& aIdent)
{
    return aIdent.isEmpty() ? cDefaultValueKey : Escape(aIdent);
}

QString IdentOf(const QString& aKey)
{
    return aKey == cDefaultValueKey ? QString() : Unescape(aKey);
}

QStringList OrderOf(const QSettings& aSettings)
{
    return aSettings.value(cOrderKey).toStringList();
}

QString Normalized(const QString& aPath)
{
    QString p = aPath;
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return p;
}

} // namespace

// ------------------------------------------------------------ TkvRegIniFile

TkvRegIniFile::TkvRegIniFile(TkvRegRoot aRoot, const QString& aFileName, const QString& aPath)
    : fRoot(aRoot)
    , fFileName(aFileName)
    , fPath(aPath)
    , fSettings(std::make_unique<QSettings>(aFileName, QSettings::IniFormat))
{
}

TkvRegIniFile::~TkvRegIniFile() = default;

QString TkvRegIniFile::KeyPath(const QString& aSection) const
{
    const QString section = Normalized(aSection);
    const QString path = Normalized(fPath);
    if (section.isEmpty())
        return path;
    if (path.isEmpty())
        return section;
    return path + QLatin1Char('\\') + section;
}

QString TkvRegIniFile::ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const
{
    fSettings->sync();
    const QVariant v = fSettings->value(Escape(KeyPath(aSection)) + QLatin1Char('/') + IdentKey(aIdent));
    return v.isValid() ? v.toString() : aDefault;
}

void TkvRegIniFile::WriteString(const QString& aSection, const QString& aIdent, const QString& aValue)
{
    fSettings->sync();
    fSettings->beginGroup(Escape(KeyPath(aSection)));
    const QString key = IdentKey(aIdent);
    QStringList order = OrderOf(*fSettings);
    if (!order.contains(aIdent)) {
        order.append(aIdent);
        fSettings->setValue(cOrderKey, order);
    }
    fSettings->setValue(key, aValue);
    fSettings->endGroup();
    fSettings->sync();
}

qint32 TkvRegIniFile::ReadInteger(const QString& aSection, const QString& aIdent, qint32 aDefault) const
{
    bool ok = false;
    const qint32 v = ReadString(aSection, aIdent, QString()).trimmed().toInt(&ok);
    return ok ? v : aDefault;
}

void TkvRegIniFile::WriteInteger(const QString& aSection, const QString& aIdent, qint32 aValue)
{
    WriteString(aSection, aIdent, QString::number(aValue));
}

bool TkvRegIniFile::ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const
{
    const QString text = ReadString(aSection, aIdent, QString()).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v != 0 : aDefault;
}

void TkvRegIniFile::WriteBool(const QString& aSection, const QString& aIdent, bool aValue)
{
    WriteString(aSection, aIdent, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TkvRegIniFile::ValueExists(const QString& aSection, const QString& aIdent) const
{
    fSettings->sync();
    return fSettings->contains(Escape(KeyPath(aSection)) + QLatin1Char('/') + IdentKey(aIdent));
}

bool TkvRegIniFile::SectionExists(const QString& aSection) const
{
    fSettings->sync();
    const QString key = Escape(KeyPath(aSection));
    const QString prefix = key + QLatin1String("%5C");
    for (const QString& group : fSettings->childGroups())
        if (group == key || group.startsWith(prefix))
            return true;
    return false;
}

QStringList TkvRegIniFile::ReadSection(const QString& aSection) const
{
    fSettings->sync();
    fSettings->beginGroup(Escape(KeyPath(aSection)));
    QStringList present;
    for (const QString& key : fSettings->childKeys())
        if (key != cOrderKey)
            present.append(IdentOf(key));
    QStringList result;
    for (const QString& ident : OrderOf(*fSettings))
        if (present.contains(ident) && !result.contains(ident))
            result.append(ident);
    // Values added to the file by hand come last, sorted.
    for (const QString& ident : present)
        if (!result.contains(ident))
            result.append(ident);
    fSettings->endGroup();
    return result;
}

QStringList TkvRegIniFile::ReadSections(const QString& aSection) const
{
    fSettings->sync();
    const QString base = KeyPath(aSection);
    const QString prefix = base.isEmpty() ? QString() : base + QLatin1Char('\\');
    QStringList result;
    for (const QString& group : fSettings->childGroups()) {
        const QString path = Unescape(group);
        if (!path.startsWith(prefix) || path.size() == prefix.size())
            continue;
        const QString child = path.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        if (!child.isEmpty() && !result.contains(child))
            result.append(child);
    }
    result.sort();
    return result;
}

void TkvRegIniFile::DeleteKey(const QString& aSection, const QString& aIdent)
{
    fSettings->sync();
    fSettings->beginGroup(Escape(KeyPath(aSection)));
    fSettings->remove(IdentKey(aIdent));
    QStringList order = OrderOf(*fSettings);
    if (order.removeAll(aIdent) > 0) {
        if (order.isEmpty())
            fSettings->remove(cOrderKey);
        else
            fSettings->setValue(cOrderKey, order);
    }
    fSettings->endGroup();
    fSettings->sync();
}

void TkvRegIniFile::EraseSection(const QString& aSection)
{
    fSettings->sync();
    const QString key = Escape(KeyPath(aSection));
    const QString prefix = key + QLatin1String("%5C");
    for (const QString& group : fSettings->childGroups())
        if (group == key || group.startsWith(prefix))
            fSettings->remove(group);
    fSettings->sync();
}

// --------------------------------------------------------- TRegistryGateway

QString TRegistryGateway::ConfigRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLARY_CONFIG_ROOT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillary");
}

TRegistryGateway::TRegistryGateway()
    : TRegistryGateway(ConfigRoot())
{
}

TRegistryGateway::TRegistryGateway(const QString& aConfigRoot)
{
    QDir().mkpath(aConfigRoot);
    const QDir root(aConfigRoot);
    FRegCU = std::make_unique<TkvRegIniFile>(TkvRegRoot::CurrentUser, root.filePath(QStringLiteral("user.ini")),
                                             QString());
    FRegCU_V2 = std::make_unique<TkvRegIniFile>(TkvRegRoot::CurrentUser,
                                                root.filePath(QStringLiteral("user-2.0.ini")),
                                                QStringLiteral("SOFTWARE\\Quillary\\2.0"));
    FRegLM = std::make_unique<TkvRegIniFile>(TkvRegRoot::LocalMachine,
                                             root.filePath(QStringLiteral("machine.ini")), QString());
    FRegLMQuillary1 = std::make_unique<TkvRegIniFile>(TkvRegRoot::LocalMachine,
                                                      root.filePath(QStringLiteral("machine-1.0.ini")),
                                                      QStringLiteral("SOFTWARE\\Quillary"));
    FRegLMPlain = std::make_unique<TkvRegIniFile>(TkvRegRoot::LocalMachine,
                                                  root.filePath(QStringLiteral("machine.ini")), QString());
    SetBasePath(QStringLiteral("Quillary\\3.0"));
}

TRegistryGateway::~TRegistryGateway() = default;

void TRegistryGateway::SetBasePath(const QString& aPath)
{
    FBasePath = aPath;
    const QString path = QStringLiteral("SOFTWARE\\") + aPath;
    FRegCU->SetPath(path);
    FRegLM->SetPath(path);
}

void kvRegistryInitialize()
{
    if (!RegGate)
        RegGate = new TRegistryGateway;
}

void kvRegistryFinalize()
{
    delete RegGate;
    RegGate = nullptr;
}
