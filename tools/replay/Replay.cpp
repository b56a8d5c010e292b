#include "Replay.h"

#include "game/Unit1.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/Colors.h"
#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TProgressBar.h"
#include "platform/TTimer.h"

#include <QFile>
#include <QImageWriter>
#include <QPixmap>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

namespace {

// Large enough for a simulated day of ticks many times over; a bound, so a
// mistyped count is refused rather than run for days.
constexpr long long kMaxTicks = 100'000'000;

// A piece of a bad line, fit to quote in the one-line message: cut to a
// length, control characters written as \xNN and invisible ones as \uNNNN,
// so that no carriage return, NUL or terminal escape from the script
// reaches the terminal, and a byte order mark shows.
QString printable(const QString &s, qsizetype limit = 40)
{
    QString out;
    for (const QChar c : s.left(limit)) {
        const char16_t u = c.unicode();
        const QChar::Category cat = c.category();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (cat == QChar::Other_Format || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')); // invisible: BOM, bidi marks
        else
            out += c;
    }
    return out;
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
            const auto res = std::to_chars(buf, buf + sizeof buf, v);
            raw(key, QByteArray(buf, int(res.ptr - buf)));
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
    std::string raw;
    for (long long number = 1; std::getline(in, raw); ++number) {
        const QString line = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString problem;
        if (!execute(line, problem)) {
            m_out.flush();
            m_err << "mondlandung-replay: line " << number << ": " << problem.toStdString() << '\n';
            return 2;
        }
    }
    m_out.flush();
    return 0;
}

bool Replay::execute(const QString &line, QString &problem)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? line : line.left(blank);
    const QString rest = blank < 0 ? QString() : line.mid(blank + 1);

    if (command == QLatin1String("type")) {
        if (m_form.console->Visible())
            m_form.console->setText(rest);
        return true;
    }
    if (command == QLatin1String("click"))
        return click(rest, problem);
    if (command == QLatin1String("tick"))
        return tick(rest, problem);
    if (command == QLatin1String("shot"))
        return shot(rest, problem);
    if (command == QLatin1String("dump")) {
        if (!rest.isEmpty() || blank >= 0) {
            problem = QStringLiteral("dump takes no argument");
            return false;
        }
        m_out << dumpJson(m_form).toStdString() << '\n';
        return true;
    }
    problem = QStringLiteral("unknown command \"%1\"").arg(printable(command));
    return false;
}

bool Replay::click(const QString &name, QString &problem)
{
    const auto it = m_clicks.constFind(name);
    if (it == m_clicks.constEnd()) {
        problem = QStringLiteral("unknown control \"%1\"").arg(printable(name));
        return false;
    }
    it.value()(); // a hidden control takes no clicks
    return true;
}

bool Replay::tick(const QString &args, QString &problem)
{
    const QStringList parts = args.split(QLatin1Char(' '));
    if (args.isEmpty() || parts.size() > 2) {
        problem = QStringLiteral("usage: tick TIMER [N]");
        return false;
    }
    TTimer *timer = nullptr;
    if (parts[0] == QLatin1String("Timer1"))
        timer = m_form.Timer1;
    else if (parts[0] == QLatin1String("fallschirmreparation"))
        timer = m_form.fallschirmreparation;
    if (!timer) {
        problem = QStringLiteral("unknown timer \"%1\"").arg(printable(parts[0]));
        return false;
    }
    long long count = 1;
    if (parts.size() == 2) {
        const QString &n = parts[1];
        bool digitsOnly = !n.isEmpty() && n.size() <= 18;
        for (const QChar c : n)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        count = digitsOnly ? n.toLongLong() : 0;
        if (count < 1) {
            problem = QStringLiteral("count \"%1\" is not a positive whole number").arg(printable(n));
            return false;
        }
        if (count > kMaxTicks) {
            problem = QStringLiteral("count %1 is too large (at most %2)").arg(count).arg(kMaxTicks);
            return false;
        }
    }
    // Ticks of a disabled timer do nothing, so stop as soon as it is off.
    for (long long i = 0; i < count && timer->Enabled(); ++i)
        timer->tick();
    return true;
}

bool Replay::shot(const QString &file, QString &problem)
{
    if (file.isEmpty()) {
        problem = QStringLiteral("usage: shot FILE");
        return false;
    }
    // The system would cut the name at a NUL and write another file.
    if (file.contains(QChar(0))) {
        problem = QStringLiteral("cannot write \"%1\": a file name holds no NUL").arg(printable(file, 200));
        return false;
    }
    QPixmap picture(m_form.size());
    picture.setDevicePixelRatio(1);
    m_form.render(&picture);
    QImageWriter writer(file, "png");
    if (!writer.write(picture.toImage())) {
        problem = QStringLiteral("cannot write \"%1\": %2").arg(printable(file, 200), writer.errorString());
        return false;
    }
    return true;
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
