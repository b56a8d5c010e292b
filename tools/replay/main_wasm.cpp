// mondlandung-replay in the browser: the page calls replay(script) and gets
// back the exit status and the bytes the tool would write to standard
// output and standard error. Each script plays against a window of its own,
// as each run of the tool does. The page hears "replayready" on its window
// once scripts can be played.

#include "Replay.h"

#include "game/Unit1.h"

#include <QApplication>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <sstream>
#include <string>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

emscripten::val bytes(const std::string &s)
{
    // A copy owned by the page: the view alone would point into memory
    // that the next call reuses.
    const emscripten::val view(emscripten::typed_memory_view(s.size(), reinterpret_cast<const unsigned char *>(s.data())));
    return emscripten::val::global("Uint8Array").new_(view);
}

emscripten::val replay(const std::string &script)
{
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    int status = 0;
    {
        TForm1 form;
        form.show();
        Replay player(form, out, err);
        status = player.run(in);
    }
    emscripten::val result = emscripten::val::object();
    result.set("status", status);
    result.set("out", bytes(out.str()));
    result.set("err", bytes(err.str()));
    return result;
}

} // namespace

EMSCRIPTEN_BINDINGS(mondlandung_replay)
{
    emscripten::function("replay", &replay);
}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quiet);
    // Shots are the same picture as the tool's: no font DPI of the page's.
    qputenv("QT_FONT_DPI", "96");
    static QApplication app(argc, argv);
    // Scripts can be played from now on: the page waits for this event,
    // not for the module alone, which stands before main() has run.
    emscripten::val::global("window").call<bool>("dispatchEvent",
                                                 emscripten::val::global("Event").new_(std::string("replayready")));
    return app.exec();
}
