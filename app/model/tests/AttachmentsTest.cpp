// File attachments, proof images, notes and timesheet intervals.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "QuillaryTest.h"
#include "qlboErrors.h"
#include "qlboFileAttachment.h"
#include "qlboNote.h"
#include "qlboProofImage.h"
#include "qlboTimesheet.h"
#include "qlboUser.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <limits>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// An icon theme with an icon for PDF files only, in place of the desktop's.
void UseTestIconTheme()
{
    const QDir root(QuillaryTest::NewTempFolder(QStringLiteral("icons")));
    root.mkpath(QStringLiteral("qltest/32x32/mimetypes"));
    QFile index(root.filePath(QStringLiteral("qltest/index.theme")));
    index.open(QIODevice::WriteOnly);
    // The index names one folder of fixed 32-pixel icons, so the single PNG saved below is all
    // that this theme itself offers.
    index.write("[Icon Theme]\nName=qltest\nDirectories=32x32/mimetypes\n\n"
                "[32x32/mimetypes]\nSize=32\nType=Fixed\n");
    index.close();
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    icon.save(root.filePath(QStringLiteral("qltest/32x32/mimetypes/application-pdf.png")));
    // Both settings belong to the whole process, not to this test: a caller has to save them first
    // and put them back afterwards.
    QIcon::setThemeSearchPaths({root.path()});
    QIcon::setThemeName(QStringLiteral("qltest"));
}

// Begins with the PDF signature, so that the type comes out as PDF whether it is judged by the
// name or by the contents. The filler brings it to 525 bytes.
const QByteArray kPdf = QByteArray("%PDF-1.4\n% a small quote\n") + QByteArray(500, 'q');

} // namespace

TEST(FileAttachment, LoadsNameBytesSizeAndIcon)
{
    const QString savedTheme = QIcon::themeName();
    const QStringList savedPaths = QIcon::themeSearchPaths();
    // A guard, not lines at the end, because a failed ASSERT returns from the test at once and
    // would leave the test theme set for the tests that follow.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedTheme);
    });
    UseTestIconTheme();

    const QString path = WriteTestFile(QStringLiteral("quote.pdf"), kPdf);
    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    file->LoadAttachment(path);
    EXPECT_EQ(file->FileName(), QStringLiteral("quote.pdf"));
    EXPECT_EQ(file->Attachment(), kPdf);
    EXPECT_EQ(file->FileSize(), kPdf.size());
    QImage icon;
    ASSERT_TRUE(icon.loadFromData(file->Icon(), "PNG"));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // The middle pixel is red as in the test theme's icon, which shows that the picture came from
    // there and not from the desktop's theme.
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(Qt::red));

    // A kind the theme has no icon for keeps no icon.
    file->LoadAttachment(WriteTestFile(QStringLiteral("notes.xyz"), "plain words"));
    // The same object held the PDF's icon a moment ago, so this also fails if a load leaves the
    // previous icon in place.
    EXPECT_TRUE(file->Icon().isEmpty());
    EXPECT_EQ(file->FileName(), QStringLiteral("notes.xyz"));
}

TEST(FileAttachment, UnreadableFileChangesNothing)
{
    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    // A good file is loaded first, so that the checks at the end can tell whether a refused load
    // touched the name or the bytes.
    file->LoadAttachment(WriteTestFile(QStringLiteral("quote.pdf"), kPdf));
    const QString missing = QuillaryTest::NewTempFolder() + QStringLiteral("/gone.pdf");
    EXPECT_THROW(file->LoadAttachment(missing), EQLboError);
    EXPECT_THROW(file->LoadAttachment(QuillaryTest::NewTempFolder()), EQLboError); // a folder

    // A file too large for the 32-bit size (sparse: no disk is used).
    const QString huge = WriteTestFile(QStringLiteral("huge.bin"), "x");
    // 3 << 30 is 3221225472 bytes, above the signed 32-bit maximum of 2147483647. The shift is
    // done in qint64 because the result does not fit an int either.
    ASSERT_TRUE(QFile(huge).resize(qint64(3) << 30));
    try {
        file->LoadAttachment(huge);
        FAIL();
    } catch (const EQLboError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too large"))) << e.what();
    }
    EXPECT_EQ(file->FileName(), QStringLiteral("quote.pdf"));
    EXPECT_EQ(file->Attachment(), kPdf);
}

TEST(FileAttachment, MungifiedNameCarriesTheWholeContentsChecksum)
{
    // Each of the contents below is 512 bytes long and starts with these 256, so a checksum that
    // stopped after the first half could not tell them apart.
    const QByteArray firstHalf(256, 'a');
    const auto named = [](const QByteArray& aContent, const char* aName) {
        auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
        file->LoadAttachment(WriteTestFile(QString::fromLatin1(aName), aContent));
        return file->MungifiedFileName();
    };
    const QString a = named(firstHalf + QByteArray(256, 'b'), "art.ai");
    // The name is 32 lower-case hexadecimal digits, a hyphen and the plain file name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}-art\\.ai$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(named(firstHalf + QByteArray(256, 'b'), "art.ai"), a);
    // The same first half, another second half: another name.
    EXPECT_NE(named(firstHalf + QByteArray(256, 'c'), "art.ai"), a);
    // Empty contents get a full checksum too, so the name keeps the same shape.
    EXPECT_EQ(qlboMungifiedFileName("", QStringLiteral("x")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e-x"));
}

// A name from outside is kept as a plain file name, whichever way it was
// written, so that writing the attachment out never leaves its folder.
TEST(FileAttachment, NamesArePlainFileNames)
{
    // The last part of the path is kept, with both kinds of slash as separators, and control
    // characters are dropped. Where nothing usable is left (a closing slash, "..", a lone carriage
    // return) the name becomes "attachment". An empty name is the exception: it stays empty,
    // meaning that no name was given.
    const struct
    {
        QString Given, Plain;
    } cases[] = {
        {QStringLiteral("quote.pdf"), QStringLiteral("quote.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("/etc/cron.d/job"), QStringLiteral("job")},
        {QStringLiteral("C:\\Users\\Ann\\art.ai"), QStringLiteral("art.ai")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("art/.."), QStringLiteral("attachment")},
        {QStringLiteral("folder/"), QStringLiteral("attachment")},
        {QStringLiteral("tab\tand\nline\x01\x7f.txt"), QStringLiteral("tabandline.txt")},
        {QStringLiteral("\r"), QStringLiteral("attachment")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given.toStdString());
        EXPECT_EQ(qlboPlainFileName(c.Given), c.Plain);
        auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
        file->SetFileName(c.Given);
        EXPECT_EQ(file->FileName(), c.Plain);
        auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
        proof->SetFileName(c.Given);
        EXPECT_EQ(proof->FileName(), c.Plain);
        // Written to the attribute directly (older data, a bound field).
        file->SetValue(QStringLiteral("FileName"), c.Given);
        // SetValue goes past the cleaning in SetFileName, so MungifiedFileName has to make the
        // name plain itself. For the empty name the result ends in the hyphen.
        EXPECT_TRUE(file->MungifiedFileName().endsWith(QLatin1Char('-') + c.Plain));
        EXPECT_FALSE(file->MungifiedFileName().contains(QLatin1Char('/')));
    }
}

// A pipe or a device is no file to attach: refused at once, not read
// without end (or waited on for a writer).
TEST(FileAttachment, OnlyRegularFilesAreRead)
{
    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    file->LoadAttachment(WriteTestFile(QStringLiteral("quote.pdf"), kPdf));
    const QString pipe = QuillaryTest::NewTempFolder() + QStringLiteral("/pipe.pdf");
    // Opening a pipe for reading waits until some process opens it for writing, and none does
    // here: a load that opened it before checking its kind would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The order matters: /dev/null can be opened and read without waiting, so it shows first
    // whether the check works before the pipe is tried.
    for (const QString& notAFile : {QStringLiteral("/dev/null"), pipe}) {
        SCOPED_TRACE(notAFile.toStdString());
        try {
            file->LoadAttachment(notAFile);
            FAIL() << "read";
        } catch (const EQLboError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("not a regular file"))) << e.what();
        }
        // FAIL above already leaves the test; this catches the other case, a refusal with the
        // wrong message, which only records a failure and goes on.
        if (HasFailure())
            break; // before the pipe, which an open would wait on
    }
    EXPECT_EQ(file->FileName(), QStringLiteral("quote.pdf"));
    EXPECT_EQ(file->Attachment(), kPdf);
    if (!HasFailure()) {
        // The picture reader must refuse the pipe as well, and is tried only when the loads above
        // were refused properly, for the same risk of waiting.
        EXPECT_THROW(qlboReadPictureFile(pipe), EQLboError);
    }
}

TEST(ProofImage, LoadsPicturesAndRefusesOtherFiles)
{
    const QByteArray png = TestPng(40, 20);
    auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
    proof->LoadImageFile(WriteTestFile(QStringLiteral("proof.png"), png));
    EXPECT_EQ(proof->Image(), png);
    EXPECT_EQ(proof->FileName(), QStringLiteral("proof.png"));
    // Proof images and file attachments share one naming function, so equal bytes under an equal
    // name give the same result for both.
    EXPECT_EQ(proof->MungifiedFileName(), qlboMungifiedFileName(png, QStringLiteral("proof.png")));

    // Text under a picture's name, and a truncated picture, are refused.
    for (const QByteArray& bad : {QByteArray("not a picture at all"), png.left(png.size() / 2)}) {
        try {
            proof->LoadImageFile(WriteTestFile(QStringLiteral("fake.png"), bad));
            FAIL();
        } catch (const EQLboError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("fake.png"))) << e.what();
        }
    }
    // The refused files leave the first picture and its name as they were.
    EXPECT_EQ(proof->Image(), png);
    EXPECT_EQ(proof->FileName(), QStringLiteral("proof.png"));
}

TEST(TimesheetInterval, EndAndElapsedText)
{
    // The second of slack lets a start time kept in whole seconds pass, although it may lie a
    // little before the moment of the call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto interval = NewObject<TQLboTimesheetInterval>("TQLboTimesheetInterval");
    EXPECT_GE(interval->StartDateTime(), before);
    EXPECT_EQ(interval->ElapsedSeconds(), 0);

    const QDateTime ten(QDate(2024, 3, 5), QTime(10, 0));
    interval->SetStartDateTime(ten);
    // 3909 seconds are 3600 + 5 x 60 + 9, so the end is 11:05:09 and the text pads minutes and
    // seconds to two digits.
    interval->SetElapsedSeconds(3909);
    EXPECT_EQ(interval->EndDateTime(), QDateTime(QDate(2024, 3, 5), QTime(11, 5, 9)));
    EXPECT_EQ(interval->ElapsedSecondsAsString(), QStringLiteral("1h:05m:09s"));
    // Without sign, whole seconds.
    interval->SetEndDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 59)));
    // The end is a minute before the start, and the count is 60, not -60.
    EXPECT_EQ(interval->ElapsedSeconds(), 60);
    interval->SetEndDateTime(ten.addMSecs(2999));
    // 2999 milliseconds count as 2 seconds: the fraction is cut off, not rounded.
    EXPECT_EQ(interval->ElapsedSeconds(), 2);

    // The longest span the count holds, either way; one second more is
    // refused and changes nothing.
    constexpr qint64 kMost = std::numeric_limits<qint32>::max();
    interval->SetEndDateTime(ten.addSecs(-kMost));
    EXPECT_EQ(interval->ElapsedSeconds(), kMost);
    // The spans are chosen to catch a cut to 32 bits made before the range check: 1 << 32 and 1 <<
    // 40 would both become 0 and look valid. -(kMost + 1) fits a qint32, but its value without the
    // sign does not.
    for (const qint64 span : {kMost + 1, -(kMost + 1), qint64(1) << 32, qint64(1) << 40}) {
        SCOPED_TRACE(span);
        // Set anew for each span, so that a change made by one refused call cannot hide in the
        // next.
        interval->SetElapsedSeconds(60);
        EXPECT_THROW(interval->SetEndDateTime(ten.addSecs(span)), ERangeError);
        EXPECT_EQ(interval->ElapsedSeconds(), 60);
    }
}

TEST(Note, NewNoteIsDatedAndNeedsAUser)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto note = NewObject<TQLboNote>("TQLboNote");
    EXPECT_GE(note->CreatedDateTime(), before);
    EXPECT_FALSE(note->IsValid());
    // The missing user is the one complaint: a note without text gets none.
    EXPECT_EQ(note->ValidationResults(), QStringList{QStringLiteral("Cannot store notes without a user reference")});
}

// Adds nothing to ModelDbTest; a fixture name of its own lets these tests be instantiated as a
// group at the end.
class AttachmentsDb : public ModelDbTest
{
};

TEST_P(AttachmentsDb, NotesAndIntervalsStore)
{
    auto note = NewObject<TQLboNote>("TQLboNote");
    note->SetNote(QStringLiteral("Called about the banner."));
    // The message is checked in full: the validation text from the test above, with "Cannot save
    // Note: " before it.
    try {
        note->StoreMe();
        FAIL();
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save Note: Cannot store notes without a user reference"));
    }
    EXPECT_EQ(RowCount(QStringLiteral("Notes")), 0);

    auto user = StoredMember<TQLboUser>("TQLboUser", QStringLiteral("Dana"));
    // The same note that was refused is stored once it has a user, so a failed store does not
    // spoil the object.
    note->SetUser(user.Get());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    note->StoreMe();
    EXPECT_GE(note->ModifiedDateTime(), before);
    // The Id is copied before the reference is let go, since it is needed to find the row; the
    // values below are then checked on the reread note.
    const QString noteId = note->Id();
    note = {};
    auto reread = Reread<TQLboNote>("TQLboNote", noteId);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->Note(), QStringLiteral("Called about the banner."));
    ASSERT_NE(reread->User(), nullptr);
    EXPECT_EQ(reread->User()->UniqueListName(), QStringLiteral("Dana"));

    // A stored interval keeps its start and time; the set-up defaults do
    // not win over them.
    auto interval = NewObject<TQLboTimesheetInterval>("TQLboTimesheetInterval");
    // A past date, because a new interval starts at the current time: if the defaults ran over the
    // stored values, the start would differ plainly.
    const QDateTime start(QDate(2023, 11, 2), QTime(8, 30, 15));
    interval->SetStartDateTime(start);
    interval->SetElapsedSeconds(5400);
    interval->SetJobId(QStringLiteral("J1001"));
    interval->SetUser(user.Get());
    interval->StoreMe();
    const QString intervalId = interval->Id();
    interval = {};
    auto storedInterval = Reread<TQLboTimesheetInterval>("TQLboTimesheetInterval", intervalId);
    ASSERT_TRUE(storedInterval);
    EXPECT_EQ(storedInterval->StartDateTime(), start);
    EXPECT_EQ(storedInterval->ElapsedSeconds(), 5400);
    EXPECT_EQ(storedInterval->ElapsedSecondsAsString(), QStringLiteral("1h:30m:00s"));
    EXPECT_EQ(storedInterval->JobId(), QStringLiteral("J1001"));

    // A negative count, written directly, is not stored.
    storedInterval->SetElapsedSeconds(-1);
    EXPECT_THROW(storedInterval->StoreMe(), EQLboInvalidOperation);
    // The row stored earlier is still there, but no negative count has reached it.
    EXPECT_EQ(RowCount(QStringLiteral("TimesheetIntervals"), QStringLiteral("ElapsedSeconds < 0")), 0);
}

// A name written to the attribute directly is stored plain.
TEST_P(AttachmentsDb, AttachmentNamesAreStoredPlain)
{
    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    file->SetAttachment(kPdf);
    // SetValue bypasses SetFileName, so only the store can clean this name: the folders and the
    // line break go, the leading dot stays.
    file->SetValue(QStringLiteral("FileName"), QStringLiteral("../../home/ann/.bashrc\n"));
    file->StoreMe();
    // The object itself holds the cleaned name after the store, in step with the row checked next.
    EXPECT_EQ(file->FileName(), QStringLiteral(".bashrc"));
    EXPECT_EQ(RowCount(QStringLiteral("FileAttachments"), QStringLiteral("FileName = ?"), {QStringLiteral(".bashrc")}), 1);
}

// TEST_P bodies run only through an instantiation such as this one, so a new fixture of that kind
// needs its own line.
INSTANTIATE_BOTH_ENGINES(AttachmentsDb);
