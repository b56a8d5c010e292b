// helpdoc: lays out an HTML page with Qt's own text engine and writes it as
// an A4 PDF, so the help document needs no document toolchain. The page's
// numbers ({{name}}) and flight diagrams ([[Flug:name]]) come from the
// game's tables and from flights of the real window, flown here.
//   helpdoc INPUT.html OUTPUT.pdf

#include "FlightChart.h"
#include "HelpNumbers.h"

#include "game/Unit1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>
#include <QTextCursor>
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

// The text with every {{name}} replaced by its number; names it does not
// know are added to unknown.
QString expand(const QString &html, const QHash<QString, QString> &values, QStringList &unknown)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(html)) {
        out += html.mid(done, m.capturedStart() - done);
        const auto it = values.constFind(m.captured(1));
        if (it == values.constEnd())
            unknown << m.captured(1);
        else
            out += it.value();
        done = m.capturedEnd();
    }
    return out + html.mid(done);
}

QString title(const HelpNumbers::TipFlight &t)
{
    const QString p = HelpNumbers::nameOf(t.planet);
    const Tip &tip = Tips::forPlanet(t.planet);
    const double end = t.flown.log.samples().last().geschwindigkeit;
    using HelpNumbers::german;
    if (tip.chuteBelow > 0)
        return QStringLiteral("%1: Triebwerk gleich an, Fallschirm unter %2\u00a0m/s auf, Triebwerk unter "
                              "%3\u00a0m/s aus und unter %4\u00a0m Höhe wieder an – Landung mit %5\u00a0m/s")
            .arg(p, german(tip.chuteBelow), german(tip.offBelow), german(tip.onBelowHeight), german(end, 2));
    return QStringLiteral("%1: Triebwerk nach %2\u00a0s an, unter %3\u00a0m/s aus und unter %4\u00a0m Höhe "
                          "wieder an – Landung mit %5\u00a0m/s")
        .arg(p, german(tip.engineAfter, 1), german(tip.offBelow), german(tip.onBelowHeight), german(end, 2));
}

// Puts a diagram object where the text names a flight; returns the names
// it does not know.
QStringList insertCharts(QTextDocument &document, FlightChart &charts, const HelpNumbers::Flights &flights)
{
    QHash<QString, int> index;
    for (const HelpNumbers::TipFlight &t : flights.tips)
        index[t.planet] = charts.add({title(t), t.flown.log, t.flown.landed});
    const FlightSample &crash = flights.late.log.samples().last();
    index[QStringLiteral("absturz")] = charts.add(
        {QStringLiteral("%1: Triebwerk erst nach %2\u00a0s an, sonst wie oben – Absturz mit %3\u00a0m/s")
             .arg(HelpNumbers::nameOf(flights.tips.first().planet), HelpNumbers::german(flights.lateAfter, 1),
                  HelpNumbers::german(crash.geschwindigkeit, 2)),
         flights.late.log, flights.late.landed});

    QStringList unknown;
    static const QRegularExpression marker(QStringLiteral("\\[\\[Flug:(\\w+)\\]\\]"));
    for (QTextCursor c = document.find(marker); !c.isNull(); c = document.find(marker, c)) {
        const QString name = marker.match(c.selectedText()).captured(1);
        if (!index.contains(name)) {
            unknown << name;
            continue;
        }
        QTextCharFormat format;
        format.setObjectType(FlightChart::kObjectType);
        format.setProperty(FlightChart::kIndexProperty, index.value(name));
        c.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
    return unknown;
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
    QApplication app(argc, argv);

    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "helpdoc: cannot read %s\n", argv[1]);
        return 1;
    }
    // The window whose flights the diagrams and margins show; never shown.
    TForm1 form;
    HelpNumbers::Flights flights;
    if (const QString problem = HelpNumbers::fly(form, flights); !problem.isEmpty()) {
        std::fprintf(stderr, "helpdoc: %s\n", qPrintable(problem));
        return 1;
    }
    QStringList unknown;
    const QString html = expand(QString::fromUtf8(input.readAll()), HelpNumbers::values(flights), unknown);

    QTextDocument document;
    // Any letter spacing turns off Qt's ligatures; with them, searching the
    // PDF for "Oberfläche" finds nothing, as "fl" is a single glyph there.
    QFont font = document.defaultFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    document.setDefaultFont(font);
    document.setHtml(html);
    FlightChart charts;
    document.documentLayout()->registerHandler(FlightChart::kObjectType, &charts);
    unknown << insertCharts(document, charts, flights);
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "helpdoc: %s names what it does not know: %s\n", argv[1],
                     qPrintable(unknown.join(QStringLiteral(", "))));
        return 1;
    }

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
