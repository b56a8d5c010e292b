// "Hilfe" asks the desktop for the help document. Impatient clicks while
// the viewer is still starting must not start a viewer each.

#include "platform/system/Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// How long the stand-in launcher takes, like a viewer that is slow to start.
constexpr int kLauncherSeconds = 3;

int linesIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    QString log;
private slots:
    void initTestCase();
    void clicksWhileStartingOpenNothingNew();
};

void TestShell::initTestCase()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("the stand-in launcher is an xdg-open script");
#endif
    QVERIFY(tmp.isValid());
    log = tmp.filePath(QStringLiteral("opened.log"));
    // Records each request at once, then takes its time before it ends.
    QFile script(tmp.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nsleep %2\n")
                     .arg(log).arg(kLauncherSeconds).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(tmp.path()) + ":/usr/bin:/bin");
    QVERIFY(QDir::setCurrent(tmp.path()));
}

void TestShell::clicksWhileStartingOpenNothingNew()
{
    for (int i = 0; i < 50; ++i)
        Shell::openDocument(QStringLiteral("Hilfe.pdf"));
    QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && linesIn(log) == 0)
        QThread::msleep(20);
    QThread::msleep(500);
    for (int i = 0; i < 20; ++i)
        Shell::openDocument(QStringLiteral("Hilfe.pdf"));
    QThread::msleep(300);
    QCOMPARE(linesIn(log), 1);

    // Once the launcher has ended, the next click asks again: the player
    // may have closed the viewer.
    deadline.setRemainingTime((kLauncherSeconds + 10) * 1000);
    while (!deadline.hasExpired()) {
        Shell::openDocument(QStringLiteral("Hilfe.pdf"));
        if (linesIn(log) > 1)
            break;
        QThread::msleep(100);
    }
    QCOMPARE(linesIn(log), 2);
}

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
