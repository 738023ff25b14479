#include "kvAssert.h"
#include "kvBlowfish.h"
#include "kvUtils.h"
#include "kvVerLib.h"
#include "md5.h"

#include "QuillaryTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

TEST(Checksum, HashesLengthBytesOfTheUtf16Storage)
{
    EXPECT_EQ(QLGenerateMD5Checksum(QStringLiteral("abc")), QStringLiteral("70350f6027bce3713f6b76473084309b"));
    EXPECT_EQ(QLGenerateMD5Checksum(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // The three bytes 'a', 0, 'b': neither the UTF-8 nor the whole UTF-16 text.
    EXPECT_EQ(QLGenerateMD5Checksum(QStringLiteral("abc")),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray("a\0b", 3), QCryptographicHash::Md5).toHex()));
    // A non-Latin character contributes its low byte first.
    EXPECT_EQ(QLGenerateMD5Checksum(QString(QChar(0x20AC)) + QLatin1Char('x')),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray("\xAC\x20", 2), QCryptographicHash::Md5).toHex()));

    MD5Context context;
    MD5Init(context);
    MD5Update(context, "a\0b", 3);
    MD5Digest digest{};
    MD5Final(context, digest);
    EXPECT_TRUE(MD5Match(digest, MD5String(QStringLiteral("abc"))));
    // Only the first Length bytes count: the last character of a short
    // Latin text never reaches the digest.
    EXPECT_TRUE(MD5Match(digest, MD5String(QStringLiteral("abd"))));
    EXPECT_FALSE(MD5Match(digest, MD5String(QStringLiteral("acb"))));
}

TEST(Checksum, HashesWholeFilesAndTreatsAMissingOneAsEmpty)
{
    const QString path = QuillaryTest::NewTempFolder() + QStringLiteral("/data.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("The quick brown fox jumps over the lazy dog");
    file.close();
    EXPECT_EQ(MD5Print(MD5File(path)), QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
    EXPECT_EQ(MD5Print(MD5File(path + QStringLiteral(".missing"))), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(StringCipher, BlowfishMatchesThePublishedVector)
{
    const TkvBlowfish cipher(QByteArray(8, '\0'));
    const quint8 plain[8] = {};
    quint8 out[8];
    cipher.EncryptECB(plain, out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 8).toHex().toUpper(), QByteArray("4EF997456198DD78"));
    quint8 back[8];
    cipher.DecryptECB(out, back);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back), 8), QByteArray(8, '\0'));
}

TEST(StringCipher, ChainsBlocksAndEnciphersTheTailWithoutPadding)
{
    // Worked out block by block: IV = E(0); C1 = E(P1 ^ IV); the tail is P2
    // combined with E(C1).
    // Stored passwords were enciphered with this phrase: it must not change.
    const QByteArray passPhrase = kvDefaultStringCipherKey();
    ASSERT_EQ(passPhrase, QByteArray("Opal fed sixty quick owls along a dun 4-19-83%%%"));
    const QByteArray key = QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1);
    const TkvBlowfish ecb(key);
    auto encipher = [&ecb](QByteArray block) {
        QByteArray out(8, '\0');
        ecb.EncryptECB(reinterpret_cast<const quint8*>(block.constData()), reinterpret_cast<quint8*>(out.data()));
        return out;
    };
    auto xorWith = [](QByteArray a, const QByteArray& b) {
        for (int i = 0; i < a.size(); ++i)
            a[i] = char(a[i] ^ b[i]);
        return a;
    };
    const QByteArray plain("Secret pass");
    const QByteArray iv = encipher(QByteArray(8, '\0'));
    const QByteArray c1 = encipher(xorWith(plain.left(8), iv));
    const QByteArray tail = xorWith(plain.mid(8), encipher(c1));

    const QByteArray cipherText = kvEncryptString(plain);
    EXPECT_EQ(QByteArray::fromBase64(cipherText), c1 + tail);
    EXPECT_EQ(kvEncryptString(plain), cipherText) << "the same text always gives the same cipher text";
    EXPECT_EQ(kvDecryptString(cipherText), plain);

    for (const QByteArray& text : {QByteArray(), QByteArray("x"), QByteArray("12345678"), QByteArray("p\xE4ssw\xF6rd!\x01\xFF")})
        EXPECT_EQ(kvDecryptString(kvEncryptString(text)), text) << text.toHex().constData();
    // Only the padded Base64 that the cipher writes is a cipher text.
    const QByteArray unpadded = kvEncryptString("AB"); // two bytes: one "=" of padding
    ASSERT_TRUE(unpadded.endsWith('='));
    for (const QByteArray& bad : {QByteArray("not base64 ***"), QByteArray("A"), QByteArray("Q"),
                                  unpadded.left(unpadded.size() - 1), QByteArray("QUJD\n")})
        EXPECT_THROW(kvDecryptString(bad), EkvUtilsException) << bad.constData();
}

TEST(StringCipher, TakesItsPassPhraseFromTheSettingWhenOneIsGiven)
{
    const QByteArray plain("admin");
    const QByteArray withDefault = kvEncryptString(plain);
    kvSetStringCipherKeyProvider([] { return QByteArray("the shop's own phrase"); });
    const QByteArray withSetting = kvEncryptString(plain);
    EXPECT_EQ(kvDecryptString(withSetting), plain);
    kvSetStringCipherKeyProvider([] { return QByteArray(); }); // an empty setting falls back
    EXPECT_EQ(kvEncryptString(plain), withDefault);
    kvSetStringCipherKeyProvider({});
    EXPECT_NE(withSetting, withDefault);
    EXPECT_EQ(kvEncryptString(plain), withDefault);
    EXPECT_EQ(kvEncryptString(plain, "the shop's own phrase"), withSetting);
}

TEST(Versions, ComparesFourPartVersionTexts)
{
    EXPECT_EQ(kvCompareVersionStrings(QStringLiteral("3.5.0.12"), QStringLiteral("3.10.0.1")), -1);
    EXPECT_EQ(kvCompareVersionStrings(QStringLiteral("3.10.0.1"), QStringLiteral("3.5.0.12")), 1);
    EXPECT_EQ(kvCompareVersionStrings(QStringLiteral("3.5.0.12"), QStringLiteral("03.05.00.12")), 0);
    try {
        kvCompareVersionStrings(QStringLiteral("3.5"), QStringLiteral("3.5.0.1"));
        FAIL() << "3.5 is not a version";
    } catch (const EkvUtilsException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("3.5 is not a Version String"));
    }
    EXPECT_THROW(kvCompareVersionStrings(QStringLiteral("1.2.3.4.5"), QStringLiteral("1.2.3.4")), EkvAssertionFailed);

    const QString technical = kvBuildVersionStringTechnical();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(technical).hasMatch())
        << technical.toStdString();
    TFileVersion v;
    ASSERT_TRUE(GetModuleVersion(QString(), v));
    EXPECT_EQ(kvBuildVersionStringBranding(),
              QStringLiteral("Quillary Desktop %1 R%2.%3 Build %4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build));
    EXPECT_EQ(GetModuleVersionStr(QStringLiteral("/no/such/module.so")), QString());
}

TEST(TextHelpers, CurrencyStringRoundsTheExactAmountToTheCent)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case { const char* amount; const char* text; };
    const Case cases[] = {
        {"9928.0150", "$9,928.02"}, {"9928.0149", "$9,928.01"}, {"9928.0250", "$9,928.03"},
        {"1.0050", "$1.01"}, {"2.6750", "$2.68"}, {"0.0050", "$0.01"}, {"0.0049", "$0.00"},
        // The locale's own negative pattern: brackets in the United States.
        {"-9928.0150", "($9,928.02)"}, {"-0.0050", "($0.01)"}, {"-0.0049", "$0.00"}, {"-1234.5", "($1,234.50)"},
        {"0", "$0.00"}, {"1234567.8", "$1,234,567.80"},
        // Beyond what a double carries to the cent.
        {"922337203685477.5807", "$922,337,203,685,477.58"}, {"-922337203685477.5807", "($922,337,203,685,477.58)"},
        {"90071992547409.9950", "$90,071,992,547,410.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvCurrencyString(Currency::Parse(QString::fromLatin1(c.amount))), QString::fromUtf8(c.text)) << c.amount;
    // Other locales keep their own symbol, sign, separators and order: an
    // amount a double holds exactly reads as the locale itself writes it.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                  QLocale(QLocale::Dutch, QLocale::Netherlands), QLocale(QLocale::English, QLocale::India),
                                  QLocale(QLocale::German, QLocale::Switzerland), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(locale);
        for (const char* amount : {"1234567.25", "-1234567.25", "0.5", "-0.75"})
            EXPECT_EQ(kvCurrencyString(Currency::Parse(QString::fromLatin1(amount))),
                      locale.toCurrencyString(QString::fromLatin1(amount).toDouble(), QString(), 2))
                << locale.name().toStdString() << " " << amount;
    }
    // A locale without a currency of its own writes the dollar.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(kvCurrencyString(Currency::Parse(QStringLiteral("1234567.25"))), QStringLiteral("$1234567.25"));
    EXPECT_EQ(kvCurrencyString(Currency::Parse(QStringLiteral("-0.75"))), QStringLiteral("-$0.75"));
    QLocale::setDefault(saved);
}

// Every locale Qt knows writes an amount as it writes one itself: its sign,
// grouping, decimal mark and one currency mark, the symbol or, where it has
// none, the currency's code (Swiss Italian: "592.00 CHF", never "$592.00
// CHF"). A locale without a currency writes its sign and the dollar before
// the digits. The amounts are whole cents, which a double holds to the cent.
TEST(TextHelpers, AmountsReadAsEveryLocaleWritesThem)
{
    const QLocale saved;
    const char* const amounts[] = {"0", "0.5", "-0.75", "7", "-592", "1234.5", "-1234.5", "99999.99", "1234567.25",
                                   "-1234567.25", "100000000"};
    int withCurrency = 0;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const bool hasCurrency = !locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty();
        withCurrency += hasCurrency;
        // The default locale too, as the windows and printouts use it.
        QLocale::setDefault(locale);
        for (const char* amount : amounts) {
            const double value = QString::fromLatin1(amount).toDouble();
            const Currency money = Currency::Parse(QString::fromLatin1(amount));
            const QString expected = hasCurrency ? locale.toCurrencyString(value, QString(), 2)
                                                 : (value < 0 ? locale.negativeSign() : QString()) + QLatin1Char('$')
                                                       + locale.toString(std::fabs(value), 'f', 2);
            EXPECT_EQ(kvCurrencyString(money, locale).toStdString(), expected.toStdString())
                << locale.name().toStdString() << " " << amount;
            EXPECT_EQ(kvCurrencyString(money).toStdString(), expected.toStdString()) << locale.name().toStdString() << " " << amount;
        }
    }
    QLocale::setDefault(saved);
    // Qt's own data is the fixture: it does name currencies.
    EXPECT_GT(withCurrency, 500);
}

// The one date rule and the currency pattern around an amount's digits,
// under locales that write them differently: a four-digit year always, the
// day and month in the locale's order, the currency sign on its side.
TEST(TextHelpers, DatesAndCurrencySignsInTheUsersLocale)
{
    const QLocale saved;
    const QString nbsp(QChar(0x00A0));
    const struct
    {
        QLocale Locale;
        QString Date, DateTime;
        TkvCurrencyAffixes Positive, Negative;
    } cases[] = {
        // No date-time here: the blank before "AM" differs between versions of
        // the locale data.
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("12/17/2026"), QString(),
         {QStringLiteral("$"), QString()},
         {QStringLiteral("($"), QStringLiteral(")")}},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("17/12/2026"),
         QStringLiteral("17/12/2026 09:05"), {QStringLiteral("£"), QString()}, {QStringLiteral("(£"), QStringLiteral(")")}},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("17.12.2026"), QStringLiteral("17.12.2026 09:05"),
         {QString(), nbsp + u'€'}, {QStringLiteral("-"), nbsp + u'€'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        EXPECT_EQ(kvFormatDate(QDate(2026, 12, 17), c.Locale), c.Date);
        if (!c.DateTime.isEmpty()) {
            EXPECT_EQ(kvFormatDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 5)), c.Locale).toStdString(),
                      c.DateTime.toStdString());
        }
        EXPECT_EQ(kvCurrencyAffixes(false, c.Locale).Prefix, c.Positive.Prefix);
        EXPECT_EQ(kvCurrencyAffixes(false, c.Locale).Suffix, c.Positive.Suffix);
        EXPECT_EQ(kvCurrencyAffixes(true, c.Locale).Prefix, c.Negative.Prefix);
        EXPECT_EQ(kvCurrencyAffixes(true, c.Locale).Suffix, c.Negative.Suffix);
        // A new default locale is followed at once, by dates and amounts alike.
        QLocale::setDefault(c.Locale);
        EXPECT_EQ(kvFormatDate(QDate(2026, 12, 17)), c.Date);
        EXPECT_EQ(kvCurrencyAffixes(true).Prefix, c.Negative.Prefix);
    }
    QLocale::setDefault(saved);
    EXPECT_TRUE(kvFormatDate(QDate()).isEmpty());
    EXPECT_TRUE(kvFormatDateTime(QDateTime()).isEmpty());
    EXPECT_EQ(kvWithFourDigitYear(QStringLiteral("d/M/yy")), QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(kvWithFourDigitYear(QStringLiteral("yyyy-MM-dd")), QStringLiteral("yyyy-MM-dd"));
}

TEST(TextHelpers, FormatTimesSizesAndAddresses)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct SizeCase { qint64 bytes; const char* text; };
    const SizeCase sizes[] = {
        {0, "0 bytes"}, {1023, "1,023 bytes"}, {1536, "1.50 KB"}, {20480, "20.0 KB"}, {150000, "146 KB"},
        {3 * 1024 * 1024, "3.00 MB"}, {200LL * 1024 * 1024, "200 MB"}, {5LL * 1024 * 1024 * 1024, "5.00 GB"},
        {300LL * 1024 * 1024 * 1024, "300 GB"},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(kvFileSizeToString(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    // The C locale leaves group separators out of its numbers by default.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(kvFileSizeToString(1023), QStringLiteral("1,023 bytes"));
    EXPECT_EQ(kvFileSizeToString(1023LL * 1024), QStringLiteral("1,023 KB"));
    QLocale::setDefault(saved);

    EXPECT_EQ(kvSecondsToTimeString(59), QStringLiteral("0h:00m:59s"));
    EXPECT_EQ(kvSecondsToTimeString(3725), QStringLiteral("1h:02m:05s"));
    EXPECT_EQ(kvSecondsToTimeString(100 * 3600), QStringLiteral("100h:00m:00s"));

    struct AddressCase { const char* city; const char* state; const char* zip; const char* text; };
    const AddressCase addresses[] = {
        {"Springfield", "IL", "62701", "Springfield, IL 62701"},
        {"Springfield", "", "", "Springfield"},
        {"", "", "62701", "62701"},
        {"", "IL", "", "IL"},
        {"", "", "", ""},
    };
    for (const AddressCase& c : addresses)
        EXPECT_EQ(kvCityStateZipString(QString::fromUtf8(c.city), QString::fromUtf8(c.state), QString::fromUtf8(c.zip)),
                  QString::fromUtf8(c.text));
}

TEST(TextHelpers, SmallStringRules)
{
    EXPECT_EQ(kvQuoteString(QStringLiteral("a b")), QStringLiteral("\"a b\""));
    EXPECT_EQ(kvUnQuoteString(QStringLiteral("\"a b\"")), QStringLiteral("a b"));
    EXPECT_EQ(kvUnQuoteString(QStringLiteral("\"")), QString());
    EXPECT_EQ(kvUnQuoteString(QStringLiteral("ab\"")), QStringLiteral("ab"));
    EXPECT_EQ(kvAddEllipsis(QStringLiteral("Open..")), QStringLiteral("Open..."));
    EXPECT_EQ(kvRemoveEllipsis(QStringLiteral("...")), QString());

    QStringList lines{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
    kvTrimStrings(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    EXPECT_EQ(kvExtractNumbersFromString(QStringLiteral("Q-10 rev 4")), 104);
    EXPECT_EQ(kvExtractNumbersFromString(QString()), 0);
    EXPECT_THROW(kvExtractNumbersFromString(QStringLiteral("none")), EkvUtilsException);

    EXPECT_TRUE(kvKeyIsAlphaNumeric(QLatin1Char('!')));
    EXPECT_TRUE(kvKeyIsAlphaNumeric(QLatin1Char('}')));
    EXPECT_FALSE(kvKeyIsAlphaNumeric(QLatin1Char(' ')));
    EXPECT_FALSE(kvKeyIsAlphaNumeric(QLatin1Char('~')));

    EXPECT_EQ(kvDateFromYYYYMMDDDate(QStringLiteral("2024/02/29")), QDate(2024, 2, 29));
    EXPECT_THROW(kvDateFromYYYYMMDDDate(QStringLiteral("2024-2-29")), EkvAssertionFailed);
    EXPECT_THROW(kvDateFromYYYYMMDDDate(QStringLiteral("2023-02-29")), EkvUtilsException);
    EXPECT_EQ(kvEnsureDotDecimals(QStringLiteral("1,5,0")), QByteArray("1.5,0"));

    const QString hex = QStringLiteral("0123456789ABCDEF0123456789abcdef");
    EXPECT_EQ(ExtractAttachmentFileName(hex + QStringLiteral("-plan.pdf")), QStringLiteral("plan.pdf"));
    EXPECT_EQ(ExtractAttachmentFileName(QStringLiteral("plan.pdf")), QStringLiteral("plan.pdf"));
    EXPECT_EQ(ExtractAttachmentFileName(hex.left(31) + QStringLiteral("-plan.pdf")), hex.left(31) + QStringLiteral("-plan.pdf"));

    EXPECT_TRUE(kvObjectIsBaseSystemEntity(QStringLiteral("QSYSTEM - Admin")));
    EXPECT_TRUE(kvObjectIsBaseSystemEntity(QStringLiteral("qSystem - Default QuanDisc")));
    EXPECT_TRUE(kvObjectIsBaseSystemEntity(QStringLiteral("FB6DD8FBFE81F04982F9763D4348B3C7")));
    EXPECT_FALSE(kvObjectIsBaseSystemEntity(QStringLiteral("qSys")));
    EXPECT_FALSE(kvObjectIsBaseSystemEntity(QStringLiteral("Default Sales Tax")));
}

TEST(TextHelpers, LocalizesDecimalElementTexts)
{
    const QLocale saved;
    const QString xml = QStringLiteral("<a>12.50</a><b>v1.2</b><c>.5</c>");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LocalizeXML(xml), xml);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LocalizeXML(xml), QStringLiteral("<a>12,50</a><b>v1.2</b><c>,5</c>"));
    QLocale::setDefault(saved);
}

TEST(FileHelpers, ConfinesOutsideNamesToTheirFolder)
{
    const QString folder = QuillaryTest::NewTempFolder();
    EXPECT_EQ(kvConfinedFilePath(folder, QStringLiteral("sub/plan.pdf")), QDir(folder).filePath(QStringLiteral("sub/plan.pdf")));
    EXPECT_EQ(kvConfinedFilePath(folder, QStringLiteral("a..b.txt")), QDir(folder).filePath(QStringLiteral("a..b.txt")));
    for (const char* bad : {"", "/etc/passwd", "../outside.txt", "sub/../../outside.txt", "sub\\..\\..\\x", "C:\\x.txt"})
        EXPECT_THROW(kvConfinedFilePath(folder, QString::fromUtf8(bad)), EkvUtilsException) << bad;

    const QString data = kvCommonAppDataFolderPath();
    EXPECT_TRUE(data.startsWith(QuillaryTest::DataRoot())) << data.toStdString();
    EXPECT_TRUE(data.endsWith(QStringLiteral("/Quillary/")));
    EXPECT_TRUE(QDir(data).exists());
}
