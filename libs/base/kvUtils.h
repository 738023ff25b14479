#pragma once

// General helpers of Quillbase: rounding and comparison of money and
// quantities, the string checksum and cipher, version texts, folders, and
// small text utilities.

#include "DecimalRounding.h"
#include "kvCurrency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include "kvError.h"

class QMetaObject;
class IkvHardNumbers;

// An error of these helpers that the user may see (a text that is not a
// version, a text without digits ...). Message() is the user-facing text.
class EkvUtilsException : public EkvError
{
public:
    using EkvError::EkvError;
};

enum TkvQuickTipPosition : int {
    qtpUpperLeft = 0,
    qtpUpperRight = 1,
    qtpLowerLeft = 2,
    qtpLowerRight = 3,
};

// The marker that opens a compressed stream.
inline constexpr char COMPRESSED_HEADER[] = "QLT_CMP_STRM";

// ---------------------------------------------------------------------------
// Rounding and comparison

// Rounds to aPlaces decimals (negative: tens, hundreds ...), halves away
// from zero, a value within double precision's relative error of a tie
// counting as the tie: 2.675 (stored just below) gives 2.68.
long double kvRoundTo(long double aValue, int aPlaces);
long double kvRoundTo2(long double aValue);
long double kvRoundTo4(long double aValue);

// 0 when |A - B| <= aTolerance, else -1 when A < B and 1 when A > B.
int kvFloatCompare(long double A, long double B, long double aTolerance);

// ---------------------------------------------------------------------------
// Dates and amounts as a person reads them: on screen, in lists, printouts
// and messages, in the user's locale. Stored and streamed values keep their
// invariant forms (ISO 8601, "." decimals) and never pass through these.

// The amount in the user's currency format with two decimals, rounded to
// the cent from its exact value, a half cent going away from zero
// (9,928.0150 is "$9,928.02", -0.0050 is "($0.01)" in the United States,
// "-0,01 €" in Germany); an amount that rounds to nothing carries no sign.
QString kvCurrencyString(Currency aValue, const QLocale& aLocale = QLocale());

// What the locale writes before and after the digits of an amount in its
// currency format: "$" and "" in the United States, "" and " €" (with a
// no-break space) in Germany, the currency's code where the locale has no
// symbol for it ("" and " CHF" in Swiss Italian); for a negative amount its
// sign and brackets as well ("($" and ")"; "-" and " €"). One currency mark
// always: the locale's symbol or its code. A locale that names no currency
// (the C locale, the world's English) writes its sign and the dollar before
// the digits: "$" and "-$". A field that shows an amount beside its digits
// takes them as its prefix and suffix. The patterns, like the date format
// below, are worked out once for a locale, not for every amount.
struct TkvCurrencyAffixes
{
    QString Prefix;
    QString Suffix;
};
TkvCurrencyAffixes kvCurrencyAffixes(bool aNegative = false, const QLocale& aLocale = QLocale());

// The date format every window, list and printout shows: the locale's short
// date with a four-digit year ("M/d/yyyy" in the United States,
// "dd/MM/yyyy" in the United Kingdom, "dd.MM.yyyy" in Germany).
QString kvDateFormat(const QLocale& aLocale = QLocale());
// A date format with its two-digit year made a four-digit one.
QString kvWithFourDigitYear(const QString& aFormat);
// A date in that format; empty for an invalid date.
QString kvFormatDate(const QDate& aDate, const QLocale& aLocale = QLocale());
// The date in that format, a blank and the locale's short time; empty for
// an invalid date-time.
QString kvFormatDateTime(const QDateTime& aValue, const QLocale& aLocale = QLocale());

// The sum of the ten cost and price amounts of a breakdown; the
// miscellaneous adjustments are not part of it. No breakdown sums to 0.
Currency kvHardNumbersTotal(IkvHardNumbers* aHardNumbers);


// ---------------------------------------------------------------------------
// Checksum and cipher

// MD5 of the first Length(S) bytes of the text's UTF-16 storage, as 32
// lower-case hexadecimal digits. Stored attachment names and the model
// fingerprint depend on exactly this byte selection.
QString QLGenerateMD5Checksum(const QString& S);

// The name of the setting that holds the pass phrase of the string cipher,
// and the built-in pass phrase that is its default (BlowfishKey).
inline constexpr char kvStringCipherKeySetting[] = "StringCipherKey";
QByteArray kvDefaultStringCipherKey();

// Where the pass phrase comes from: the settings store installs a provider
// that reads kvStringCipherKeySetting; without one (or when it returns an
// empty text) the built-in default is used. Pass an empty function to
// remove the provider.
void kvSetStringCipherKeyProvider(std::function<QByteArray()> aProvider);
QByteArray kvStringCipherKey();

// The deterministic string cipher: Blowfish keyed with the SHA-1 digest of
// the pass phrase, chained blocks with an unpadded tail, Base64 text out.
// The same plain text always gives the same cipher text. Texts are 8-bit
// (callers convert to and from the ANSI form). Decrypting a text that is
// not padded Base64 raises EkvUtilsException.
QByteArray kvEncryptString(const QByteArray& S);
QByteArray kvDecryptString(const QByteArray& S);
// The same with an explicit pass phrase.
QByteArray kvEncryptString(const QByteArray& S, const QByteArray& aPassPhrase);
QByteArray kvDecryptString(const QByteArray& S, const QByteArray& aPassPhrase);

// ---------------------------------------------------------------------------
// Versions

// "%d.%d.%d.%d" of this build.
QString kvBuildVersionStringTechnical();
// "Quillary Desktop %d R%d.%d Build %d" of this build.
QString kvBuildVersionStringBranding();
// Compares two four-part version texts (parts of one or two digits): -1, 0
// or 1. A text without such a version raises EkvUtilsException
// "<text> is not a Version String".
int kvCompareVersionStrings(const QString& A, const QString& B);

// ---------------------------------------------------------------------------
// Folders, files and resources

// The machine's data root (QUILLARY_DATA_ROOT, else the user's data
// location) + "/Quillary/", created when missing. Ends with "/".
QString kvCommonAppDataFolderPath();
// The program's folder + "/assets/".
QString kvAssetsFolderPath();
// The text of the built-in text resource of that name (UTF-8); empty when
// there is none.
QString kvLoadTextFileResource(const QString& aName);

// The registry key under which a window keeps its form and grid layouts:
// "Form States\" + the class name without its first character + "State"
// ("TMainForm" gives "Form States\MainFormState"); with aFull the same
// below "SOFTWARE\Quillary\3.0\". Callers append a grid name where a
// window keeps several grids.
QString kvFormStateRegistryKey(const QString& aClassName, bool aFull);

// The full path of aFileName inside aFolder. aFileName comes from outside
// (an archive, a stored name, a user): an empty name, an absolute name or
// one that climbs out with ".." raises EkvUtilsException.
QString kvConfinedFilePath(const QString& aFolder, const QString& aFileName);

// ---------------------------------------------------------------------------
// Text utilities

// "1h:02m:05s".
QString kvSecondsToTimeString(quint32 aSeconds);
// All digits of the text joined into a number; 0 for an empty text. A
// non-empty text without digits (or too many digits) raises
// EkvUtilsException.
qint32 kvExtractNumbersFromString(const QString& S);
// "1,023 bytes", "1.50 KB", "146 KB", "2.5 MB" ... in the user's number format.
QString kvFileSizeToString(qint64 aBytes);
// "City, State Zip" without trailing blanks or commas.
QString kvCityStateZipString(const QString& aCity, const QString& aState, const QString& aZip);
QString kvQuoteString(const QString& S);
QString kvUnQuoteString(const QString& S);
QString kvAddEllipsis(const QString& S);
QString kvRemoveEllipsis(const QString& S);
// Deletes the empty lines.
void kvTrimStrings(QStringList& aStrings);
QString kvYesNoStringFromBool(bool B);
// True for the printable characters 33-125.
bool kvKeyIsAlphaNumeric(QChar aKey);
// "YYYY-MM-DD" (any separators). The text must have ten characters
// (assertion failure otherwise); an impossible date raises EkvUtilsException.
QDate kvDateFromYYYYMMDDDate(const QString& S);
// An 8-bit copy with the first "," replaced by ".".
QByteArray kvEnsureDotDecimals(const QString& S);
// Writes the element texts that are decimal numbers with the user's decimal
// separator; unchanged when that separator is ".".
QString LocalizeXML(const QString& aXML);
// The display name of a stored attachment: the part after
// "<32 letters or digits>-", or the name unchanged.
QString ExtractAttachmentFileName(const QString& aStoredName);
// True for the built-in records, which can be neither deleted nor
// deactivated.
bool kvObjectIsBaseSystemEntity(const QString& aId);
// The nearest class from which both descend (nullptr when none).
const QMetaObject* kvFindCommonAncestorClass(const QMetaObject* A, const QMetaObject* B);
