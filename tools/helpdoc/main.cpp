// helpdoc: lays out an HTML page with Qt's own text engine and writes it as
// an A4 PDF, so the help document needs no document toolchain.
//   helpdoc INPUT.html OUTPUT.pdf

#include <QFile>
#include <QFont>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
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
    // Any letter spacing turns off Qt's ligatures, which would leave "ﬂ" in
    // place of "fl" for searching and copying in the PDF viewer.
    QFont font = document.defaultFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.01);
    document.setDefaultFont(font);
    document.setHtml(QString::fromUtf8(input.readAll()));

    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    QFile::remove(outputPath);
    {
        QPdfWriter writer(outputPath);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Mondlandung"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
        // print() paginates and numbers the pages at the bottom.
        document.print(&writer);
    }

    // QPdfWriter reports no errors; a failed write leaves no file.
    if (QFileInfo(outputPath).size() == 0) {
        std::fprintf(stderr, "helpdoc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
