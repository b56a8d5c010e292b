#include "platform/startup/DisplayProblems.h"

#include "platform/startup/DesktopPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QScreen>
#include <QStringList>

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

QString quoted(const QString &s) { return QChar(0x201e) + s + QChar(0x201c); }

// The platform asked for by QT_QPA_PLATFORM ("wayland:option" and
// "wayland;xcb" name wayland first), or empty for the toolkit's choice.
QString requestedPlatform()
{
    return env("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
}

// The platform the toolkit will try: the requested one, or the system's own.
QString platform()
{
    const QString requested = requestedPlatform();
    return requested.isEmpty() ? DesktopPlatform::unrequested() : requested;
}

bool isWayland(const QString &name) { return name.startsWith(QLatin1String("wayland")); }

// Whether a platform module of that name lies where the toolkit looks for
// one. Its description is read, the module is not loaded.
bool moduleInstalled(const QString &name)
{
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
    if (!env("QT_QPA_PLATFORM_PLUGIN_PATH").isEmpty())
        folders.prepend(env("QT_QPA_PLATFORM_PLUGIN_PATH"));
    for (const QString &path : env("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.prepend(path + QStringLiteral("/platforms"));
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files)) {
            QPluginLoader loader(dir.filePath(file));
            const QJsonArray keys = loader.metaData().value(QLatin1String("MetaData")).toObject()
                                        .value(QLatin1String("Keys")).toArray();
            for (const auto &key : keys) {
                if (key.toString().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

// The Debian package that brings a platform module.
QString packageOf(const QString &name)
{
    if (isWayland(name))
        return QStringLiteral("qt6-wayland");
    if (name == QLatin1String("xcb"))
        return QStringLiteral("libqt6gui6");
    return QString();
}

QString missingModule(const QString &name)
{
    const QString package = packageOf(name);
    if (!package.isEmpty())
        return QStringLiteral("Das Anzeigemodul %1 von Qt fehlt (Paket %2).").arg(quoted(name), package);
    if (!requestedPlatform().isEmpty())
        return QStringLiteral("Das Anzeigemodul %1 gibt es in Qt nicht (QT_QPA_PLATFORM).").arg(quoted(name));
    return QStringLiteral("Das Anzeigemodul %1 von Qt fehlt.").arg(quoted(name));
}

// The display the platform connects to, as the player named it.
QString displayName(const QString &name)
{
    if (name == QLatin1String("xcb"))
        return env("DISPLAY");
    if (!isWayland(name))
        return name;
    const QString socket = env("WAYLAND_DISPLAY");
    return socket.isEmpty() ? QStringLiteral("wayland-0") : socket;
}

} // namespace

namespace DisplayProblems {

QString beforeStart()
{
    const QString name = platform();
    if (name == QLatin1String("offscreen") || name.startsWith(QLatin1String("minimal")))
        return QStringLiteral("Mit QT_QPA_PLATFORM=%1 zeigt das Spiel kein Fenster; es braucht X11 oder Wayland.")
            .arg(name);
    // Qt's VNC server listens on every network interface and asks for no
    // password: anyone who reaches the port would get the window.
    if (name == QLatin1String("vnc"))
        return QStringLiteral("QT_QPA_PLATFORM=vnc wird nicht unterstützt: der VNC-Server wäre ohne Passwort "
                              "aus dem Netz erreichbar.");
    // With a list of platforms ("wayland;xcb") the toolkit falls back on
    // the next one; only its giving up tells.
    const bool fallback = env("QT_QPA_PLATFORM").contains(QLatin1Char(';'));
    if (isWayland(name) && !fallback) {
        if (!moduleInstalled(name))
            return missingModule(name);
        if (env("WAYLAND_DISPLAY").isEmpty() && env("WAYLAND_SOCKET").isEmpty())
            return QStringLiteral("Keine Wayland-Anzeige gefunden (WAYLAND_DISPLAY ist nicht gesetzt).");
        // Without it the Wayland library finds no socket, and says so in
        // a line of its own.
        if (env("XDG_RUNTIME_DIR").isEmpty() && !env("WAYLAND_DISPLAY").startsWith(QLatin1Char('/'))
            && env("WAYLAND_SOCKET").isEmpty())
            return QStringLiteral("Keine Wayland-Anzeige erreichbar (XDG_RUNTIME_DIR ist nicht gesetzt).");
    }
    if (name == QLatin1String("xcb") && !fallback && env("DISPLAY").isEmpty())
        return QStringLiteral("Keine grafische Anzeige gefunden (DISPLAY ist nicht gesetzt).");
    return QString();
}

QString expectedPlatform()
{
    return platform();
}

QString startFailed()
{
    const QString name = platform();
    if (!moduleInstalled(name))
        return missingModule(name);
    return QStringLiteral("Die grafische Anzeige %1 ist nicht erreichbar.").arg(quoted(displayName(name)));
}

QString connectionBroke()
{
    const QString name = qGuiApp ? QGuiApplication::platformName() : platform();
    return QStringLiteral("Die Verbindung zur grafischen Anzeige %1 ist abgebrochen.").arg(quoted(displayName(name)));
}

QString windowDestroyed()
{
    return QStringLiteral("Das Spielfenster wurde von einem anderen Programm zerstört.");
}

QString noAnswer()
{
    return QStringLiteral("Die grafische Anzeige %1 antwortet nicht (%2 Sekunden gewartet).")
        .arg(quoted(displayName(platform())))
        .arg(kAnswerMilliseconds / 1000);
}

QString unfitScreen(const QScreen *screen)
{
    if (!screen)
        return QStringLiteral("Die grafische Anzeige meldet keinen Bildschirm.");
    if (screen->depth() < kMinimumDepth)
        return QStringLiteral("Die Farbtiefe des Bildschirms (%1 Bit) wird nicht unterstützt; nötig sind "
                              "mindestens %2 Bit.")
            .arg(screen->depth())
            .arg(kMinimumDepth);
    const double scale = screen->devicePixelRatio();
    if (!(scale >= kMinimumScale && scale <= kMaximumScale)) // NaN included
        return QStringLiteral("Der Skalierungsfaktor %1 wird nicht unterstützt; erlaubt sind %2 bis %3 "
                              "(QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS).")
            .arg(scale)
            .arg(kMinimumScale)
            .arg(kMaximumScale);
    return QString();
}

} // namespace DisplayProblems
