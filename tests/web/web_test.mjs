// The page in headless Chromium (scripts/web.sh test, scripts/web.sh bench).
//
// page     loads and paints, the title follows the planet, a German message
//          instead of a blank page without WebAssembly or without the .wasm,
//          no request off the page's origin, nothing stored.
// flight   a whole flight by real mouse and keyboard input, its states
//          compared with the Linux replay tool's shots of the same states.
// replay   every replay script the Windows test plays, through the game's
//          script engine in the browser, in a German and the C locale:
//          the Linux dumps byte for byte (replay_corpus.py compares).
// --bench  instead of the tests: transfer size, first paint, steps in 60 s
//          and the renderer's CPU in flight.

import { createRequire } from "node:module";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { serve } from "./serve.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);

function argument(name, fallback) {
    const i = process.argv.indexOf("--" + name);
    return i >= 0 ? process.argv[i + 1] : fallback;
}
const args = {
    site: argument("site"),
    testSite: argument("test-site"),
    corpus: argument("corpus"),
    nodeModules: argument("node-modules"),
    hostBuild: argument("host-build"),
    out: argument("out"),
    chromium: argument("chromium", "/usr/bin/chromium"),
    bench: process.argv.includes("--bench"),
    parts: (argument("parts", "page,flight,replay")).split(","),
};
const puppeteer = createRequire(path.join(args.nodeModules, "package.json"))("puppeteer-core");

// The window's outer size, which the page gives the canvas, and its layout's
// client size, which the Linux replay tool's shots have. Without a desktop
// frame the page's client is the outer size: controls anchored right or
// at the bottom stand further right or lower by the difference.
const kOuter = { width: 989, height: 833 };
const kDesign = { width: 973, height: 795 };
const kAnchorShifts = [0, kOuter.width - kDesign.width].flatMap(
    (x) => [0, kOuter.height - kDesign.height].map((y) => ({ x, y })));
// Longer than any real wait; only catches a hang.
const kPatience = 120_000;
// Font rendering may differ in single pixels between the browser's build of
// the toolkit and the desktop's: a state matches when the mean difference
// per channel stays below this (of 255), and few pixels differ much (a
// caption of other words differs in several times as many).
const kMeanTolerance = 6;
const kFarPixelShare = 0.05;

class Failure extends Error {}
function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

async function launch() {
    const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
    // Chromium will not start as root with its sandbox; users are not root.
    if (process.getuid?.() === 0)
        flags.push("--no-sandbox");
    return puppeteer.launch({
        executablePath: args.chromium,
        headless: true,
        args: flags,
        userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), "mondlandung-chromium-")),
        defaultViewport: { width: 1100, height: 900, deviceScaleFactor: 1 },
    });
}

// A page that records every request it makes.
async function openPage(browser, requests) {
    const page = await browser.newPage();
    page.on("request", (r) => requests.push(r.url()));
    return page;
}

async function canvasBox(page) {
    return page.$eval("#fenster", (c) => {
        const r = c.getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height, shown: getComputedStyle(c).display !== "none" };
    });
}

async function shotOfCanvas(page, file) {
    const box = await canvasBox(page);
    return page.screenshot({ path: file, clip: { x: box.x, y: box.y, width: box.width, height: box.height } });
}

// Statistics of the differences of two PNGs (or regions of them), worked
// out by the browser itself on a page of its own. With shifts, the region
// of A is sought at each of these offsets from B's, the closest counts.
async function compare(browser, a, b, region, shifts) {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><title>compare</title>");
    const result = await page.evaluate(async (aUrl, bUrl, r, offsets) => {
        const load = (url) => new Promise((resolve, reject) => {
            const img = new Image();
            img.onload = () => resolve(img);
            img.onerror = reject;
            img.src = url;
        });
        const pixels = (img, shift) => {
            const c = document.createElement("canvas");
            c.width = img.width;
            c.height = img.height;
            const ctx = c.getContext("2d");
            ctx.drawImage(img, 0, 0);
            const box = r || { x: 0, y: 0, width: img.width, height: img.height };
            return ctx.getImageData(box.x + shift.x, box.y + shift.y, box.width, box.height).data;
        };
        const [ia, ib] = await Promise.all([load(aUrl), load(bUrl)]);
        if (!r && (ia.width !== ib.width || ia.height !== ib.height))
            return { sizes: [ia.width, ia.height, ib.width, ib.height] };
        const pb = pixels(ib, { x: 0, y: 0 });
        let best = null;
        for (const shift of offsets) {
            const pa = pixels(ia, shift);
            let sum = 0, far = 0;
            for (let i = 0; i < pa.length; i += 4) {
                let worst = 0;
                for (let k = 0; k < 3; ++k) {
                    const d = Math.abs(pa[i + k] - pb[i + k]);
                    sum += d;
                    worst = Math.max(worst, d);
                }
                if (worst > 64)
                    ++far;
            }
            const n = pa.length / 4;
            if (!best || sum / (3 * n) < best.mean)
                best = { mean: sum / (3 * n), farShare: far / n, shift };
        }
        return best;
    }, "data:image/png;base64," + fs.readFileSync(a).toString("base64"),
       "data:image/png;base64," + fs.readFileSync(b).toString("base64"), region || null,
       shifts || [{ x: 0, y: 0 }]);
    await page.close();
    return result;
}

// REGION of the Linux shot (in the layout's client coordinates) against the
// browser's, where the anchors put it.
async function checkSame(browser, what, browserShot, linuxShot, region) {
    const r = await compare(browser, browserShot, linuxShot, region, kAnchorShifts);
    check(r.mean < kMeanTolerance && r.farShare < kFarPixelShare,
          `${what}: differs from the Linux shot by ${r.mean.toFixed(2)} per channel, ` +
          `${(100 * r.farShare).toFixed(2)} % of the pixels far off (${browserShot}, ${linuxShot})`);
    return r;
}

// The parts of the window that the window's size does not change: the
// readouts, the lander in the sky, the instruments, each button on its
// own (the background picture is scaled to the window's box, so it differs
// between them). The button that has the keyboard focus is left out: on
// the page it shows it, in the shot of a window that is not active not.
const kSteadyParts = {
    "the readouts": { x: 20, y: 35, width: 320, height: 125 },
    "the lander": { x: 380, y: 100, width: 191, height: 105 },
    "Hilfe": { x: 771, y: 27, width: 90, height: 58 },
    "Planeten ändern": { x: 706, y: 122, width: 227, height: 50 },
    "Start": { x: 706, y: 184, width: 227, height: 50 },
    "Reset": { x: 706, y: 246, width: 227, height: 50 },
    "Fallschirm": { x: 708, y: 343, width: 227, height: 50 },
    "Triebwerk": { x: 706, y: 405, width: 227, height: 50 },
    "the fuel gauge": { x: 706, y: 474, width: 227, height: 50 },
    "the speedometer": { x: 675, y: 545, width: 263, height: 208 },
};
async function checkWindow(browser, what, browserShot, linuxShot, focused) {
    check(focused in kSteadyParts, `no part "${focused}"`);
    for (const [part, region] of Object.entries(kSteadyParts)) {
        if (part !== focused)
            await checkSame(browser, `${what}, ${part}`, browserShot, linuxShot, region);
    }
}

// The Linux replay tool's shot after a script.
function linuxShot(lines, file) {
    const tool = path.join(args.hostBuild, "tools/replay/mondlandung-replay");
    const script = lines.concat([`shot ${file}`]).join("\n") + "\n";
    const run = spawnSync(tool, [], { input: script, env: { ...process.env, LC_ALL: "de_DE.UTF-8" } });
    check(run.status === 0, `Linux replay tool: ${run.stderr}`);
    return file;
}

// Waits until the canvas shows something other than one colour.
async function waitForPaint(page, since) {
    const deadline = Date.now() + kPatience;
    while (Date.now() < deadline) {
        const box = await canvasBox(page);
        if (box.shown && box.width > 0) {
            const png = await page.screenshot({ clip: { x: box.x, y: box.y, width: box.width, height: box.height },
                                                encoding: "base64" });
            // A blank canvas compresses to almost nothing.
            if (png.length > 20_000)
                return Date.now() - since;
        }
        await new Promise((r) => setTimeout(r, 50));
    }
    throw new Failure("the page never painted the window");
}

async function waitForTitle(page, title) {
    await page.waitForFunction((t) => document.title === t, { timeout: kPatience }, title)
        .catch(() => { throw new Failure(`the title never became "${title}"`); });
}

async function waitForMessage(page, words) {
    await page.waitForFunction((w) => {
        const m = document.getElementById("meldung");
        return m && getComputedStyle(m).display !== "none" && m.textContent.includes(w);
    }, { timeout: kPatience }, words).catch(async () => {
        const text = await page.$eval("#meldung", (m) => m.textContent).catch(() => "(keine Meldung)");
        throw new Failure(`expected a message with "${words}", the page shows "${text}"`);
    });
}

// Where a control of the stored layout is seen on the page, scaled with the
// canvas; the anchors keep these controls where the layout has them.
async function at(page, x, y) {
    const box = await canvasBox(page);
    const scale = box.width / kOuter.width;
    return { x: box.x + x * scale, y: box.y + y * scale };
}
async function click(page, x, y) {
    const p = await at(page, x, y);
    await page.mouse.click(p.x, p.y);
}
const kControls = {
    Start: [703 + 116, 181 + 28],
    Reset: [703 + 116, 243 + 28],
    Triebwerk: [703 + 116, 402 + 28],
    Fallschirm: [705 + 116, 340 + 28],
    Planet: [703 + 116, 119 + 28],
    Hilfe: [768 + 48, 24 + 32],
    Label1: [259 + 32, 363 + 30],
    Eingabe: [44 + 60, 269 + 12],
    Konsole: [44 + 60, 238 + 10],
};
const kBoxes = {
    Lander: { x: 380, y: 100, width: 191, height: 105 },
};

function origin(url) {
    return new URL(url).origin;
}

async function testPage(browser, base, work) {
    const requests = [];
    const page = await openPage(browser, requests);
    const started = Date.now();
    await page.goto(base, { waitUntil: "load" });
    const firstPaint = await waitForPaint(page, started);
    check(await page.title() === "Mondlandung", `title "${await page.title()}" at the start`);
    const box = await canvasBox(page);
    check(box.width === kOuter.width && box.height === kOuter.height,
          `canvas ${box.width}x${box.height}, not the window's ${kOuter.width}x${kOuter.height}`);
    const screenshot = path.join(args.out, "web.png");
    await shotOfCanvas(page, screenshot);
    await checkWindow(browser, "the window at the start", screenshot, linuxShot([], path.join(work, "start.png")),
                      "Start");

    // A smaller browser: the whole window, uniformly smaller.
    await page.setViewport({ width: 700, height: 600, deviceScaleFactor: 1 });
    await page.waitForFunction(() => document.getElementById("fenster").getBoundingClientRect().height <= 600,
                               { timeout: kPatience });
    const small = await canvasBox(page);
    check(Math.abs(small.width / small.height - kOuter.width / kOuter.height) < 0.01,
          `the smaller canvas ${small.width}x${small.height} is not uniformly scaled`);
    await page.setViewport({ width: 1100, height: 900, deviceScaleFactor: 1 });

    // Hilfe opens the help document from the page's own address in a tab.
    const opened = new Promise((resolve) => browser.once("targetcreated", (t) => resolve(t.url())));
    await page.waitForFunction(() => document.getElementById("fenster").getBoundingClientRect().width === 989,
                               { timeout: kPatience });
    await click(page, ...kControls.Hilfe);
    const help = await Promise.race([opened, new Promise((r) => setTimeout(() => r(null), kPatience))]);
    check(help === new URL("Hilfe.pdf", base).href, `Hilfe opened ${help}, not Hilfe.pdf beside the page`);

    for (const url of requests) {
        check(url.startsWith("blob:") || url.startsWith("data:") || origin(url) === origin(base),
              `a request off the page's origin: ${url}`);
    }
    const stored = await page.evaluate(async () => ({
        local: localStorage.length,
        session: sessionStorage.length,
        cookies: document.cookie,
        databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
    }));
    check(stored.local === 0 && stored.session === 0 && stored.cookies === "" && stored.databases === 0,
          `something was stored in the browser: ${JSON.stringify(stored)}`);
    await page.close();

    const noWasm = await browser.newPage();
    await noWasm.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await noWasm.goto(base, { waitUntil: "load" });
    await waitForMessage(noWasm, "kein WebAssembly");
    await noWasm.close();

    const missing = await browser.newPage();
    await missing.setRequestInterception(true);
    missing.on("request", (r) => (r.url().endsWith(".wasm") ? r.respond({ status: 404, body: "" }) : r.continue()));
    await missing.goto(base, { waitUntil: "load" });
    await waitForMessage(missing, "konnte nicht geladen werden");
    await missing.close();
    console.log(`page: painted after ${firstPaint} ms, ${requests.length} requests, all from the page's origin; ` +
                "German messages without WebAssembly and without the .wasm");
    return firstPaint;
}

async function testFlight(browser, base, work) {
    const page = await openPage(browser, []);
    // A screen that takes touches as well as the mouse and the keyboard.
    await page.setViewport({ width: 1100, height: 900, deviceScaleFactor: 1, hasTouch: true });
    await page.goto(base, { waitUntil: "load" });
    await waitForPaint(page, Date.now());
    const shot = (name) => path.join(work, `browser-${name}.png`);
    const linux = (name, lines) => linuxShot(lines, path.join(work, `linux-${name}.png`));
    const script = [];

    await click(page, ...kControls.Planet);
    script.push("click planetaendern");
    await waitForTitle(page, "Marslandung");
    await shotOfCanvas(page, shot("mars"));
    await checkWindow(browser, "Mars", shot("mars"), linux("mars", script), "Planeten ändern");

    // Start by mouse; the lander leaves its place.
    await shotOfCanvas(page, shot("before"));
    await click(page, ...kControls.Start);
    script.push("click Button1", "tick Timer1");
    const deadline = Date.now() + kPatience;
    for (;;) {
        await shotOfCanvas(page, shot("falling"));
        const r = await compare(browser, shot("falling"), shot("before"), kBoxes.Lander);
        if (r.mean > 1)
            break;
        check(Date.now() < deadline, "the lander never moved after Start");
        await new Promise((r) => setTimeout(r, 100));
    }

    // The engine by keyboard: Start has the focus, Tab goes on to the
    // engine button, Space presses it.
    await page.keyboard.press("Tab");
    await page.keyboard.press("Space");
    script.push("click Button2");
    // The parachute by touch; at this speed it breaks in the next step.
    const chute = await at(page, ...kControls.Fallschirm);
    await page.touchscreen.tap(chute.x, chute.y);
    script.push("click fallschiermenter", "tick Timer1");
    await new Promise((r) => setTimeout(r, 500));

    // The hidden console: the invisible area reveals it, the winning code
    // ends the flight where it is.
    await click(page, ...kControls.Label1);
    script.push("click Label1");
    await new Promise((r) => setTimeout(r, 300));
    await click(page, ...kControls.Konsole);
    await page.keyboard.type("jox");
    await click(page, ...kControls.Eingabe);
    script.push("type jox", "click cheateingabe");
    await new Promise((r) => setTimeout(r, 300));
    await shotOfCanvas(page, shot("landed"));
    const landed = linux("landed", script);
    await checkSame(browser, "the engine button during the flight", shot("landed"), landed, kSteadyParts.Triebwerk);
    // Its caption, inside where a focus frame would be drawn: the tap gave it the focus.
    await checkSame(browser, "the broken parachute's button", shot("landed"), landed,
                    { x: 713, y: 350, width: 217, height: 36 });
    // The flight in the browser ran in real time, the script's by ticks:
    // time, speed and fuel differ, the height and the message do not.
    await checkSame(browser, "the height after the winning code", shot("landed"), landed,
                    { x: 20, y: 66, width: 330, height: 22 });
    await checkSame(browser, "the message after the winning code", shot("landed"), landed,
                    { x: 25, y: 198, width: 600, height: 26 });

    // Reset by keyboard as well: back to the start of a flight on Mars.
    await click(page, ...kControls.Reset);
    script.push("click Button4");
    await new Promise((r) => setTimeout(r, 300));
    await shotOfCanvas(page, shot("reset"));
    await checkWindow(browser, "after Reset", shot("reset"), linux("reset", script), "Reset");

    await click(page, ...kControls.Planet);
    await waitForTitle(page, "Venuslandung");
    await click(page, ...kControls.Planet);
    await waitForTitle(page, "Mondlandung");
    await page.close();
    console.log("flight: Start, engine, parachute, hidden console, Reset and planets by real input, " +
                "the same pictures as on Linux");
}

async function testReplay(browser, testBase, work) {
    const corpus = JSON.parse(fs.readFileSync(path.join(args.corpus, "corpus.json"), "utf8"));
    const results = {};
    for (const locale of corpus.locales) {
        const page = await browser.newPage();
        await page.goto(new URL(`replay.html?locale=${encodeURIComponent(locale)}`, testBase).href, { waitUntil: "load" });
        await page.waitForFunction(() => window.replayReady() || window.replayError, { timeout: kPatience });
        const error = await page.evaluate(() => window.replayError);
        check(!error, `the replay tool did not load in the browser: ${error}`);
        for (const entry of corpus.scripts) {
            const bytes = Array.from(Buffer.from(entry.script, "base64"));
            const r = await page.evaluate((b) => window.mondlandungReplay(b), bytes);
            (results[entry.name] ??= {})[locale] = {
                status: r.status,
                out: Buffer.from(r.out).toString("base64"),
                err: Buffer.from(r.err).toString("base64"),
            };
        }
        await page.close();
    }
    const file = path.join(work, "browser-replay.json");
    fs.writeFileSync(file, JSON.stringify(results));
    const compared = spawnSync("/usr/bin/python3", [path.join(here, "replay_corpus.py"), "compare",
                                                    "--corpus", args.corpus, "--browser", file], { stdio: "inherit" });
    check(compared.status === 0, "the browser's replay results differ from Linux");
}

// The Linux replay tool's dump after a script, as an object.
function linuxDump(lines) {
    const tool = path.join(args.hostBuild, "tools/replay/mondlandung-replay");
    const run = spawnSync(tool, [], { input: lines.concat(["dump"]).join("\n") + "\n", env: { ...process.env, LC_ALL: "C" } });
    check(run.status === 0, `Linux replay tool: ${run.stderr}`);
    return JSON.parse(run.stdout.toString().trim().split("\n").pop());
}

function transferSizes(folder) {
    const sizes = { raw: 0, gzip: 0, brotli: 0, wasm: 0 };
    for (const name of fs.readdirSync(folder)) {
        const data = fs.readFileSync(path.join(folder, name));
        sizes.raw += data.length;
        sizes.gzip += zlib.gzipSync(data, { level: 9 }).length;
        sizes.brotli += zlib.brotliCompressSync(data, {
            params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
        }).length;
        if (name.endsWith(".wasm"))
            sizes.wasm = data.length;
    }
    return sizes;
}

// CPU time of the page's renderer (all its tasks) over SECONDS, in per cent
// of one core.
async function rendererCpu(page, seconds) {
    const before = (await page.metrics()).TaskDuration;
    const start = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const after = (await page.metrics()).TaskDuration;
    return (100 * (after - before)) / ((Date.now() - start) / 1000);
}

async function bench(browser, base, testBase, work) {
    const mb = (n) => (n / 1e6).toFixed(1).replace(".", ",") + " MB";
    const sizes = transferSizes(args.site);
    console.log(`transfer: ${mb(sizes.raw)} raw (.wasm ${mb(sizes.wasm)}), ${mb(sizes.gzip)} gzip -9, ` +
                `${mb(sizes.brotli)} brotli`);

    const paints = [];
    for (let i = 0; i < 3; ++i) {
        const page = await browser.newPage();
        const started = Date.now();
        await page.goto(base, { waitUntil: "load" });
        paints.push(await waitForPaint(page, started));
        await page.close();
    }
    paints.sort((a, b) => a - b);
    console.log(`first paint: ${paints[1]} ms (median of 3 loads from 127.0.0.1; ${paints.join(", ")})`);

    // A free fall on the Moon: as many steps as the Linux tool counts to
    // its crash, timed from Start until the readouts stand still (the time
    // changes with every step until the last).
    const fall = ["click Button1", "tick Timer1 100000"];
    const steps = Math.round(linuxDump(fall).zeit * 10);
    const page = await browser.newPage();
    await page.goto(base, { waitUntil: "load" });
    await waitForPaint(page, Date.now());
    await click(page, ...kControls.Start);
    const started = Date.now();
    const cpu = await rendererCpu(page, 20);
    let previous = null;
    let ended = null;
    for (let n = 0; ended === null; ++n) {
        const file = path.join(work, `falling-${n % 2}.png`);
        await shotOfCanvas(page, file);
        const shotAt = Date.now();
        if (previous && (await compare(browser, file, previous.file, kSteadyParts["the readouts"])).mean === 0)
            ended = previous.at;
        check(shotAt - started < 4 * steps * 100 + kPatience, "the fall never ended");
        previous = { file, at: shotAt };
        await new Promise((r) => setTimeout(r, 300));
    }
    const seconds = (ended - started) / 1000;
    await page.close();
    console.log(`steps: ${steps} steps in ${seconds.toFixed(1).replace(".", ",")} s, ` +
                `${Math.round((steps * 60) / seconds)} in 60 s (600 at 10 per second)`);

    const minimal = await browser.newPage();
    await minimal.goto(new URL("minimal.html", testBase).href, { waitUntil: "load" });
    await waitForPaint(minimal, Date.now());
    const baseline = await rendererCpu(minimal, 20);
    await minimal.close();
    const pct = (x) => x.toFixed(1).replace(".", ",") + " %";
    console.log(`renderer CPU in flight: ${pct(cpu)} of a core; the ticking minimal program ${pct(baseline)} ` +
                `(ratio ${(cpu / baseline).toFixed(1).replace(".", ",")})`);
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "mondlandung-web-"));
    const server = await serve({ "/": args.site, "/test/": args.testSite }, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launch();
    try {
        if (args.bench) {
            await bench(browser, base, base + "test/", work);
            return;
        }
        if (args.parts.includes("page"))
            await testPage(browser, base, work);
        if (args.parts.includes("flight"))
            await testFlight(browser, base, work);
        if (args.parts.includes("replay"))
            await testReplay(browser, base + "test/", work);
    } catch (error) {
        console.error(error instanceof Failure ? `FAIL: ${error.message}` : error);
        process.exitCode = 1;
    } finally {
        await browser.close();
        server.close();
    }
    if (!process.exitCode) {
        if (!args.bench)
            console.log("browser tests passed");
        fs.rmSync(work, { recursive: true, force: true });
    } else {
        console.error(`pictures kept in ${work}`);
    }
}

main();
