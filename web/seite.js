// Loads the game into the canvas and keeps the canvas at the window's size,
// shrunk uniformly when the browser shows less.
"use strict";

(function () {
    const kWidth = 989;
    const kHeight = 833;
    const canvas = document.getElementById("fenster");
    const meldung = document.getElementById("meldung");
    const kNichtGeladen = "Mondlandung konnte nicht geladen werden. Bitte prüfen Sie die Verbindung " +
                          "und laden Sie die Seite neu.";

    function zeigeMeldung(text, fehler) {
        canvas.style.display = "none";
        meldung.style.display = "";
        meldung.textContent = text;
        meldung.className = fehler ? "fehler" : "";
    }

    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        zeigeMeldung("Dieser Browser kann kein WebAssembly ausführen. Mondlandung läuft in jedem " +
                     "aktuellen Browser, in dem WebAssembly eingeschaltet ist.", true);
        return;
    }

    if (typeof QtLoader !== "function") {
        zeigeMeldung(kNichtGeladen, true);
        return;
    }

    // Whole CSS pixels, so that the canvas' pixels meet the screen's.
    function passeAn() {
        const scale = Math.min(1, window.innerWidth / kWidth, window.innerHeight / kHeight);
        canvas.style.width = Math.floor(kWidth * scale) + "px";
        canvas.style.height = Math.floor(kHeight * scale) + "px";
    }
    passeAn();

    let loader = null;
    loader = QtLoader({
        canvasElements: [canvas],
        // What the game and Qt write is for developers, not for the page.
        stdoutEnabled: false,
        stderrEnabled: false,
        showLoader: function () {
            zeigeMeldung("Mondlandung wird geladen …", false);
        },
        showError: function () {
            zeigeMeldung(kNichtGeladen, true);
        },
        showExit: function () {
            zeigeMeldung(loader && loader.crashed
                         ? "Mondlandung wurde wegen eines Fehlers beendet. Laden Sie die Seite neu, um weiterzuspielen."
                         : "Mondlandung wurde beendet. Laden Sie die Seite neu, um wieder zu spielen.", !!(loader && loader.crashed));
        },
        showCanvas: function () {
            meldung.style.display = "none";
            canvas.style.display = "block";
            canvas.focus();
        },
    });
    window.addEventListener("resize", function () {
        passeAn();
        if (loader.status === "Running")
            loader.resizeCanvasElement(canvas);
    });
    loader.loadEmscriptenModule("mondlandung");
})();
