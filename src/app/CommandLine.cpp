#include "app/CommandLine.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

enum class Value {
    None,   // a switch: -reverse
    Next,   // the next argument: -platform xcb
    Joined, // after "=": -qmljsdebugger=port:1234
    Either  // -style fusion or -style=fusion
};

struct Option
{
    const char *name;
    Value value;
};

// What the toolkit reads from the command line itself (the application
// object, the widget module and the X11 module); on other platforms it
// ignores the X11 ones.
constexpr Option kToolkitOptions[] = {
    {"platform", Value::Next},        {"platformpluginpath", Value::Next},
    {"platformtheme", Value::Next},   {"plugin", Value::Next},
    {"qwindowgeometry", Value::Next}, {"qwindowtitle", Value::Next},
    {"qwindowicon", Value::Next},     {"geometry", Value::Next},
    {"title", Value::Next},           {"icon", Value::Next},
    {"display", Value::Next},         {"name", Value::Next},
    {"visual", Value::Next},          {"session", Value::Next},
    {"style", Value::Either},         {"stylesheet", Value::Either},
    {"qmljsdebugger", Value::Joined}, {"reverse", Value::None},
    {"testability", Value::None},     {"widgetcount", Value::None},
    {"nograb", Value::None},          {"dograb", Value::None},
    {"sync", Value::None},
};

struct OwnOption
{
    const char *shortName;
    const char *longName;
    const char16_t *description; // held as the toolkit holds its texts
};

constexpr OwnOption kHelp{"h", "help", u"zeigt diese Hilfe und beendet das Programm"};
constexpr OwnOption kVersion{"v", "version", u"zeigt die Version und beendet das Programm"};
constexpr OwnOption kOwnOptions[] = {kHelp, kVersion};

// A wrong call is answered with this status, as the shell's tools do.
constexpr int kWrongCall = 2;

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString usage()
{
    QString text = QStringLiteral("Aufruf: mondlandung [OPTION]\n"
                                  "Landesimulation auf Mond, Mars und Venus: öffnet das Spielfenster.\n"
                                  "\nOptionen:\n");
    for (const OwnOption &option : kOwnOptions) {
        const QString names = QStringLiteral("-%1, --%2").arg(QLatin1String(option.shortName),
                                                              QLatin1String(option.longName));
        text += QStringLiteral("  %1  %2\n").arg(names, -14).arg(QString::fromUtf16(option.description));
    }
    return text;
}

QString quoted(const QString &s) { return QChar(0x201e) + s + QChar(0x201c); }

// What the game found wrong with the arguments, empty when nothing; the
// options of its own that were asked for.
struct Reading
{
    QString problem;
    bool help = false;
    bool version = false;
};

Reading read(const QStringList &arguments)
{
    Reading reading;
    for (qsizetype i = 0; i < arguments.size() && reading.problem.isEmpty(); ++i) {
        const QString &argument = arguments[i];
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            reading.problem = QStringLiteral("unerwartetes Argument %1").arg(quoted(argument));
            break;
        }
        // "-reverse" is one of the toolkit's options, not -r -e -v …, and
        // the toolkit takes "--platform" as "-platform".
        const QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? word : word.left(equals);

        const auto names = [&name](const OwnOption &option) {
            return name == QLatin1String(option.shortName) || name == QLatin1String(option.longName);
        };
        if (names(kHelp) || names(kVersion)) {
            if (equals >= 0)
                reading.problem = QStringLiteral("die Option %1 nimmt keinen Wert")
                                      .arg(quoted(argument.left(argument.indexOf(QLatin1Char('=')))));
            else
                (names(kHelp) ? reading.help : reading.version) = true;
            continue;
        }

        const Option *toolkit = nullptr;
        for (const Option &option : kToolkitOptions) {
            if (name == QLatin1String(option.name))
                toolkit = &option;
        }
        const bool joinedAllowed = toolkit && (toolkit->value == Value::Joined || toolkit->value == Value::Either);
        if (!toolkit || (equals >= 0 && !joinedAllowed)) {
            reading.problem = QStringLiteral("unbekannte Option %1").arg(quoted(argument));
        } else if (equals < 0 && (toolkit->value == Value::Next || toolkit->value == Value::Either)) {
            if (++i == arguments.size())
                reading.problem = QStringLiteral("die Option %1 braucht einen Wert").arg(quoted(argument));
        } else if (equals < 0 && toolkit->value == Value::Joined) {
            reading.problem = QStringLiteral("die Option %1 braucht ihren Wert nach %2")
                                  .arg(quoted(argument), quoted(QStringLiteral("=")));
        }
    }
    return reading;
}

} // namespace

std::optional<int> answer(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt; // the usual start: nothing to look at

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Reading reading = read(arguments);

    if (!reading.problem.isEmpty()) {
        write(stderr, QStringLiteral("mondlandung: %1 – „mondlandung --help“ zeigt die Aufrufhilfe\n")
                          .arg(reading.problem));
        return kWrongCall;
    }
    if (reading.help) {
        write(stdout, usage());
        return 0;
    }
    if (reading.version) {
        write(stdout, QStringLiteral("mondlandung " MONDLANDUNG_VERSION "\n"));
        return 0;
    }
    return std::nullopt;
}

} // namespace CommandLine
