#pragma once

#include "FlightLog.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <iosfwd>

class TForm1;

// Plays an event script against a real main window and prints what the
// window shows. One command per line:
//   click NAME | type TEXT | tick TIMER [N] | shot FILE | csv FILE | dump
// Empty lines and lines starting with '#' are skipped.
class Replay
{
public:
    // Far beyond any real script (a typed cheat code is a few bytes), far
    // below what the console's layout of the text costs in memory.
    static constexpr long long kMaxLineBytes = 1 << 20;
    // More than a day of simulated flight (864 000 ticks of 100 ms) in one
    // command, done in about a minute; a mistyped count is refused rather
    // than run for hours.
    static constexpr long long kMaxTicks = 1'000'000;

    Replay(TForm1 &form, std::ostream &out, std::ostream &err);

    // Runs the script; returns the exit status: 0, 2 for a line that cannot
    // be carried out, 3 when standard output cannot be written.
    int run(std::istream &in);

    // A German reason for an errno value, for the one-line messages.
    static QString systemReason(int error);

    // The JSON line that "dump" prints.
    static QByteArray dumpJson(const TForm1 &form);

private:
    // Each leaves problem empty, or says why the line cannot be carried out.
    void execute(const QString &line, QString &problem);
    void dump(QString &problem);
    void click(const QString &name, QString &problem);
    void tick(const QString &args, QString &problem);
    void shot(const QString &file, QString &problem);
    void csv(const QString &file, QString &problem);
    // Writes what make() returns to file whole, or says why not; make()
    // runs only for a name fit to write to and may give a reason instead.
    void writeFile(const QString &file, const std::function<QByteArray(QString &reason)> &make,
                   QString &problem);
    int fail(long long number, const QString &problem, int status);

    TForm1 &m_form;
    std::ostream &m_out;
    std::ostream &m_err;
    bool m_outputLost = false;
    QHash<QString, std::function<bool()>> m_clicks; // false: control hidden
    FlightLog m_flight; // the steps since the last Start, for csv
};
