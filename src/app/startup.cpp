/*
 * Process-wide set-up done before any window exists: the application's identity, the fonts
 * compiled into the resources, and the window icon. setApplicationIdentity must run first, because
 * it also registers the resources that the font and icon loaders read by ':/' path.
 */
#include "app/startup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include "host/host.h"

// The resource files are compiled into the app library; a static library needs its resources
// named once to keep their initialiser.
static void initResources() {
    Q_INIT_RESOURCE(cellora);
}

namespace cellora {

void setApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Cellora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Cellora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.2.1"));
    QGuiApplication::setDesktopFileName(QLatin1String(AppIdentifier));
    initResources();
}

int loadBundledFonts() {
    int loaded = 0;
    for (const char* face : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const QString file = QStringLiteral(":/fonts/Carlito-%1.ttf").arg(QLatin1String(face));
        // addApplicationFont returns -1 on failure, so a face that is missing or unreadable is
        // skipped and only successes are counted, from 0 to 4.
        if (QFontDatabase::addApplicationFont(file) >= 0) ++loaded;
    }
    return loaded;
}

QIcon applicationIcon() {
    QSvgRenderer mark(QStringLiteral(":/icons/cellora.svg"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new pixmap's pixels are undefined, and this fill keeps the area around the mark
        // transparent.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // render() with no target rectangle fills the whole device, so each pixmap holds the mark
        // scaled to its own size.
        mark.render(&p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace cellora
