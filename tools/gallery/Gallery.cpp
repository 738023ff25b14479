// quillary-gallery [--check] [--scale N] [--long-texts] <folder>: renders
// every window of the program, offscreen, filled from a small sample
// database made in a scratch folder, to one PNG each in <folder>; windows
// made up for the gallery to show controls are named "mockup-...". With
// --check it also reads every file back and fails when one is missing,
// empty or blank, when any window asked the user something, or when a
// window's layout has a problem (see GalleryCheck.h); at 1x and with long
// texts, also when a window opens larger than a 1366 x 768 screen, or a
// window that opens inside the main window needs more than the main
// window's workspace on that screen. --scale
// renders at that device pixel ratio; --long-texts makes every translated
// text 40 % longer. Nothing touches the user's own data or settings.

#include "GalleryCheck.h"
#include "GalleryPseudoTranslator.h"
#include "GallerySample.h"
#include "GalleryWindows.h"

#include "QuillaryDatabase.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"
#include "kvuiFitToScreen.h"
#include "kvuiHelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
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
    const bool longTexts = args.removeAll(QStringLiteral("--long-texts")) > 0;
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    const bool scaled = scaleAt >= 0 && scaleAt + 1 < args.size() && args.at(scaleAt + 1) != QLatin1String("1");
    if (scaleAt >= 0 && scaleAt + 1 < args.size()) {
        qputenv("QT_SCALE_FACTOR", args.at(scaleAt + 1).toLatin1());
        args.remove(scaleAt, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillary-gallery [--check] [--scale N] [--long-texts] <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("QUILLARY_DATA_ROOT", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    // Without a desktop session Qt has no folder of the user's for its
    // runtime files, and says so: the gallery gives it one of its own.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = scratch.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    TGalleryPseudoTranslator pseudo;
    if (longTexts)
        QApplication::installTranslator(&pseudo);
    TkvStartup startup{QuillaryDatabaseLibrary, QuillUiLibrary};

    // Help buttons and Help Contents work, as in the program, with the
    // user guide beside the gallery.
    THelpWindow::Install();
    const auto noHelp = qScopeGuard([] { THelpWindow::Remove(); });

    QStringList failures;
    TkvDialogScript::SetFailureHandler([&](const QString& aFailure) { failures << aFailure; });
    QStringList written;
    {
        TkvDialogScript noPrompts; // a window that asks anything fails the gallery
        TGallerySample sample(scratch.filePath(QStringLiteral("shop")));
        const QDir folder(args.front());
        QDir().mkpath(folder.absolutePath());
        TGalleryWindows windows(sample, folder.absolutePath());
        // At 1x every window opens within a small laptop's screen, and so
        // it does in a language whose texts are longer.
        if (!scaled)
            windows.SetScreen(kvSmallScreen());
        written = windows.RenderAll();
        if (check)
            failures << windows.Problems();
    }
    if (check)
        for (const QString& file : written)
            if (!ShowsSomething(QImage(file)))
                failures << QStringLiteral("%1 shows nothing").arg(file);

    for (const QString& file : written)
        std::printf("%s\n", qPrintable(file));
    for (const QString& failure : failures)
        std::fprintf(stderr, "gallery: %s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}
