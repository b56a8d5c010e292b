#pragma once

#include "FlightLog.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextObjectInterface>

class QPainter;
class QRectF;

// The t-h and t-v diagrams of one flight, drawn into the help document
// where it names them: height and velocity over the whole flight, the
// velocity of its last part against the landing limit, the phases in which
// the engine brakes and the parachute is out.
class FlightChart : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;
    // Which chart an object shows, in its character format.
    static constexpr int kIndexProperty = QTextFormat::UserProperty + 1;

    struct Flight
    {
        QString title;
        FlightLog log;
        bool landed = false;
    };

    explicit FlightChart(QObject *parent = nullptr) : QObject(parent) {}

    // Returns the index for kIndexProperty.
    int add(Flight flight);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    void draw(QPainter &p, const Flight &flight) const;

    QList<Flight> m_flights;
};
