#pragma once

#include "game/ReadoutFormat.h"
#include "game/WindowGeometry.h"
#include "platform/controls/TForm.h"

#include <QSize>
#include <QString>

#include <cstdint>

class TButton;
class TEdit;
class TImage;
class TLabel;
class TMeter;
class TProgBar;
class TProgressBar;
class TTimer;

// The main window: every control, the timers, the event handlers and the
// state of the flight.
class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // The window's outer size, frame and title bar included, that
    // fenstergrosse holds.
    static constexpr QSize kOuterSize = WindowGeometry::kOuterSize;

    // Controls, owned by the window.
    TLabel *vergangenezeit = nullptr;
    TLabel *distanz = nullptr;
    TLabel *treibstoffmenge = nullptr;
    TButton *Button1 = nullptr;
    TButton *Button2 = nullptr;
    TButton *Button4 = nullptr;
    TLabel *geschwindigkeitaus = nullptr;
    TTimer *Timer1 = nullptr;
    TLabel *Ausgabe = nullptr;
    TImage *hintergrund = nullptr;
    TImage *lande = nullptr;
    TImage *landeduese = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *console = nullptr;
    TProgressBar *Treibstoffvorrat = nullptr;
    TMeter *tarro = nullptr;
    TImage *exlplusion = nullptr;
    TButton *cheateingabe = nullptr;
    TProgBar *fortschritt = nullptr;
    TImage *hintergrundmars = nullptr;
    TImage *hintergrundvenus = nullptr;
    TButton *fallschiermenter = nullptr;
    TButton *planetaendern = nullptr;
    TLabel *Label2 = nullptr;
    TImage *fallschirm = nullptr;
    TTimer *fallschirmreparation = nullptr;
    TButton *Button3 = nullptr;
    TTimer *fenstergrosse = nullptr;

    // Event handlers.
    void Button1Click(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void Label1Click(QObject *Sender);
    void FormCreate(QObject *Sender);
    void cheateingabeClick(QObject *Sender);
    void planetaendernClick(QObject *Sender);
    void fallschiermenterClick(QObject *Sender);
    void fallschirmreparationTimer(QObject *Sender);
    void Button3Click(QObject *Sender);
    void fenstergrosseTimer(QObject *Sender);

    // The flight's state, for the whole run (the one window lives as long).
    double geschwindigkeit = 0;   // m/s, positive: falling
    double streckegeschaft = 0;   // m descended since Start
    double hoehe = 0;             // m above the surface
    double zeit = 0;              // s since start-up or Reset
    std::int32_t treibstoff = 0;  // l
    std::int32_t treibstoffverbrauch = 0; // l per engine step
    bool triebwerk = false;
    double fallbeschleunigung = 0; // m/s²
    double gRakete = 0;            // m/s², engine deceleration
    double fallschiermwirkung = 0; // m/s², parachute deceleration
    QString fallschierm;           // parachute state
    QString planet;
    bool resetted = false;         // Start is allowed

private:
    void loadLayout();
    void wireEvents();
    void loadPlanetRow();
    // Work a flight would otherwise do in its first steps, done while the
    // window waits for Start.
    void prepareFlight();
    // The four readouts in their run-time formats.
    void writeHeight();
    void writeVelocity();
    void writeFuel();
    void writeTime();

    ReadoutFormat::Readout m_heightText;
    ReadoutFormat::Readout m_velocityText;
    ReadoutFormat::Readout m_fuelText;
    ReadoutFormat::Readout m_timeText;
};
