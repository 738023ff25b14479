// quillary-gallery [--check] <folder>: renders every window of the program,
// offscreen, filled from a small sample database made in a scratch folder,
// to one PNG each in <folder>. With --check it also reads every file back
// and fails when one is missing, empty or blank, or when any window asked
// the user something. Nothing touches the user's own data or settings.

#include "GallerySample.h"
#include "GalleryWindows.h"

#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The image has more than one colour.
bool ShowsSomething(const QImage& aImage)
{
    if (aImage.isNull() || aImage.width() < 10 || aImage.height() < 10)
        return false;
    const QRgb first = aImage.pixel(0, 0);
    for (int y = 0; y < aImage.height(); y += 3)
        for (int x = 0; x < aImage.width(); x += 3)
            if (aImage.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillary-gallery [--check] <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("QUILLARY_DATA_ROOT", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", scratch.filePath(QStringLiteral("config")).toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();
    QuillUiInitialize();

    QStringList failures;
    TkvDialogScript::SetFailureHandler([&](const QString& aFailure) { failures << aFailure; });
    QStringList written;
    {
        TkvDialogScript noPrompts; // a window that asks anything fails the gallery
        TGallerySample sample(scratch.filePath(QStringLiteral("shop")));
        const QDir folder(args.front());
        QDir().mkpath(folder.absolutePath());
        written = TGalleryWindows(sample, folder.absolutePath()).RenderAll();
    }
    if (check)
        for (const QString& file : written)
            if (!ShowsSomething(QImage(file)))
                failures << QStringLiteral("%1 shows nothing").arg(file);

    QuillUiFinalize();
    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();

    for (const QString& file : written)
        std::printf("%s\n", qPrintable(file));
    for (const QString& failure : failures)
        std::fprintf(stderr, "gallery: %s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}
