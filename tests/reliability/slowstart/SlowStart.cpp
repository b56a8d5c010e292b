// Loaded by the toolkit while it starts (QT_QPA_GENERIC_PLUGINS): start-up
// work that takes longer than the display may take to answer, as on a
// slow machine or under valgrind, while the display answers at once.

#include "platform/startup/DisplayProblems.h"

#include <QGenericPlugin>
#include <QThread>

class SlowStart : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "slowstart.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        QThread::msleep(DisplayProblems::kAnswerMilliseconds + 2000);
        return new QObject;
    }
};

#include "SlowStart.moc"
