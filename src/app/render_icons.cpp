// A build tool, not part of the program: renders the application mark (an SVG file) to PNG
// files in the sizes desktops look for, one folder per size as the icon theme lays them out.
//   cellora-icons MARK.svg OUTDIR NAME SIZE...   writes OUTDIR/SIZExSIZE/NAME.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: cellora-icons MARK.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer mark(args[1]);
    if (!mark.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        const int size = args[i].toInt();
        const QString folder = QStringLiteral("%1/%2x%2").arg(args[2]).arg(size);
        QDir().mkpath(folder);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        mark.render(&p);
        p.end();
        const QString file = folder + u'/' + args[3] + QStringLiteral(".png");
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
