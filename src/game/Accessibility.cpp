#include "game/Accessibility.h"

#include "instruments/Reading.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace {

// Marks a label whose texts are messages to announce.
const char *const kAnnounces = "mondlandungAnnounces";

bool isBlankLabel(const QWidget *w)
{
    const auto *label = qobject_cast<const TLabel *>(w);
    return label && label->Caption().trimmed().isEmpty();
}

// What a screen reader is told about: not the pictures (decoration), not
// a label without text, nothing hidden.
bool isPresented(const QWidget *w)
{
    return !w->isWindow() && !w->isHidden() && !qobject_cast<const TImage *>(w) && !isBlankLabel(w);
}

// The main window: its children in reading order, the left column from top
// to bottom (readouts, message, console, progress), then the right one
// (buttons and instruments), rather than in the order they were made.
class WindowInterface : public QAccessibleWidget
{
public:
    explicit WindowInterface(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(presented().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = presented();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(presented().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    QList<QWidget *> presented() const
    {
        QList<QWidget *> list;
        for (QObject *o : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && isPresented(w))
                list.append(w);
        }
        const int middle = widget()->width() / 2;
        std::stable_sort(list.begin(), list.end(), [middle](const QWidget *a, const QWidget *b) {
            const bool aRight = a->geometry().center().x() >= middle;
            const bool bRight = b->geometry().center().x() >= middle;
            if (aRight != bRight)
                return !aRight;
            if (a->y() != b->y())
                return a->y() < b->y();
            return a->x() < b->x();
        });
        return list;
    }
};

class LabelInterface : public QAccessibleWidget
{
public:
    explicit LabelInterface(TLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        return widget()->property(kAnnounces).toBool() ? QAccessible::Notification : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<TLabel *>(widget())->Caption().trimmed() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

// Gauge and bar graph: shown like a progress bar, with a name and a value
// read out as far as the instrument shows it.
template<class Instrument>
class InstrumentInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    InstrumentInterface(Instrument *w, double min, double max, int decimals)
        : QAccessibleWidget(w, QAccessible::ProgressBar), m_min(min), m_max(max), m_decimals(decimals)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QLocale().toString(instrument()->Value(), 'f', m_decimals);
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return instrument()->Value(); }
    void setCurrentValue(const QVariant &) override {} // a display, not an input
    QVariant maximumValue() const override { return m_max; }
    QVariant minimumValue() const override { return m_min; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    Instrument *instrument() const { return static_cast<Instrument *>(widget()); }
    double m_min, m_max;
    int m_decimals;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm1"))
        return new WindowInterface(static_cast<QWidget *>(object));
    if (className == QLatin1String("TLabel"))
        return new LabelInterface(static_cast<TLabel *>(object));
    if (className == QLatin1String("TMeter")) {
        auto *meter = static_cast<TMeter *>(object);
        return new InstrumentInterface<TMeter>(meter, meter->MeterMinValue(), meter->MeterMaxValue(),
                                               Reading::kMeterDecimals);
    }
    if (className == QLatin1String("TProgBar")) {
        auto *bar = static_cast<TProgBar *>(object);
        const TProgBarLayout &layout = bar->BarLayout();
        return new InstrumentInterface<TProgBar>(bar, layout.Min, layout.Max, layout.TextDecPlaces);
    }
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(factory);
    installed = true;
}

void announce(QWidget *label)
{
    label->setProperty(kAnnounces, true);
    if (!QAccessible::isActive() || isBlankLabel(label))
        return;
    // The message joins the window's children as it gets its text; a
    // notification that starts showing is what screen readers speak.
    QAccessibleEvent created(label, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    QAccessibleEvent shown(label, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace Accessibility
