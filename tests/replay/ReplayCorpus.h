#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

// With MONDLANDUNG_REPLAY_CORPUS naming a folder, every script a test plays
// is also written there, one file each, so that the same scripts can be
// played against another build of the replay tool (scripts/windows.sh test
// does that under Wine) and the dumps compared.
namespace ReplayCorpus {

inline void save(const QByteArray &script)
{
    const QString folder = qEnvironmentVariable("MONDLANDUNG_REPLAY_CORPUS");
    if (folder.isEmpty())
        return;
    static int count = 0;
    QDir().mkpath(folder);
    const QString name = QStringLiteral("%1-%2.replay")
                             .arg(QCoreApplication::applicationName())
                             .arg(++count, 4, 10, QLatin1Char('0'));
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

} // namespace ReplayCorpus
