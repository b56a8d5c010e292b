// Random play: thousands of random event sequences against a real main
// window, with the rules that must hold between any two events checked
// after every single one. A failing sequence is printed as a
// mondlandung-replay script, so it can be played again outside the test.
//
//   MONDLANDUNG_RANDOMPLAY_SEQUENCES  number of sequences (default 2000)
//   MONDLANDUNG_RANDOMPLAY_EVENTS     events per sequence (default 200)
//   MONDLANDUNG_RANDOMPLAY_SEED       first seed (default 1)

#include "Replay.h"
#include "ReplayCorpus.h"

#include "game/FlightConstants.h"
#include "game/Planets.h"
#include "game/ReadoutFormat.h"
#include "game/Unit1.h"
#include "platform/controls/Colors.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>

namespace {

// An unset variable, text that is no number, zero and a negative value all give the fallback, so
// the loops that use this count at least one round. MONDLANDUNG_RANDOMPLAY_EVENTS=0 therefore
// means 200 events, not none.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// One event as a line of a replay script.
struct Event
{
    // Which fields count depends on the kind: Click uses name, Type uses text, Tick uses name and
    // count.
    enum Kind { Click, Type, Tick } kind;
    QString name; // control or timer
    QString text; // typed text
    int count = 1;

    QString script() const
    {
        switch (kind) {
        case Click:
            // The replay tool has no help button (it would start a viewer);
            // the click changes nothing in the window, so it stays a comment.
            if (name == QLatin1String("Button3"))
                return QStringLiteral("# click Button3");
            return QStringLiteral("click ") + name;
        case Type: return QStringLiteral("type ") + text;
        case Tick: break;
        }
        // A single tick is written without its number: count 1 gives "tick Timer1", count 5 gives
        // "tick Timer1 5".
        return count == 1 ? QStringLiteral("tick ") + name
                          : QStringLiteral("tick %1 %2").arg(name).arg(count);
    }
};

// Draws events. The raw 32-bit output of mt19937 is the same everywhere
// (unlike the standard distributions), so a seed means one sequence.
class EventSource
{
public:
    explicit EventSource(quint32 seed) : m_rng(seed)
    {
        // Most sequences stay near the start and reset often; one in eight
        // flies long stretches, so that flights get to touch down.
        m_longFlights = below(8) == 0;
        // The second draw happens only for a long flight, so the two kinds of sequence consume
        // different amounts of the generator. Adding, removing or reordering a draw anywhere in
        // this class turns each seed into another sequence. One seed in sixteen or so is piloted:
        // 1/8 times 1/2.
        m_piloted = m_longFlights && below(2) == 0;
        // Width of the Reset share in next(), taken out of the twelve values 50 to 61. With 6,
        // Button4 gets 50 to 55 and planetaendern 56 to 61; with 0, planetaendern gets all twelve
        // and a piloted flight is not cut short.
        m_resetWeight = m_piloted ? 0 : m_longFlights ? 1 : 6;
    }

    // A piloted sequence also works the engine as a careful player would,
    // so that some flights end in a real landing.
    Event next(const TForm1 &f)
    {
        // The pilot acts while a flight runs. If the engine is not in the wanted state, three
        // draws in four click Button2; otherwise seven in ten let the flight run to the next
        // decision. What remains falls through to the common table below, so piloted flights still
        // meet stray clicks and codes.
        if (m_piloted && f.Timer1->Enabled()) {
            if (wantsEngine(f.geschwindigkeit, f.hoehe, f) != f.triebwerk && below(4) != 0)
                return click("Button2");
            if (below(10) < 7)
                return tick(QStringLiteral("Timer1"), stepsUntilDecision(f));
        }
        // The limits are cumulative, so a branch's share is the gap to the limit before it: 30 in
        // 100 for flight ticks, 4 for the restoring timer, 8 each for Start and the engine, 12
        // shared by Reset and planet, 10 for the parachute, 8 for Label1, 10 for typing, 7 for
        // entering the code and 3 for help. Changing one limit also changes the share of the next
        // branch.
        const int r = int(below(100));
        if (r < 30)
            return tick(QStringLiteral("Timer1"), timer1Count());
        if (r < 34)
            return tick(QStringLiteral("fallschirmreparation"), 1 + int(below(3)));
        if (r < 42)
            return click("Button1");
        if (r < 50)
            return click("Button2");
        if (r < 50 + m_resetWeight)
            return click("Button4");
        if (r < 62)
            return click("planetaendern");
        if (r < 72)
            return click("fallschiermenter");
        if (r < 80)
            return click("Label1");
        if (r < 90)
            return {Event::Type, {}, consoleText()};
        if (r < 97)
            return click("cheateingabe");
        return click("Button3");
    }

private:
    // Gives 0 to n - 1 and uses up one number of the generator; n must not be 0. The small bias of
    // the remainder does no harm here, while the same result on each platform matters.
    quint32 below(quint32 n) { return m_rng() % n; }

    // Brake as late as the engine allows.
    static bool wantsEngine(double v, double h, const TForm1 &f)
    {
        // From v² = 2·a·h, the highest speed that can still be braked to zero within 95 % of the
        // height, plus 2 m/s of tolerance. With a net braking of 10 and 1000 m left the limit is
        // sqrt(19000) + 2, about 139.8 m/s. At height 0 it is 2 m/s, well under the 15 at which a
        // touchdown explodes. The max keeps the root away from a negative value when gravity beats
        // the engine or the height is below zero.
        const double brake = f.gRakete - f.fallbeschleunigung;
        return v > std::sqrt(std::max(0.0, 2 * brake * 0.95 * h)) + 2;
    }

    // Steps the pilot may let pass before it has to act again, foreseen
    // with the step's arithmetic (the parachute left aside).
    static int stepsUntilDecision(const TForm1 &f)
    {
        // Works on copies, so looking ahead leaves the form untouched. Each round burns fuel and
        // brakes, then adds gravity, then moves, and the first round that passes the ground or
        // changes the engine wish gives the answer. The result lies between 1 and 1000, so a tick
        // event made from it moves the flight by at least one step.
        double v = f.geschwindigkeit, s = f.streckegeschaft;
        int fuel = f.treibstoff;
        for (int n = 1; n < 1000; ++n) {
            if (fuel >= 10 && f.triebwerk) {
                fuel -= f.treibstoffverbrauch;
                v -= 0.1 * f.gRakete;
            }
            v += 0.1 * f.fallbeschleunigung;
            s += 0.1 * v;
            if (50000 - s < 0 || wantsEngine(v, 50000 - s, f) != f.triebwerk)
                return n;
        }
        return 1000;
    }

    static Event click(const char *name) { return {Event::Click, QString::fromLatin1(name), {}}; }
    static Event tick(const QString &timer, int n) { return {Event::Tick, timer, {}, n}; }

    // Four draws in five give 1 to 3 steps and most of the rest 4 to 23. The last three in a
    // hundred give 100 to 799 steps in a long flight; in other sequences they fall back to 4 to
    // 23.
    int timer1Count()
    {
        const int r = int(below(100));
        if (r < 80)
            return 1 + int(below(3));
        if (r < 97 || !m_longFlights)
            return 4 + int(below(20));
        return 100 + int(below(700)); // long enough for a touchdown
    }

    // Half of the texts are exact codes, three in ten are near misses and two in ten are arbitrary
    // characters. The near misses vary case, blanks, length and a single letter. They are read as
    // UTF-8 because of the umlaut in the last one.
    QString consoleText()
    {
        static const char *const codes[] = {"yhx", "zub", "jox", "mendup"};
        static const char *const nearMisses[] = {
            "YHX", "Zub", "JOX", "Mendup", " yhx", "zub ", "jo", "mendu", "mendupp",
            "yhxzub", "zubzub", "jox\t", "", " ", "yhx jox", "z ub", "jöx",
        };
        const int r = int(below(10));
        if (r < 5)
            return QString::fromLatin1(codes[below(std::size(codes))]);
        if (r < 8)
            return QString::fromUtf8(nearMisses[below(std::size(nearMisses))]);
        // Any printable text a script line can hold, some of it far
        // outside Latin-1 (CJK, emoji as surrogate pairs).
        QString s;
        const int len = int(below(12));
        for (int i = 0; i < len; ++i) {
            const int kind = int(below(4));
            // The four ranges are 0x20 to 0x7e, 0xa0 to 0x1ff, 0x4e00 to 0x52ff and 0x1f600 to
            // 0x1f63f. They leave out line breaks and the control characters from 0x7f to 0x9f,
            // since a typed text has to fit on one script line. An emoji takes two UTF-16 units,
            // so the eleven characters possible at most can make a string of 22.
            if (kind == 0)
                s += QChar(char16_t(0x20 + below(0x5f)));
            else if (kind == 1)
                s += QChar(char16_t(0xa0 + below(0x160)));
            else if (kind == 2)
                s += QChar(char16_t(0x4e00 + below(0x500)));
            else
                s += QString::fromUcs4(std::array<char32_t, 1>{char32_t(0x1f600 + below(0x40))}.data(), 1);
        }
        return s;
    }

    std::mt19937 m_rng;
    bool m_longFlights;
    bool m_piloted;
    int m_resetWeight;
};

// Opening the help document would start a desktop program per click; the
// test puts a stand-in launcher first on PATH that notes what it was asked
// to open and ends at once.
class HelpCatcher
{
public:
    // Must run before the first click on Button3, because the launcher is looked up through the
    // PATH in force at that moment. Returns false as soon as a step fails, and PATH is changed
    // last, so a half-made script is not put in front of the real launcher.
    bool install()
    {
        if (!m_dir.isValid())
            return false;
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        // Appends one line per call, so the log keeps the requests of all sequences.
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log()).toUtf8());
        script.close();
        if (!script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        // The old PATH stays behind the new folder, so other programs are still found. The change
        // applies to the whole process and to the programs it starts.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
        return true;
    }

    // The launchers run detached: waits a little for the first to write.
    QStringList requests() const
    {
        // Reads the log at least once, then every 50 ms until a line appears or five seconds are
        // over. An empty list therefore costs the full five seconds. The list holds what was
        // written by then, and launchers still running may add more.
        QDeadlineTimer deadline(5'000);
        QStringList lines;
        do {
            QFile f(log());
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!lines.isEmpty())
                break;
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return lines;
    }

private:
    QString log() const { return m_dir.filePath(QStringLiteral("opened.log")); }
    QTemporaryDir m_dir;
};

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals a NaN with the same bits. A
// flight that runs to infinity can thus still be compared.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Expected whole-number sprite position for any distance. NaN has to be caught first, because it
// fails both range comparisons and would reach the cast, which is undefined for it and for values
// outside int. 102.5 becomes 102, -0.5 becomes 0, and minus infinity becomes the smallest int.
int truncClamped(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(v);
}

// What a tick must have done, known from the state just before it.
struct BeforeTick
{
    bool running;
    double zeit, strecke;
    int fuel, fuelUse;
    bool engine;
    // The whole window as JSON, filled only when Timer1 stands still. For a running step it stays
    // empty, as that step is checked value by value.
    QByteArray dump;
};

// What random play came across, to show that the sequences get around.
struct Coverage
{
    // ticks counts steps made while Timer1 was running; crashes and landings count the steps that
    // ended a flight on the ground. A flight ended by the winning code appears in winningCodes
    // alone.
    long long events = 0, ticks = 0, crashes = 0, landings = 0, winningCodes = 0;
    long long chutesBroken = 0, chutesRestored = 0, helpRequests = 0;
};

// Holds patterns and the separator but nothing about a flight, so one object can serve all
// sequences. state() applies between any two events; tick() also needs the values from before the
// step.
class Checker
{
public:
    explicit Checker(const QString &sep)
    {
        // Accepts two decimals, a power of ten with one digit in front, infinity or NAN, so with a
        // comma both "49900,16" and "-1,5E10" pass. The separator is escaped because a point would
        // otherwise match any character.
        const QString num = QStringLiteral("(-?[0-9]+%1[0-9]{2}|-?[0-9](%1[0-9]+)?E[0-9]{2,}|-?INF|NAN)")
                                .arg(QRegularExpression::escape(sep));
        // Each readout has two allowed forms: the text of the start state and the text a step
        // writes. The start texts stand as literals, since "0,0", "50000" and "1000" do not have
        // the two decimals the number pattern asks for.
        m_time = QRegularExpression(QStringLiteral("^(Zeit: 0,0 s|Zeit: %1 s)$").arg(num));
        m_height = QRegularExpression(QStringLiteral(
            "^(Höhe über Oberfläche: 50000 m|Höhe über der  Oberfläche: (%1|0) m)$").arg(num));
        m_speed = QRegularExpression(QStringLiteral("^(Geschwindigkeit: 1000 m/s|Geschwindigkeit: %1 m/s)$").arg(num));
        m_fuel = QRegularExpression(QStringLiteral("^(Treibstoff: 10000 l|Treibstoffmenge: [0-9]+ l)$"));
        m_sep = sep;
    }

    // Empty when every rule holds, otherwise what is wrong.
    QString state(const TForm1 &f) const
    {
        // Rules are tried in order and the first broken one is reported. They must also hold for a
        // form that was just built, as the sequences check it before their first event. Both flags
        // may be false, as with a flight that has ended and waits for Reset.
        const bool running = f.Timer1->Enabled();
        if (f.resetted && running)
            return QStringLiteral("resetted while Timer1 runs");
        if (f.treibstoff < 0 || f.treibstoff > 10000)
            return QStringLiteral("fuel %1 outside 0..10000").arg(f.treibstoff);
        if (f.treibstoffverbrauch != 0 && f.treibstoffverbrauch != 10)
            return QStringLiteral("fuel use %1").arg(f.treibstoffverbrauch);

        const QString engine = f.Button2->Caption();
        if (engine != QLatin1String("Triebwerk an") && engine != QLatin1String("Triebwerk aus"))
            return QStringLiteral("Button2 reads \"%1\"").arg(engine);
        static const QStringList chuteCaptions = {
            QStringLiteral("Fallschirm raus"), QStringLiteral("abwerfen"), QStringLiteral("abgeworfen"),
            QStringLiteral("auswerfen"), QStringLiteral("Zerstört")};
        const QString chute = f.fallschiermenter->Caption();
        if (!chuteCaptions.contains(chute))
            return QStringLiteral("fallschiermenter reads \"%1\"").arg(chute);
        static const QStringList chuteStates = {
            QString(), QStringLiteral("eingefahren"), QStringLiteral("ausgefahren"),
            QStringLiteral("abgeworfen"), QStringLiteral("kaputt")};
        if (!chuteStates.contains(f.fallschierm))
            return QStringLiteral("fallschierm is \"%1\"").arg(f.fallschierm);
        // Comparing two truth values with != demands the link in both directions: deployed exactly
        // when the button reads "abwerfen", and likewise "kaputt" with "Zerstört" below. The other
        // states are not tied to one caption, because a dropped parachute keeps its caption when
        // it is restored.
        if ((f.fallschierm == QLatin1String("ausgefahren")) != (chute == QLatin1String("abwerfen")))
            return QStringLiteral("parachute %1 but caption \"%2\"").arg(f.fallschierm, chute);
        if ((f.fallschierm == QLatin1String("kaputt")) != (chute == QStringLiteral("Zerstört")))
            return QStringLiteral("parachute %1 but caption \"%2\"").arg(f.fallschierm, chute);

        const QString verdict = f.Ausgabe->Caption();
        if (!verdict.isEmpty() && verdict != QStringLiteral("Die Landefähre ist Schrott")
            && verdict != QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich"))
            return QStringLiteral("Ausgabe reads \"%1\"").arg(verdict);
        if (f.Ausgabe->FontColor() != Colors::clRed && f.Ausgabe->FontColor() != Colors::clGreen)
            return QStringLiteral("Ausgabe colour %1").arg(f.Ausgabe->FontColor().name());

        // An unknown planet name gives no row, so this check has to come before the row is used
        // for caption, pictures, gravity, parachute and engine.
        const PlanetRow *row = Planets::find(f.planet);
        if (!row)
            return QStringLiteral("planet \"%1\"").arg(f.planet);
        if (f.Caption() != QString::fromUtf8(row->caption))
            return QStringLiteral("caption \"%1\" on planet %2").arg(f.Caption(), f.planet);
        if (f.hintergrund->Visible() != row->moonShown || f.hintergrundmars->Visible() != row->marsShown
            || !f.hintergrundvenus->Visible())
            return QStringLiteral("wrong background for %1").arg(f.planet);
        if (f.fallbeschleunigung != row->fallbeschleunigung)
            return QStringLiteral("gravity %1 on %2").arg(f.fallbeschleunigung).arg(f.planet);
        // The Moon's parachute value is the start-up one until the first
        // planet change or Reset.
        if (f.fallschiermwirkung != row->fallschiermwirkung
            && !(row == &Planets::kFirst && f.fallschiermwirkung == Flight::kChuteAtStartUp))
            return QStringLiteral("parachute braking %1 on %2").arg(f.fallschiermwirkung).arg(f.planet);
        // Checks that the engine is the planet's own value doubled zero or more times. frexp
        // splits a number into a mantissa from 0.5 up to 1 and a power of two, so a pure power of
        // two has mantissa 0.5. With a base of 12, 12 gives 0.5 · 2^1 and 48 gives 0.5 · 2^3; 18
        // fails with mantissa 0.75 and 6 fails with exponent 0. Enough doublings reach infinity,
        // which is allowed separately.
        int exp = 0;
        const double mantissa = std::frexp(f.gRakete / row->gRakete, &exp);
        if (!(std::isinf(f.gRakete) || (mantissa == 0.5 && exp >= 1)))
            return QStringLiteral("engine %1 is no doubling of %2").arg(f.gRakete).arg(row->gRakete);

        for (const auto &[label, rx] : {std::pair{f.vergangenezeit, &m_time}, std::pair{f.distanz, &m_height},
                                        std::pair{f.geschwindigkeitaus, &m_speed},
                                        std::pair{f.treibstoffmenge, &m_fuel}}) {
            if (!rx->match(label->Caption()).hasMatch())
                return QStringLiteral("readout \"%1\"").arg(label->Caption());
        }

        const bool boom = f.exlplusion->Visible();
        if (boom && (f.lande->Visible() || f.landeduese->Visible()))
            return QStringLiteral("explosion shown together with a lander");
        // With an explosion the lander was already found hidden above, so a match here can only
        // mean that both are hidden.
        if (f.lande->Visible() == boom)
            return QStringLiteral("lander and explosion both hidden");
        // The button names what a click will do, so "Triebwerk aus" belongs to a running engine.
        // Together with the next rule the flame shows exactly when the engine is on, except during
        // an explosion, when the engine flag may stay set but no flame is drawn.
        if (f.landeduese->Visible() && !(f.triebwerk && engine == QLatin1String("Triebwerk aus")))
            return QStringLiteral("flame shown with the engine off");
        if (f.triebwerk && !boom && !f.landeduese->Visible())
            return QStringLiteral("engine on without flame");
        if (f.lande->Top() != f.landeduese->Top())
            return QStringLiteral("lander %1 and flame %2 apart").arg(f.lande->Top()).arg(f.landeduese->Top());
        // Holds in one direction only: a deployed parachute may have its sprite hidden, but a
        // visible sprite needs a deployed parachute.
        if (f.fallschirm->Visible() && f.fallschierm != QLatin1String("ausgefahren"))
            return QStringLiteral("parachute sprite shown while %1").arg(f.fallschierm);
        if (f.console->Visible() != f.cheateingabe->Visible())
            return QStringLiteral("console and its button disagree");
        return {};
    }

    // The step's own arithmetic, checked bit for bit against the state
    // before it; a disabled timer must leave everything as it was.
    QString tick(const TForm1 &f, const BeforeTick &b) const
    {
        if (!b.running) {
            if (Replay::dumpJson(f) != b.dump)
                return QStringLiteral("a tick of the stopped Timer1 changed the window");
            return {};
        }
        // The sum is formed in long double and rounded once to double. Adding a plain 0.1 instead
        // can differ in the last bit, which this comparison would report.
        if (!sameBits(f.zeit, double(b.zeit + 0.1L)))
            return QStringLiteral("time %1 after %2").arg(f.zeit, 0, 'g', 17).arg(b.zeit, 0, 'g', 17);
        if (!sameBits(f.hoehe, double(50000.0L - f.streckegeschaft)))
            return QStringLiteral("height %1 at distance %2").arg(f.hoehe, 0, 'g', 17).arg(f.streckegeschaft, 0, 'g', 17);
        // Uses fuel and engine from before the step. With 10 l left and the engine on, a use of 10
        // leads to 0; from then on the amount stays, so it cannot go negative.
        const int fuel = b.fuel >= 10 && b.engine ? b.fuel - b.fuelUse : b.fuel;
        if (f.treibstoff != fuel)
            return QStringLiteral("fuel %1, expected %2").arg(f.treibstoff).arg(fuel);
        if (f.Treibstoffvorrat->Position() != f.treibstoff)
            return QStringLiteral("fuel bar at %1 with %2 l").arg(f.Treibstoffvorrat->Position()).arg(f.treibstoff);
        // One pixel stands for 100 m, counted from top 100 for the lander and 24 for the
        // parachute. At 50000 m of distance, which is the ground, they are at 600 and 524. The
        // cast comes before the division so that the whole term is computed in long double.
        if (f.lande->Top() != truncClamped((long double)f.streckegeschaft / 100 + 100))
            return QStringLiteral("lander top %1 at distance %2").arg(f.lande->Top()).arg(f.streckegeschaft);
        if (f.fallschirm->Top() != truncClamped((long double)f.streckegeschaft / 100 + 24))
            return QStringLiteral("parachute top %1 at distance %2").arg(f.fallschirm->Top()).arg(f.streckegeschaft);

        // Height 0 still counts as flying; the flight ends with the first negative height. The
        // readout then shows a bare 0 instead of that negative number.
        const bool down = f.hoehe < 0;
        if (f.Timer1->Enabled() == down)
            return down ? QStringLiteral("Timer1 still runs after touchdown")
                        : QStringLiteral("Timer1 stopped in the air");
        const QString height = down ? QStringLiteral("0")
                                    : ReadoutFormat::fixed2(f.hoehe, m_sep);
        if (f.distanz->Caption() != QStringLiteral("Höhe über der  Oberfläche: %1 m").arg(height))
            return QStringLiteral("height readout \"%1\", expected %2").arg(f.distanz->Caption(), height);
        if (f.geschwindigkeitaus->Caption()
            != QStringLiteral("Geschwindigkeit: %1 m/s").arg(ReadoutFormat::fixed2(f.geschwindigkeit, m_sep)))
            return QStringLiteral("velocity readout \"%1\"").arg(f.geschwindigkeitaus->Caption());
        if (f.vergangenezeit->Caption() != QStringLiteral("Zeit: %1 s").arg(ReadoutFormat::fixed2(f.zeit, m_sep)))
            return QStringLiteral("time readout \"%1\"").arg(f.vergangenezeit->Caption());
        if (down && f.Ausgabe->Caption().isEmpty())
            return QStringLiteral("touchdown without verdict");
        // The limit itself is a crash: 15 m/s explodes, 14.99 m/s lands.
        if (down && (f.exlplusion->Visible() != (f.geschwindigkeit >= 15)))
            return QStringLiteral("explosion does not match touchdown at %1 m/s").arg(f.geschwindigkeit);
        return {};
    }

private:
    QRegularExpression m_time, m_height, m_speed, m_fuel;
    QString m_sep;
};

// Plays one event the way mondlandung-replay does: a hidden control takes
// no clicks, text goes only into a shown console, and ticks of a disabled
// timer do nothing.
class Player
{
public:
    // Keeps references to all three arguments and pointers to the form's buttons, so a player is
    // valid for one form and must not be used after that form is gone.
    Player(TForm1 &f, const Checker &checker, Coverage &coverage)
        : m_f(f), m_checker(checker), m_cov(coverage)
    {
        m_buttons = {
            {QStringLiteral("Button1"), f.Button1},
            {QStringLiteral("Button2"), f.Button2},
            {QStringLiteral("Button3"), f.Button3},
            {QStringLiteral("Button4"), f.Button4},
            {QStringLiteral("planetaendern"), f.planetaendern},
            {QStringLiteral("fallschiermenter"), f.fallschiermenter},
            {QStringLiteral("cheateingabe"), f.cheateingabe},
        };
    }

    QString play(const Event &e)
    {
        ++m_cov.events;
        switch (e.kind) {
        case Event::Type:
            if (m_f.console->Visible())
                m_f.console->setText(e.text);
            return m_checker.state(m_f);
        case Event::Click:
            return click(e.name);
        case Event::Tick:
            break;
        }
        // Any name other than "Timer1" means the restoring timer, so a further timer in
        // EventSource would need its own case here.
        TTimer *timer = e.name == QLatin1String("Timer1") ? m_f.Timer1 : m_f.fallschirmreparation;
        // The timer's state is looked at after the tick, so a stopped timer still gets one. That
        // single tick is what proves that it changes nothing; an event of 20 ticks on a stopped
        // timer plays just one.
        for (int i = 0; i < e.count; ++i) {
            const QString problem = timer == m_f.Timer1 ? tickTimer1() : tickRestoring();
            if (!problem.isEmpty())
                return QStringLiteral("tick %1 of %2: %3").arg(i + 1).arg(e.count).arg(problem);
            if (!timer->Enabled())
                break; // as the replay tool does; further ticks change nothing
        }
        return {};
    }

private:
    QString tickTimer1()
    {
        // The values follow the field order of BeforeTick and must be taken before the tick.
        // Swapping two numbers of the same type would still compile.
        const BeforeTick b{m_f.Timer1->Enabled(), m_f.zeit, m_f.streckegeschaft, m_f.treibstoff,
                           m_f.treibstoffverbrauch, m_f.triebwerk,
                           m_f.Timer1->Enabled() ? QByteArray() : Replay::dumpJson(m_f)};
        const bool chuteOut = m_f.fallschierm == QLatin1String("ausgefahren");
        m_f.Timer1->tick();
        if (b.running) {
            ++m_cov.ticks;
            if (chuteOut && m_f.fallschierm == QLatin1String("kaputt"))
                ++m_cov.chutesBroken;
            // A timer that ran before the step and stands after it means a touchdown, and the
            // explosion tells which kind.
            if (!m_f.Timer1->Enabled())
                ++(m_f.exlplusion->Visible() ? m_cov.crashes : m_cov.landings);
        }
        // The step's own rules come first, as they name the wrong value more exactly than the
        // general ones.
        QString problem = m_checker.tick(m_f, b);
        return problem.isEmpty() ? m_checker.state(m_f) : problem;
    }

    QString tickRestoring()
    {
        const bool running = m_f.fallschirmreparation->Enabled();
        const QString before = m_f.fallschierm;
        const QString caption = m_f.fallschiermenter->Caption();
        const QByteArray dump = running ? QByteArray() : Replay::dumpJson(m_f);
        m_f.fallschirmreparation->tick();
        if (!running)
            return Replay::dumpJson(m_f) == dump ? m_checker.state(m_f)
                                                 : QStringLiteral("a tick of the stopped restoring timer changed the window");
        // A dropped or broken parachute must be stowed after one tick. A broken one also gets the
        // caption "auswerfen", while a dropped one keeps the caption it had. In any other state
        // the tick must leave the parachute as it is.
        if (before == QLatin1String("abgeworfen") || before == QLatin1String("kaputt")) {
            ++m_cov.chutesRestored;
            if (m_f.fallschierm != QLatin1String("eingefahren"))
                return QStringLiteral("%1 parachute not restored").arg(before);
            const QString want = before == QLatin1String("kaputt") ? QStringLiteral("auswerfen") : caption;
            if (m_f.fallschiermenter->Caption() != want)
                return QStringLiteral("restored parachute reads \"%1\"").arg(m_f.fallschiermenter->Caption());
        } else if (m_f.fallschierm != before) {
            return QStringLiteral("restoring tick turned %1 into %2").arg(before, m_f.fallschierm);
        }
        return m_checker.state(m_f);
    }

    QString click(const QString &name)
    {
        if (name == QLatin1String("Label1")) {
            m_f.Label1->click();
            if (!m_f.console->Visible())
                return QStringLiteral("Label1 did not show the console");
            return m_checker.state(m_f);
        }
        // The lookup gives a null pointer for an unknown name, so each button that EventSource can
        // draw must be entered in the constructor. Label1 is no button and was dealt with above.
        TButton *b = m_buttons.value(name);
        if (!b->Visible())
            return m_checker.state(m_f);
        // Everything the rules below compare with is taken before the click, the typed code
        // included, so whatever the click does to the console cannot affect them.
        const QByteArray before = Replay::dumpJson(m_f);
        const bool running = m_f.Timer1->Enabled();
        const bool ready = m_f.resetted;
        const QString planet = m_f.planet;
        const QString code = m_f.console->Text();
        b->click();
        if (name == QLatin1String("Button1")) {
            // Start works from the reset state alone. Without it the whole window must stay the
            // same; with it the flight begins at exactly 1000 m/s, 10000 l and distance 0.
            if (!ready && Replay::dumpJson(m_f) != before)
                return QStringLiteral("Start changed a flight that was not reset");
            if (ready && !(m_f.Timer1->Enabled() && !m_f.resetted && m_f.geschwindigkeit == 1000
                           && m_f.treibstoff == 10000 && m_f.streckegeschaft == 0))
                return QStringLiteral("Start did not begin a flight");
        } else if (name == QLatin1String("Button4")) {
            if (!(m_f.resetted && !m_f.Timer1->Enabled() && m_f.hoehe == 50000 && m_f.zeit == 0
                  && m_f.lande->Visible() && !m_f.exlplusion->Visible() && m_f.Ausgabe->Caption().isEmpty()
                  && !m_f.fallschirmreparation->Enabled() && !m_f.fallschirm->Visible()))
                return QStringLiteral("Reset did not restore the start state");
        } else if (name == QLatin1String("planetaendern")) {
            // The planet must stay the same during a flight and must change otherwise, so a
            // mismatch of the two truth values covers both faults.
            if (running != (m_f.planet == planet))
                return running ? QStringLiteral("planet changed during a flight")
                               : QStringLiteral("planet did not change");
        } else if (name == QLatin1String("cheateingabe")) {
            if (code == QLatin1String("jox")) {
                ++m_cov.winningCodes;
                // 600 is the lander's place on the ground, 50000 / 100 + 100. The code must stop
                // the timer but leave the reset flag as it was, even when no flight was running.
                if (m_f.Timer1->Enabled() || m_f.resetted != ready || m_f.lande->Top() != 600)
                    return QStringLiteral("winning code did not end the flight");
            }
        } else if (name == QLatin1String("Button3")) {
            ++m_cov.helpRequests;
            if (Replay::dumpJson(m_f) != before)
                return QStringLiteral("Hilfe changed the window");
        }
        return m_checker.state(m_f);
    }

    TForm1 &m_f;
    const Checker &m_checker;
    Coverage &m_cov;
    QHash<QString, TButton *> m_buttons;
};

} // namespace

// The catcher is a member, so its temporary folder with script and log lasts for all tests; it is
// deleted together with this object.
class TestRandomPlay : public QObject
{
    Q_OBJECT
    HelpCatcher help;
private slots:
    void initTestCase();
    void randomSequencesKeepTheRules();
    void printedScriptReplaysTheSameFlight();
};

void TestRandomPlay::initTestCase()
{
    // Under a German locale the readouts carry a comma, the case worth
    // checking; a failing script then replays under LC_ALL=de_DE.UTF-8.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // A failure here keeps Qt Test from running the test functions, so no random click on Button3
    // can start a real viewer.
    QVERIFY(help.install());
}

void TestRandomPlay::randomSequencesKeepTheRules()
{
    const int sequences = envInt("MONDLANDUNG_RANDOMPLAY_SEQUENCES", 2000);
    const int events = envInt("MONDLANDUNG_RANDOMPLAY_EVENTS", 200);
    const int firstSeed = envInt("MONDLANDUNG_RANDOMPLAY_SEED", 1);
    const Checker checker(QStringLiteral(","));
    Coverage cov;

    // Each seed gets a new window, player and source, so it does not depend on the seeds before
    // it. A failure at seed 317 can be repeated alone with MONDLANDUNG_RANDOMPLAY_SEED=317 and one
    // sequence.
    for (int seed = firstSeed; seed < firstSeed + sequences; ++seed) {
        TForm1 form;
        Player player(form, checker, cov);
        EventSource source{quint32(seed)};
        QStringList script;
        QByteArray corpus; // the same events, with a dump now and then
        QString problem = checker.state(form);
        for (int i = 0; i < events && problem.isEmpty(); ++i) {
            const Event e = source.next(form);
            // Noted before it is played, so that the printed script also contains the event that
            // broke a rule.
            script << e.script();
            // A dump follows every 25th event, which makes eight in a sequence of 200, besides the
            // final one added when it is saved.
            corpus += e.script().toUtf8() + (i % 25 == 24 ? "\ndump\n" : "\n");
            problem = player.play(e);
        }
        ReplayCorpus::save(corpus + "dump\n");
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "----- seed %d: replay with LC_ALL=de_DE.UTF-8 mondlandung-replay -----\n%s\ndump\n"
                                 "----- end of seed %d -----\n",
                         seed, qPrintable(script.join(QLatin1Char('\n'))), seed);
            QFAIL(qPrintable(QStringLiteral("seed %1, event %2 (%3): %4")
                                 .arg(seed).arg(script.size()).arg(script.last(), problem)));
        }
    }
    // Clicks while a viewer is still starting open nothing new, so fewer
    // requests reach the desktop than clicks were made, but never none.
    const QStringList opened = help.requests();
    QVERIFY2(cov.helpRequests == 0 || !opened.isEmpty(), "no help request reached the desktop");
    // One click may start at most one launcher, so more log lines than clicks would be an error.
    QVERIFY(opened.size() <= cov.helpRequests);
    if (!opened.isEmpty())
        QCOMPARE(QUrl(opened.last()).toLocalFile(), QDir::current().absoluteFilePath(QStringLiteral("Hilfe.pdf")));
    qInfo("%d sequences x %d events: %lld flight steps, %lld crashes, %lld landings, %lld winning codes, "
          "%lld parachutes broken, %lld restored, %lld help requests",
          sequences, events, cov.ticks, cov.crashes, cov.landings, cov.winningCodes, cov.chutesBroken,
          cov.chutesRestored, cov.helpRequests);
    // Sequences that never reach the ground would leave the touchdown
    // unchecked.
    QVERIFY2(cov.landings > 0, "no sequence ended in a landing");
    // This check and the one before it need enough seeds: a run cut down to a few sequences can
    // fail here although no rule was broken.
    QVERIFY2(cov.crashes > 0, "no sequence ended in a crash");
}

// The script a failing seed prints must bring the replay tool to exactly
// the state the test saw.
void TestRandomPlay::printedScriptReplaysTheSameFlight()
{
    // The first sequence that ends a flight on the ground, with the help
    // button among its events.
    const Checker checker(QStringLiteral(","));
    // Lives outside the loop because its final state is compared with the tool's output at the
    // end.
    std::unique_ptr<TForm1> form;
    QByteArray script;
    for (quint32 seed = 1; seed < 100; ++seed) {
        Coverage cov;
        // Replaces the form of the previous seed; the player that pointed to it is already gone,
        // as it belongs to the previous round.
        form = std::make_unique<TForm1>();
        Player player(*form, checker, cov);
        EventSource source{seed};
        script.clear();
        for (int i = 0; i < 200; ++i) {
            const Event e = source.next(*form);
            script += e.script().toUtf8() + '\n';
            QCOMPARE(player.play(e), QString());
        }
        // Tested after all 200 events, so the script and the form describe the complete sequence,
        // including what happened after the touchdown.
        if (cov.crashes + cov.landings > 0 && cov.helpRequests > 0)
            break;
    }
    QVERIFY(script.contains("# click Button3"));
    script += "dump\n";

    ReplayCorpus::save(script);
    QProcess replay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The locale set in initTestCase applies to this process alone. The tool needs it through its
    // environment, or its readouts could carry another decimal sign and the dumps would differ.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    replay.setProcessEnvironment(env);
    replay.start(QStringLiteral(MONDLANDUNG_REPLAY), {});
    QVERIFY(replay.waitForStarted());
    replay.write(script);
    // Ends the tool's input; without it a reader waiting for more lines would not finish.
    replay.closeWriteChannel();
    QVERIFY(replay.waitForFinished(600'000));
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardError(), QByteArray());
    // The script contains a single dump as its last line, so the output must be this one state and
    // a line break, byte for byte.
    QCOMPARE(replay.readAllStandardOutput(), Replay::dumpJson(*form) + '\n');
}

// The test class is declared in this source file, so moc's output has to be included after it.
QTEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
