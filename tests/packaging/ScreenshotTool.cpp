// Makes the README's picture of the window: opens the real window on a
// sample script in a home folder of its own and saves what it shows as PNG.
// Usage: wevelconf_screenshot SAMPLE-SCRIPT OUTPUT.png
#include "WevelConfController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wevelconf_screenshot SAMPLE-SCRIPT OUTPUT.png\n");
        return 2;
    }
    // No display is needed, and the picture is the same on every machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The window reads ~/.wevelrc: give it a home of its own, so the user's
    // script is neither shown nor touched.
    QTemporaryDir home;
    const QString script = home.path() + QStringLiteral("/.wevelrc");
    if (!home.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[1]), script)) {
        std::fprintf(stderr, "wevelconf_screenshot: cannot copy %s into a scratch home folder\n", argv[1]);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    // The sample's script folder exists, as a player's would: the picture
    // shows the window, not the warning about a missing folder.
    QDir(home.path()).mkpath(QStringLiteral("wevel"));

    WevelConfController window;
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB888);
    // Quality 0 asks for the strongest compression: the picture lives in git.
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG", 0)) {
        std::fprintf(stderr, "wevelconf_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
