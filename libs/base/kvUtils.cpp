/*
 * Holds the small helpers the rest of the program calls: rounding, money and date texts, a string
 * cipher, version comparison, folders and file names, and text handling. Most depend only on their
 * arguments and the locale. Two pieces of state are kept between calls: the texts of the last
 * locale used, held per thread, and the provider of the cipher key, shared by all threads under a
 * mutex. Input that the cipher, version, path, number and date helpers cannot accept is reported
 * with EkvUtilsException, while the formatting helpers answer an invalid date with an empty
 * string.
 */
#include "kvUtils.h"

#include "kvAssert.h"
#include "kvBlowfish.h"
#include "kvConst.h"
#include "kvIntf.h"
#include "kvVerLib.h"
#include "md5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStandardPaths>


#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

// ---------------------------------------------------------------------------
// Rounding and comparison

long double kvRoundTo(long double aValue, int aPlaces)
{
    return DecimalRound(aValue, aPlaces, DecimalRoundingDblMaxRelErr, drHalfUp);
}

long double kvRoundTo2(long double aValue)
{
    return kvRoundTo(aValue, 2);
}

long double kvRoundTo4(long double aValue)
{
    return kvRoundTo(aValue, 4);
}

int kvFloatCompare(long double A, long double B, long double aTolerance)
{
    // A difference equal to the tolerance still counts as equal. With a tolerance of 1, 0 equals 1
    // and 1 equals 2, yet 0 is less than 2, so this is no ordering to sort by. A NaN on either
    // side gives 1.
    if (fabsl(A - B) <= aTolerance)
        return 0;
    return A < B ? -1 : 1;
}

namespace {

TkvCurrencyAffixes CurrencyAffixesOf(bool aNegative, const QLocale& aLocale)
{
    // A locale that names no currency (the C locale, the world's English)
    // writes the program's own, the dollar, after its sign.
    if (aLocale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty())
        return {(aNegative ? aLocale.negativeSign() : QString()) + QLatin1Char('$'), QString()};
    // The locale's own pattern (its symbol, or the currency's code where it
    // has none, the sign and their places), as it writes one whole unit;
    // what stands around the unit's digit stands around any amount's digits.
    const QString one = aLocale.toString(qlonglong(1));
    // One whole unit is formatted as a sample and cut at its digit: "$1" gives the prefix "$" and
    // no suffix, and a pattern that puts the symbol last gives a suffix instead. The sample is
    // made with its sign, because a negative amount may be laid out differently.
    const QString text = aLocale.toCurrencyString(qlonglong(aNegative ? -1 : 1));
    const qsizetype at = text.lastIndexOf(one);
    // If the digit cannot be found in the sample, the sign and then the symbol go in front, with
    // the currency's code standing in for a missing symbol.
    if (at < 0) {
        const QString symbol = aLocale.currencySymbol();
        return {(aNegative ? aLocale.negativeSign() : QString())
                    + (symbol.isEmpty() ? aLocale.currencySymbol(QLocale::CurrencyIsoCode) : symbol),
                QString()};
    }
    return {text.left(at), text.mid(at + one.size())};
}

// What a locale writes around and inside an amount and a date, worked out
// once for the locale rather than for every amount and date a list shows.
struct TLocaleText
{
    explicit TLocaleText(const QLocale& aLocale)
        : Locale(aLocale)
        , Positive(CurrencyAffixesOf(false, aLocale))
        , Negative(CurrencyAffixesOf(true, aLocale))
        , DecimalPoint(aLocale.decimalPoint())
        , DateFormat(kvWithFourDigitYear(aLocale.dateFormat(QLocale::ShortFormat)))
        , TimeFormat(aLocale.timeFormat(QLocale::ShortFormat))
    {
        // The locale's own digits, which need not be 0 to 9 in ASCII; kvCurrencyString writes the
        // cents with them.
        for (int i = 0; i < 10; ++i)
            Digits[i] = aLocale.toString(i);
    }

    // The key of the cache: LocaleText compares it with the locale asked for.
    QLocale Locale;
    TkvCurrencyAffixes Positive, Negative;
    QString DecimalPoint;
    QString Digits[10];
    QString DateFormat, TimeFormat;
};

// The texts of the locale asked for last on this thread. Two locales are
// the same where they read the same data (QLocale() follows the default
// locale, so a new default is a new locale here).
const TLocaleText& LocaleText(const QLocale& aLocale)
{
    // One entry per thread needs no lock. The returned reference holds only until the same thread
    // asks for a different locale, which replaces the entry, so callers use it at once or copy
    // from it.
    thread_local std::optional<TLocaleText> last;
    if (!last || last->Locale != aLocale)
        last.emplace(aLocale);
    return *last;
}

} // namespace

QString kvCurrencyString(Currency aValue, const QLocale& aLocale)
{
    // Whole cents from the exact amount, then the digits from the integers:
    // no amount passes through a binary fraction on its way to the screen.
    const qint64 cents = aValue.RoundedToCentsHalfAwayFromZero().Raw() / 100;
    // The sign is taken after rounding, so -0.004 becomes 0 cents and is shown without a minus.
    // Negating is within range, because cents is a 64-bit value already divided by 100.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-cents) : quint64(cents);
    const TLocaleText& text = LocaleText(aLocale);
    const TkvCurrencyAffixes& affixes = negative ? text.Negative : text.Positive;
    // For -1234.50, magnitude is 123450: 123450 / 100 = 1234 goes through the locale for its
    // grouping, then 12345 % 10 = 5 and 123450 % 10 = 0 give the cents. The minus comes from the
    // affixes, not from the number.
    return affixes.Prefix + aLocale.toString(qulonglong(magnitude / 100)) + text.DecimalPoint
        + text.Digits[magnitude / 10 % 10] + text.Digits[magnitude % 10] + affixes.Suffix;
}

TkvCurrencyAffixes kvCurrencyAffixes(bool aNegative, const QLocale& aLocale)
{
    // Taken from the same cached texts as kvCurrencyString, so an amount put together from these
    // affixes matches one formatted there.
    const TLocaleText& text = LocaleText(aLocale);
    return aNegative ? text.Negative : text.Positive;
}

QString kvWithFourDigitYear(const QString& aFormat)
{
    // The look-arounds match exactly two y's: "M/d/yy" becomes "M/d/yyyy", while a format that
    // already has "yyyy" is left alone.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return QString(aFormat).replace(twoDigitYear, QStringLiteral("yyyy"));
}

QString kvDateFormat(const QLocale& aLocale)
{
    return LocaleText(aLocale).DateFormat;
}

QString kvFormatDate(const QDate& aDate, const QLocale& aLocale)
{
    return aDate.isValid() ? aLocale.toString(aDate, LocaleText(aLocale).DateFormat) : QString();
}

QString kvFormatDateTime(const QDateTime& aValue, const QLocale& aLocale)
{
    if (!aValue.isValid())
        return QString();
    const TLocaleText& text = LocaleText(aLocale);
    // Date and time are written as the value holds them; there is no conversion to another time
    // zone.
    return aLocale.toString(aValue.date(), text.DateFormat) + QLatin1Char(' ')
        + aLocale.toString(aValue.time(), text.TimeFormat);
}

Currency kvHardNumbersTotal(IkvHardNumbers* aHardNumbers)
{
    if (!aHardNumbers)
        return Currency();
    IkvHardNumbers& h = *aHardNumbers;
    // Each part is added as it comes, the discounts too, so a reduction lowers the total only if
    // its getter returns a negative amount.
    return h.GetDesignLabor() + h.GetJobDiscount() + h.GetMarginAdjustment() + h.GetMarketLevelAdjustment()
        + h.GetMaterialCost() + h.GetMaterialMarkup() + h.GetOverriddenPriceAdjustment() + h.GetProductionLabor()
        + h.GetQuantityDiscount() + h.GetShopWorkloadAdjustment();
}

// ---------------------------------------------------------------------------
// Checksum and cipher

QString QLGenerateMD5Checksum(const QString& S)
{
    return MD5Print(MD5String(S));
}

namespace {

// Guards gCipherKeyProvider, which may be set on one thread while another asks for the key.
std::mutex gCipherKeyMutex;
std::function<QByteArray()> gCipherKeyProvider;

} // namespace

QByteArray kvDefaultStringCipherKey()
{
    return BlowfishKey;
}

void kvSetStringCipherKeyProvider(std::function<QByteArray()> aProvider)
{
    // Setting an empty function brings back the default key. A text can be deciphered only with
    // the key it was enciphered with, so a different key puts earlier texts out of reach of the
    // one-argument kvDecryptString.
    std::lock_guard<std::mutex> lock(gCipherKeyMutex);
    gCipherKeyProvider = std::move(aProvider);
}

QByteArray kvStringCipherKey()
{
    std::function<QByteArray()> provider;
    {
        // The provider is copied under the lock and called after it is released, so a provider
        // that itself calls kvSetStringCipherKeyProvider does not deadlock.
        std::lock_guard<std::mutex> lock(gCipherKeyMutex);
        provider = gCipherKeyProvider;
    }
    if (provider) {
        // An empty key from the provider counts as none and falls through to the default.
        const QByteArray key = provider();
        if (!key.isEmpty())
            return key;
    }
    return kvDefaultStringCipherKey();
}

QByteArray kvEncryptString(const QByteArray& S)
{
    return kvEncryptString(S, kvStringCipherKey());
}

QByteArray kvDecryptString(const QByteArray& S)
{
    return kvDecryptString(S, kvStringCipherKey());
}

QByteArray kvEncryptString(const QByteArray& S, const QByteArray& aPassPhrase)
{
    // Enciphered first and encoded second, so the result is plain ASCII text; kvDecryptString
    // undoes the two steps in the opposite order.
    return TkvBlowfish::FromPassPhrase(aPassPhrase)->EncryptCBC(S).toBase64();
}

QByteArray kvDecryptString(const QByteArray& S, const QByteArray& aPassPhrase)
{
    // Cipher texts are padded Base64 as kvEncryptString writes them: a text
    // that does not encode its bytes back to itself ("A", an unpadded tail,
    // stray characters) is no cipher text.
    auto decoded = QByteArray::fromBase64Encoding(S, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != S)
        throw EkvUtilsException(QCoreApplication::translate("kvUtils", "The text is not an enciphered text."));
    return TkvBlowfish::FromPassPhrase(aPassPhrase)->DecryptCBC(decoded.decoded);
}

// ---------------------------------------------------------------------------
// Versions

QString kvBuildVersionStringTechnical()
{
    return GetModuleVersionStr(QString());
}

QString kvBuildVersionStringBranding()
{
    TFileVersion v;
    // If the version cannot be read, whatever the call left in v is dropped and the default values
    // are shown.
    if (!GetModuleVersion(QString(), v))
        v = TFileVersion();
    return QStringLiteral("Quillary Desktop %1 R%2.%3 Build %4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

namespace {

QString JoinedVersion(const QString& aVersion)
{
    static const QRegularExpression pattern(QStringLiteral("[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{1,2}"));
    if (!pattern.match(aVersion).hasMatch())
        throw EkvUtilsException(aVersion + QStringLiteral(" is not a Version String"));
    QStringList parts = aVersion.split(QLatin1Char('.'));
    // The pattern is searched for within the text, so "1.2.3.4.5" gets past it; the count of parts
    // is checked here.
    kvAssert(parts.size() == 4, QStringLiteral("A version string has four parts: ") + aVersion);
    for (QString& part : parts) {
        if (part.size() == 1)
            part.prepend(QLatin1Char('0'));
    }
    return parts.join(QString());
}

} // namespace

int kvCompareVersionStrings(const QString& A, const QString& B)
{
    const int c = QString::compare(JoinedVersion(A), JoinedVersion(B), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Folders, files and resources

QString kvCommonAppDataFolderPath()
{
    // The environment variable, when set, replaces the platform's data location as the root; the
    // "Quillary" folder is added below either one.
    QString root = qEnvironmentVariable("QUILLARY_DATA_ROOT");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = QDir(root).filePath(QStringLiteral("Quillary"));
    // Run on each call; a folder that already exists is no error. The returned path ends in a
    // slash, so callers can append a file name directly.
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

QString kvAssetsFolderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/");
}

QString kvLoadTextFileResource(const QString& aName)
{
    QFile file(QStringLiteral(":/rcdata/") + aName);
    // A missing resource gives an empty string, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString kvFormStateRegistryKey(const QString& aClassName, bool aFull)
{
    // Drops the first character of the class name: "TMainForm" gives "Form States\MainFormState".
    const QString key = QStringLiteral("Form States\\") + aClassName.mid(1) + QStringLiteral("State");
    return aFull ? QStringLiteral("SOFTWARE\\Quillary\\3.0\\") + key : key;
}

QString kvConfinedFilePath(const QString& aFolder, const QString& aFileName)
{
    // Names from archives and other machines may use either separator.
    QString name = aFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    auto refuse = [&aFileName]() {
        return EkvUtilsException(QCoreApplication::translate("kvUtils", "The file name \"%1\" is not allowed here.")
                                     .arg(aFileName));
    };
    // Refuses a blank name and anything that starts from a root. The colon test catches drive
    // forms such as "C:x", which are not absolute paths and would otherwise pass.
    if (name.trimmed().isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        throw refuse();
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Whole parts are compared, so "a..b" is accepted, while "a/../b" is refused even though
        // it would stay inside the folder.
        if (part == QStringLiteral(".."))
            throw refuse();
    }
    // Worked out from the text alone, so the file need not exist. Doubled slashes and "." parts
    // are removed.
    return QDir::cleanPath(QDir(aFolder).absoluteFilePath(name));
}

// ---------------------------------------------------------------------------
// Text utilities

QString kvSecondsToTimeString(quint32 aSeconds)
{
    // 3725 seconds gives "1h:02m:05s". Hours are not wrapped into days: 90000 gives "25h:00m:00s".
    const quint32 hours = aSeconds / 3600;
    const quint32 minutes = (aSeconds / 60) % 60;
    const quint32 seconds = aSeconds % 60;
    return QStringLiteral("%1h:%2m:%3s")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

qint32 kvExtractNumbersFromString(const QString& S)
{
    if (S.isEmpty())
        return 0;
    QString digits;
    for (const QChar c : S) {
        // Everything but the digits is dropped, signs and decimal points included, so "-12.5"
        // gives 125.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    bool ok = false;
    const qint32 value = digits.toInt(&ok);
    // Reached by digits too large for 32 bits and also by a text with no digits at all; only an
    // empty text gives 0.
    if (!ok)
        throw EkvUtilsException(QCoreApplication::translate("kvUtils", "'%1' is not a valid integer value").arg(digits));
    return value;
}

QString kvFileSizeToString(qint64 aBytes)
{
    // Always with thousands separators, even where the locale's own
    // options leave them out (the C locale does).
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const double k = aBytes / 1024.0;
    const double m = k / 1024.0;
    const double g = m / 1024.0;
    auto fmt = [&locale](double aValue, int aDecimals, const char* aUnit) {
        return locale.toString(aValue, 'f', aDecimals) + QLatin1Char(' ') + QLatin1String(aUnit);
    };
    if (k < 1)
        return locale.toString(aBytes) + QStringLiteral(" bytes");
    // The limits keep about three digits: 1536 bytes is "1.50 KB", 15360 is "15.0 KB" and 153600
    // is "150 KB". They are tested before rounding, so a size just under 1 MB shows as 1024 KB,
    // with the locale's separator.
    if (k < 10)
        return fmt(k, 2, "KB");
    if (k < 100)
        return fmt(k, 1, "KB");
    if (m < 1)
        return fmt(k, 0, "KB");
    if (m < 10)
        return fmt(m, 2, "MB");
    if (m < 100)
        return fmt(m, 1, "MB");
    if (g < 1)
        return fmt(m, 0, "MB");
    if (g < 10)
        return fmt(g, 2, "GB");
    if (g < 100)
        return fmt(g, 1, "GB");
    return fmt(g, 0, "GB");
}

QString kvCityStateZipString(const QString& aCity, const QString& aState, const QString& aZip)
{
    QString result = aCity;
    if (!aCity.isEmpty())
        result += QStringLiteral(", ");
    result += aState;
    if (!aState.isEmpty())
        result += QLatin1Char(' ');
    result += aZip;
    // Removes the separators left behind by missing parts: a city alone would otherwise end in ",
    // ". Trailing spaces and commas that came with the last part go as well.
    while (!result.isEmpty() && (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString kvQuoteString(const QString& S)
{
    // Quotes inside the text are kept as they are, not escaped.
    return QLatin1Char('"') + S + QLatin1Char('"');
}

QString kvUnQuoteString(const QString& S)
{
    QString result = S;
    // Takes at most one quote from each end, and each end on its own, so a text quoted on one side
    // only loses that quote.
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char('"')))
        result.chop(1);
    return result;
}

QString kvAddEllipsis(const QString& S)
{
    // Existing dots are removed first, so repeated calls do not pile them up; "Done." also becomes
    // "Done...".
    return kvRemoveEllipsis(S) + QStringLiteral("...");
}

QString kvRemoveEllipsis(const QString& S)
{
    QString result = S;
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

void kvTrimStrings(QStringList& aStrings)
{
    // Removes the empty entries only; the remaining ones keep their spaces, and an entry made of
    // spaces stays.
    aStrings.removeAll(QString());
}

QString kvYesNoStringFromBool(bool B)
{
    return B ? QCoreApplication::translate("kvUtils", "Yes") : QCoreApplication::translate("kvUtils", "No");
}

bool kvKeyIsAlphaNumeric(QChar aKey)
{
    // Accepts "!" to "}", so punctuation passes as well as letters and digits; space and "~" do
    // not.
    return aKey.unicode() >= 33 && aKey.unicode() <= 125;
}

QDate kvDateFromYYYYMMDDDate(const QString& S)
{
    kvAssert(S.size() == 10, QStringLiteral("A YYYY-MM-DD date has ten characters: ") + S);
    bool okYear = false, okMonth = false, okDay = false;
    // Read by position. The characters between the fields are not looked at, so "2024/05/17" is
    // read as well.
    const int year = S.mid(0, 4).toInt(&okYear);
    const int month = S.mid(5, 2).toInt(&okMonth);
    const int day = S.mid(8, 2).toInt(&okDay);
    const QDate date(year, month, day);
    // The validity test catches days that do not exist, such as 2023-02-30.
    if (!okYear || !okMonth || !okDay || !date.isValid())
        throw EkvUtilsException(QCoreApplication::translate("kvUtils", "Invalid argument to date encode: %1").arg(S));
    return date;
}

QByteArray kvEnsureDotDecimals(const QString& S)
{
    QString copy = S;
    // Only the first comma becomes a dot: "1,5" gives "1.5", and any later comma stays.
    const qsizetype comma = copy.indexOf(QLatin1Char(','));
    if (comma >= 0)
        copy[comma] = QLatin1Char('.');
    return copy.toLatin1();
}

QString LocalizeXML(const QString& aXML)
{
    const QString separator = QLocale().decimalPoint();
    if (separator == QStringLiteral("."))
        return aXML;
    // Matches element text that is nothing but digits around one dot: with a decimal comma,
    // ">12.5<" becomes ">12,5<". Attributes and texts such as "1.2.3" are left alone.
    static const QRegularExpression pattern(QStringLiteral("(\\>[0123456789]*)\\.([0123456789]+\\<)"));
    QString result = aXML;
    result.replace(pattern, QStringLiteral("\\1") + separator + QStringLiteral("\\2"));
    return result;
}

QString ExtractAttachmentFileName(const QString& aStoredName)
{
    // A stored name carries 32 letters or digits and a hyphen before the file name; what follows
    // is returned, further hyphens included. A name without that prefix comes back unchanged.
    static const QRegularExpression pattern(QStringLiteral("[a-z0-9]{32}-(.+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(aStoredName);
    return match.hasMatch() ? match.captured(1) : aStoredName;
}

bool kvObjectIsBaseSystemEntity(const QString& aId)
{
    // The prefix is compared without regard to case, the single fixed id exactly.
    return aId.left(7).compare(QStringLiteral("qSystem"), Qt::CaseInsensitive) == 0
        || aId == QStringLiteral("FB6DD8FBFE81F04982F9763D4348B3C7");
}

const QMetaObject* kvFindCommonAncestorClass(const QMetaObject* A, const QMetaObject* B)
{
    if (!A || !B)
        return nullptr;
    // Climbs from A towards its root, so the first class that B also has is the nearest one. A
    // class inherits itself here: if A derives from B, the answer is B.
    for (const QMetaObject* candidate = A; candidate; candidate = candidate->superClass()) {
        if (B->inherits(candidate))
            return candidate;
    }
    return nullptr;
}
