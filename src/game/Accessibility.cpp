#include "game/Accessibility.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/TLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>

namespace {

class LabelInterface : public QAccessibleWidget
{
public:
    explicit LabelInterface(TLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<TLabel *>(widget())->Caption().trimmed() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

// Gauge and bar graph: an indicator with a name and a value to read out.
template<class Instrument>
class InstrumentInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    InstrumentInterface(Instrument *w, double min, double max)
        : QAccessibleWidget(w, QAccessible::Indicator), m_min(min), m_max(max)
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
            return QLocale().toString(instrument()->Value(), 'f', 2);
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
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TLabel"))
        return new LabelInterface(static_cast<TLabel *>(object));
    if (className == QLatin1String("TMeter")) {
        auto *meter = static_cast<TMeter *>(object);
        return new InstrumentInterface<TMeter>(meter, meter->MeterMinValue(), meter->MeterMaxValue());
    }
    if (className == QLatin1String("TProgBar"))
        return new InstrumentInterface<TProgBar>(static_cast<TProgBar *>(object), 0.0, 100.0);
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

} // namespace Accessibility
