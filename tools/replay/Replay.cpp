#include "Replay.h"

#include "game/DecimalDigits.h"
#include "game/Unit1.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"

#include "platform/system/SystemIo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

namespace {

// How much of a bad line a message quotes, in bytes of the quoted text
// as printed (escapes and UTF-8 counted as written): a word such as a
// command, or a file name. With them every message line stays under
// 400 bytes, whatever the script holds.
constexpr qsizetype kQuotedWordBytes = 40;
constexpr qsizetype kQuotedNameBytes = 200;

// One character as a message shows it: control characters as \xNN and
// invisible ones as \uNNNN, so that no carriage return, NUL or terminal
// escape from the script reaches the terminal, and a byte order mark shows.
QString shownAs(char32_t u)
{
    const QChar::Category cat = QChar::category(u);
    if (u < 0x20 || (u >= 0x7f && u < 0xa0))
        return QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    if (cat == QChar::Other_Format || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph
        || (cat == QChar::Separator_Space && u != ' '))
        return u > 0xffff ? QStringLiteral("\\U%1").arg(uint(u), 8, 16, QLatin1Char('0')) // invisible: tag characters
                          : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')); // BOM, bidi marks, odd blanks
    return QString::fromUcs4(&u, 1);
}

// A piece of a bad line, fit to quote in the one-line message: each
// character as shown above, cut with "…" where the next one would take
// the text beyond `budget` bytes.
QString printable(const QString &s, qsizetype budget = kQuotedWordBytes)
{
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A character beyond the BMP is a pair and stays whole.
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        const QString piece = shownAs(pair ? QChar::surrogateToUcs4(s[i], s[i + 1]) : s[i].unicode());
        const qsizetype size = piece.toUtf8().size();
        if (bytes + size > budget) {
            out += QChar(0x2026); // the rest is left out
            break;
        }
        out += piece;
        bytes += size;
        i += pair ? 1 : 0;
    }
    return out;
}

QString quoted(const QString &s, qsizetype budget = kQuotedWordBytes)
{
    return QChar(0x201e) + printable(s, budget) + QChar(0x201c);
}

// What is wrong with a name for a picture file before anything is written,
// or an empty text.
QString badFileName(const QString &file)
{
    if (file.contains(QChar(0))) // the system would cut the name there and write another file
        return QStringLiteral("der Dateiname enthält ein NUL-Zeichen");
    for (const QChar c : file) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("der Dateiname enthält ein Steuerzeichen");
    }
    if (file.startsWith(QLatin1Char(' ')) || file.endsWith(QLatin1Char(' ')))
        return QStringLiteral("der Dateiname beginnt oder endet mit einem Leerzeichen");
    if (file.endsWith(QLatin1Char('/')))
        return QStringLiteral("der Name endet mit „/“ und ist kein Dateiname");
    const QFileInfo info(file);
    if (info.isDir())
        return QStringLiteral("das ist ein Ordner");
    if (info.exists() && !info.isFile()) // a FIFO nobody reads would block for ever
        return QStringLiteral("das ist keine gewöhnliche Datei");
    return QString();
}

class JsonObject
{
public:
    void add(const char *key, double v)
    {
        // Shortest text that reads back to the same double; JSON has no
        // infinities, so they are written as numbers that overflow to them.
        if (std::isnan(v)) {
            raw(key, "null");
        } else if (std::isinf(v)) {
            raw(key, v < 0 ? "-1e999" : "1e999");
        } else {
            char buf[64];
            const char *end = DecimalDigits::shortest(buf, buf + sizeof buf, v);
            raw(key, QByteArray(buf, int(end - buf)));
        }
    }
    void add(const char *key, int v) { raw(key, QByteArray::number(v)); }
    void add(const char *key, bool v) { raw(key, v ? "true" : "false"); }
    void add(const char *key, const QString &v) { raw(key, quoted(v)); }

    QByteArray text() const { return "{" + m_body + "}"; }

private:
    void raw(const char *key, const QByteArray &value)
    {
        if (!m_body.isEmpty())
            m_body += ',';
        m_body += quoted(QString::fromUtf8(key)) + ':' + value;
    }
    static QByteArray quoted(const QString &s)
    {
        QByteArray out = "\"";
        for (const char c : s.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
        return out + '"';
    }
    QByteArray m_body;
};

} // namespace

Replay::Replay(TForm1 &form, std::ostream &out, std::ostream &err)
    : m_form(form), m_out(out), m_err(err)
{
    auto button = [](TButton *b) {
        return [b] {
            if (!b->Visible())
                return false;
            b->click();
            return true;
        };
    };
    m_clicks = {
        {QStringLiteral("Button1"), button(form.Button1)},
        {QStringLiteral("Button2"), button(form.Button2)},
        {QStringLiteral("Button4"), button(form.Button4)},
        {QStringLiteral("planetaendern"), button(form.planetaendern)},
        {QStringLiteral("fallschiermenter"), button(form.fallschiermenter)},
        {QStringLiteral("cheateingabe"), button(form.cheateingabe)},
        {QStringLiteral("Label1"), [&form] {
             if (!form.Label1->Visible())
                 return false;
             form.Label1->click();
             return true;
         }},
    };
}

int Replay::run(std::istream &in)
{
    // One byte more than a line may hold, and one for the terminating NUL.
    std::vector<char> buffer(size_t(kMaxLineBytes) + 2);
    for (long long number = 1;; ++number) {
        in.getline(buffer.data(), std::streamsize(buffer.size()));
        const bool ended = in.eof(); // no newline after this line
        const std::streamsize length = in.gcount() - (ended ? 0 : 1);
        if (in.bad() || (in.fail() && in.gcount() == 0))
            break; // the end of the script, or a read error for the caller
        QString problem;
        if (in.fail() || length > kMaxLineBytes) {
            problem = QStringLiteral("die Zeile ist länger als %1 Bytes").arg(kMaxLineBytes);
        } else {
            const QString line = QString::fromUtf8(buffer.data(), qsizetype(length));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            execute(line, problem);
        }
        if (!problem.isEmpty())
            return fail(number, problem, m_outputLost ? 3 : 2);
        if (ended)
            break;
    }
    return 0;
}

int Replay::fail(long long number, const QString &problem, int status)
{
    m_out.flush();
    m_err << "mondlandung-replay: Zeile " << number << ": " << problem.toStdString() << '\n';
    m_err.flush();
    return status;
}

QString Replay::systemReason(int error)
{
    switch (error) {
    case 0:
    case EBADF: return QStringLiteral("sie ist geschlossen");
    case ENOSPC: return QStringLiteral("kein Platz mehr auf dem Datenträger");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("das Kontingent auf dem Datenträger ist erschöpft");
#endif
    case EFBIG: return QStringLiteral("die Datei würde größer als erlaubt (ulimit -f)");
    case EACCES:
    case EPERM: return QStringLiteral("keine Berechtigung");
    case ENOENT: return QStringLiteral("der Ordner existiert nicht");
    case ENOTDIR: return QStringLiteral("ein Teil des Pfads ist kein Ordner");
    case EISDIR: return QStringLiteral("das ist ein Ordner");
    case EROFS: return QStringLiteral("der Datenträger ist schreibgeschützt");
    case ENAMETOOLONG: return QStringLiteral("der Name ist zu lang");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case EPIPE: return QStringLiteral("der Empfänger hat die Verbindung geschlossen");
    case EOPNOTSUPP: return QStringLiteral("in diesem Ordner lassen sich keine Dateien anlegen");
    default: return QStringLiteral("Systemfehler %1").arg(error);
    }
}

void Replay::execute(const QString &line, QString &problem)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? line : line.left(blank);
    const QString rest = blank < 0 ? QString() : line.mid(blank + 1);

    if (command == QLatin1String("type")) {
        // Typed text is taken as it stands, a carriage return included.
        if (m_form.console->Visible())
            m_form.console->setText(rest);
        return;
    }
    // A Windows line ending is not silently read as a Unix one: the line is
    // refused before anything is done.
    if (line.endsWith(QLatin1Char('\r'))) {
        problem = QStringLiteral("die Zeile endet mit \\x0d (Windows-Zeilenende); Skripte brauchen LF-Zeilenenden");
        return;
    }
    if (command == QLatin1String("click"))
        click(rest, problem);
    else if (command == QLatin1String("tick"))
        tick(rest, problem);
    else if (command == QLatin1String("shot"))
        shot(rest, problem);
    else if (command == QLatin1String("csv"))
        csv(rest, problem);
    else if (command == QLatin1String("dump") && blank < 0)
        dump(problem);
    else if (command == QLatin1String("dump"))
        problem = QStringLiteral("dump hat kein Argument");
    else
        problem = QStringLiteral("unbekannter Befehl %1").arg(quoted(command));
}

void Replay::dump(QString &problem)
{
    // Each dump is out before the next line runs; one that cannot be
    // written ends the script, as every later one would be lost too.
    errno = 0;
    m_out << dumpJson(m_form).toStdString() << '\n';
    if (!m_out.flush()) {
        m_outputLost = true;
        problem = QStringLiteral("die Standardausgabe kann nicht geschrieben werden: ") + systemReason(errno);
    }
}

void Replay::click(const QString &name, QString &problem)
{
    const auto it = m_clicks.constFind(name);
    if (it == m_clicks.constEnd()) {
        problem = QStringLiteral("unbekanntes Bedienelement %1").arg(quoted(name));
        return;
    }
    const bool startAllowed = m_form.resetted;
    it.value()(); // a hidden control takes no clicks
    if (startAllowed && !m_form.resetted) // Start began a flight
        m_flight.start(m_form);
}

void Replay::tick(const QString &args, QString &problem)
{
    const QStringList parts = args.split(QLatin1Char(' '));
    if (args.isEmpty() || parts.size() > 2) {
        problem = QStringLiteral("Aufruf: tick TIMER [N]");
        return;
    }
    TTimer *timer = nullptr;
    if (parts[0] == QLatin1String("Timer1"))
        timer = m_form.Timer1;
    else if (parts[0] == QLatin1String("fallschirmreparation"))
        timer = m_form.fallschirmreparation;
    if (!timer) {
        problem = QStringLiteral("unbekannter Timer %1").arg(quoted(parts[0]));
        return;
    }
    long long count = 1;
    if (parts.size() == 2) {
        const QString &n = parts[1];
        bool digitsOnly = !n.isEmpty();
        for (const QChar c : n)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Leading zeros change nothing; more digits than the bound has are
        // too large, however many there are.
        qsizetype first = 0;
        while (digitsOnly && first < n.size() - 1 && n[first] == QLatin1Char('0'))
            ++first;
        const QString digits = n.mid(first);
        if (digitsOnly && digits.size() > QString::number(kMaxTicks).size()) {
            problem = QStringLiteral("Anzahl %1 ist zu groß (höchstens %2)").arg(printable(digits)).arg(kMaxTicks);
            return;
        }
        count = digitsOnly ? digits.toLongLong() : 0;
        if (count < 1) {
            problem = QStringLiteral("Anzahl %1 ist keine positive ganze Zahl").arg(quoted(n));
            return;
        }
        if (count > kMaxTicks) {
            problem = QStringLiteral("Anzahl %1 ist zu groß (höchstens %2)").arg(count).arg(kMaxTicks);
            return;
        }
    }
    // Ticks of a disabled timer do nothing, so stop as soon as it is off.
    for (long long i = 0; i < count && timer->Enabled(); ++i) {
        timer->tick();
        if (timer == m_form.Timer1)
            m_flight.step(m_form);
    }
}

void Replay::shot(const QString &file, QString &problem)
{
    if (file.isEmpty()) {
        problem = QStringLiteral("Aufruf: shot DATEI");
        return;
    }
    writeFile(file, [this](QString &reason) {
        QPixmap picture(m_form.size());
        picture.setDevicePixelRatio(1);
        m_form.render(&picture);
        // Encoded in memory, then written whole: a full disk leaves no
        // half a picture behind.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(picture.toImage()))
            reason = QStringLiteral("das Bild lässt sich nicht als PNG kodieren");
        return png;
    }, problem);
}

void Replay::csv(const QString &file, QString &problem)
{
    if (file.isEmpty()) {
        problem = QStringLiteral("Aufruf: csv DATEI");
        return;
    }
    writeFile(file, [this](QString &reason) {
        if (!m_flight.started())
            reason = QStringLiteral("es wurde noch kein Flug gestartet (click Button1)");
        else if (m_flight.overflowed())
            reason = QStringLiteral("der Flug hat mehr als %1 Schritte, so viele werden nicht aufgezeichnet")
                         .arg(FlightLog::kMaxSteps);
        return reason.isEmpty() ? m_flight.csv() : QByteArray();
    }, problem);
}

void Replay::writeFile(const QString &file, const std::function<QByteArray(QString &reason)> &make,
                       QString &problem)
{
    QString reason = badFileName(file);
    if (reason.isEmpty()) {
        const QByteArray bytes = make(reason);
        if (reason.isEmpty()) {
            if (const int error = SystemIo::writeFileReplacing(file, bytes))
                reason = systemReason(error);
        }
    }
    if (!reason.isEmpty())
        problem = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(quoted(file, kQuotedNameBytes), reason);
}

QByteArray Replay::dumpJson(const TForm1 &f)
{
    JsonObject j;
    j.add("geschwindigkeit", f.geschwindigkeit);
    j.add("streckegeschaft", f.streckegeschaft);
    j.add("hoehe", f.hoehe);
    j.add("zeit", f.zeit);
    j.add("treibstoff", int(f.treibstoff));
    j.add("treibstoffverbrauch", int(f.treibstoffverbrauch));
    j.add("triebwerk", f.triebwerk);
    j.add("fallbeschleunigung", f.fallbeschleunigung);
    j.add("gRakete", f.gRakete);
    j.add("fallschiermwirkung", f.fallschiermwirkung);
    j.add("fallschierm", f.fallschierm);
    j.add("planet", f.planet);
    j.add("resetted", f.resetted);
    j.add("Form1.Caption", f.Caption());
    j.add("vergangenezeit.Caption", f.vergangenezeit->Caption());
    j.add("distanz.Caption", f.distanz->Caption());
    j.add("geschwindigkeitaus.Caption", f.geschwindigkeitaus->Caption());
    j.add("treibstoffmenge.Caption", f.treibstoffmenge->Caption());
    j.add("Ausgabe.Caption", f.Ausgabe->Caption());
    j.add("Ausgabe.Font.Color", Colors::colorName(f.Ausgabe->FontColor()));
    j.add("Button2.Caption", f.Button2->Caption());
    j.add("fallschiermenter.Caption", f.fallschiermenter->Caption());
    j.add("console.Text", f.console->Text());
    j.add("console.Visible", f.console->Visible());
    j.add("cheateingabe.Visible", f.cheateingabe->Visible());
    j.add("lande.Top", f.lande->Top());
    j.add("lande.Visible", f.lande->Visible());
    j.add("landeduese.Top", f.landeduese->Top());
    j.add("landeduese.Visible", f.landeduese->Visible());
    j.add("fallschirm.Top", f.fallschirm->Top());
    j.add("fallschirm.Visible", f.fallschirm->Visible());
    j.add("exlplusion.Visible", f.exlplusion->Visible());
    j.add("hintergrund.Visible", f.hintergrund->Visible());
    j.add("hintergrundmars.Visible", f.hintergrundmars->Visible());
    j.add("hintergrundvenus.Visible", f.hintergrundvenus->Visible());
    j.add("Timer1.Enabled", f.Timer1->Enabled());
    j.add("fallschirmreparation.Enabled", f.fallschirmreparation->Enabled());
    j.add("Treibstoffvorrat.Position", f.Treibstoffvorrat->Position());
    j.add("tarro.Value", f.tarro->Value());
    j.add("fortschritt.Value", f.fortschritt->Value());
    return j.text();
}
