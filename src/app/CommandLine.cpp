#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The options' names, "-h, --help", as the usage lists them.
QString namesOf(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return names.join(QStringLiteral(", "));
}

QString usage(const QList<QCommandLineOption> &options)
{
    QString text = QStringLiteral("Aufruf: mondlandung [OPTION]\n"
                                  "Landesimulation auf Mond, Mars und Venus: öffnet das Spielfenster.\n"
                                  "\nOptionen:\n");
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1  %2\n").arg(namesOf(option), -14).arg(option.description());
    return text;
}

} // namespace

std::optional<int> answer(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt; // the usual start: nothing to look at

    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("zeigt diese Hilfe und beendet das Programm"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("zeigt die Version und beendet das Programm"));
    QCommandLineParser parser;
    // "-reverse" is one of the toolkit's options, not -r -e -v …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({help, version});

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments); // unknown options belong to the toolkit

    if (parser.isSet(help)) {
        print(usage({help, version}));
        return 0;
    }
    if (parser.isSet(version)) {
        print(QStringLiteral("mondlandung " MONDLANDUNG_VERSION "\n"));
        return 0;
    }
    return std::nullopt;
}

} // namespace CommandLine
