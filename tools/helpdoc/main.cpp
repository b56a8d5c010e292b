// helpdoc: lays out an HTML page with Qt's own text engine and writes it as
// an A4 PDF, so the help document needs no document toolchain.
//   helpdoc INPUT.html OUTPUT.pdf

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

namespace {

// The build log wants errors only, not the toolkit's notes about the
// environment it runs in.
void onlyErrors(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "helpdoc: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(onlyErrors);
    if (argc != 3) {
        std::fputs("usage: helpdoc INPUT.html OUTPUT.pdf\n", stderr);
        return 2;
    }
    // Runs inside the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "helpdoc: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    // Any letter spacing turns off Qt's ligatures; with them, searching the
    // PDF for "Oberfläche" finds nothing, as "fl" is a single glyph there.
    QFont font = document.defaultFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    document.setDefaultFont(font);
    document.setHtml(QString::fromUtf8(input.readAll()));

    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    QFile::remove(outputPath);
    {
        QPdfWriter writer(outputPath);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Mondlandung"));
        // print() keeps a margin of 2 cm on every side of the page and sets
        // the page numbers in the bottom one; a page margin of the writer's
        // would come on top of it.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        document.print(&writer);
    }

    // QPdfWriter reports no errors; a failed write leaves no file.
    if (QFileInfo(outputPath).size() == 0) {
        std::fprintf(stderr, "helpdoc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
