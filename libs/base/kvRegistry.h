#pragma once

// The per-user and per-machine settings of the program, kept as INI files
// under the configuration root (QUILLARY_CONFIG_ROOT, else the user's
// configuration folder). A registry key path such as
// "SOFTWARE\Quillary\3.0\ConnectionInfo" is one INI group; key and value
// names are kept exactly, "/" and "\" included, and the names of a key's
// values come back in the order they were first written.

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

enum class TkvRegRoot { CurrentUser, LocalMachine };

// An INI-style view of one registry key: a "section" is a subkey of the key
// (the key itself when empty), an "ident" a value name. Reading a value that
// does not exist yields the caller's default.
class TkvRegIniFile
{
public:
    TkvRegIniFile(TkvRegRoot aRoot, const QString& aFileName, const QString& aPath);
    ~TkvRegIniFile();
    TkvRegIniFile(const TkvRegIniFile&) = delete;
    TkvRegIniFile& operator=(const TkvRegIniFile&) = delete;

    TkvRegRoot Root() const { return fRoot; }
    const QString& FileName() const { return fFileName; }
    // The key, e.g. "SOFTWARE\Quillary\3.0".
    const QString& Path() const { return fPath; }
    void SetPath(const QString& aPath) { fPath = aPath; }

    QString ReadString(const QString& aSection, const QString& aIdent, const QString& aDefault) const;
    void WriteString(const QString& aSection, const QString& aIdent, const QString& aValue);
    qint32 ReadInteger(const QString& aSection, const QString& aIdent, qint32 aDefault) const;
    void WriteInteger(const QString& aSection, const QString& aIdent, qint32 aValue);
    bool ReadBool(const QString& aSection, const QString& aIdent, bool aDefault) const;
    void WriteBool(const QString& aSection, const QString& aIdent, bool aValue);

    bool ValueExists(const QString& aSection, const QString& aIdent) const;
    bool SectionExists(const QString& aSection) const;
    // The value names of a section, in the order they were first written.
    QStringList ReadSection(const QString& aSection) const;
    // The names of a section's direct subkeys, sorted.
    QStringList ReadSections(const QString& aSection = QString()) const;
    void DeleteKey(const QString& aSection, const QString& aIdent);
    // Removes the section with its values and subkeys.
    void EraseSection(const QString& aSection);

    // The full key path of a section.
    QString KeyPath(const QString& aSection) const;

private:
    TkvRegRoot fRoot;
    QString fFileName;
    QString fPath;
    std::unique_ptr<QSettings> fSettings;
};

class TRegistryGateway
{
public:
    // Opens the four sections under the configuration root.
    TRegistryGateway();
    explicit TRegistryGateway(const QString& aConfigRoot);
    ~TRegistryGateway();
    TRegistryGateway(const TRegistryGateway&) = delete;
    TRegistryGateway& operator=(const TRegistryGateway&) = delete;

    // The folder that holds the INI files.
    static QString ConfigRoot();

    const QString& BasePath() const { return FBasePath; }
    // Moves RegCU and RegLM to "SOFTWARE\" + aPath.
    void SetBasePath(const QString& aPath);

    // Current user, "SOFTWARE\Quillary\3.0".
    TkvRegIniFile* RegCU() const { return FRegCU.get(); }
    // Current user, the previous generation's "SOFTWARE\Quillary\2.0".
    TkvRegIniFile* RegCU_V2() const { return FRegCU_V2.get(); }
    // Machine, "SOFTWARE\Quillary\3.0".
    TkvRegIniFile* RegLM() const { return FRegLM.get(); }
    // Machine, the first generation's "SOFTWARE\Quillary".
    TkvRegIniFile* RegLMQuillary1() const { return FRegLMQuillary1.get(); }
    // Machine, machine.ini's own top-level sections, under no key: the
    // settings a user writes into the file by hand (e.g. "[QuickBooks]").
    TkvRegIniFile* RegLMPlain() const { return FRegLMPlain.get(); }

private:
    QString FBasePath;
    std::unique_ptr<TkvRegIniFile> FRegCU;
    std::unique_ptr<TkvRegIniFile> FRegCU_V2;
    std::unique_ptr<TkvRegIniFile> FRegLM;
    std::unique_ptr<TkvRegIniFile> FRegLMQuillary1;
    std::unique_ptr<TkvRegIniFile> FRegLMPlain;
};

// The global gateway: created by QuillbaseInitialize, freed by
// QuillbaseFinalize.
extern TRegistryGateway* RegGate;

void kvRegistryInitialize();
void kvRegistryFinalize();
