#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <iosfwd>

class TForm1;

// Plays an event script against a real main window and prints what the
// window shows. One command per line:
//   click NAME | type TEXT | tick TIMER [N] | shot FILE | dump
// Empty lines and lines starting with '#' are skipped.
class Replay
{
public:
    Replay(TForm1 &form, std::ostream &out, std::ostream &err);

    // Runs the script; returns the exit status (0, or 2 on bad input).
    int run(std::istream &in);

    // The JSON line that "dump" prints.
    static QByteArray dumpJson(const TForm1 &form);

private:
    bool execute(const QString &line, QString &problem);
    bool click(const QString &name, QString &problem);
    bool tick(const QString &args, QString &problem);
    bool shot(const QString &file, QString &problem);

    TForm1 &m_form;
    std::ostream &m_out;
    std::ostream &m_err;
    QHash<QString, std::function<bool()>> m_clicks; // false: control hidden
};
