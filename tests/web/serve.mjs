// A static server for the page, on 127.0.0.1 only: scripts/web.sh serve and
// the browser tests. Every answer carries the types the page needs
// (application/wasm for streaming compilation) and nothing is cached, so
// that a rebuilt page is what the browser gets.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const kTypes = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".pdf": "application/pdf",
    ".png": "image/png",
};

// roots: URL prefix ("/", "/test/") -> folder. Resolves to the server once
// it listens; port 0 takes a free one.
export function serve(roots, port, onRequest) {
    const server = http.createServer((request, response) => {
        if (onRequest)
            onRequest(request);
        const url = new URL(request.url, "http://127.0.0.1");
        let prefix = null;
        for (const p of Object.keys(roots)) {
            if (url.pathname.startsWith(p) && (prefix === null || p.length > prefix.length))
                prefix = p;
        }
        let relative = prefix === null ? null : decodeURIComponent(url.pathname.slice(prefix.length));
        if (relative === "" || (relative && relative.endsWith("/")))
            relative += "index.html";
        const root = prefix === null ? null : path.resolve(roots[prefix]);
        const file = relative === null ? null : path.resolve(root, relative);
        if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
            response.end("Nicht gefunden\n");
            return;
        }
        response.writeHead(200, {
            "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
            "Cache-Control": "no-store",
            "X-Content-Type-Options": "nosniff",
        });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => resolve(server));
    });
}

function argument(name, fallback) {
    const i = process.argv.indexOf("--" + name);
    return i >= 0 ? process.argv[i + 1] : fallback;
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const site = argument("site");
    const port = Number(argument("port", "8032"));
    serve({ "/": site }, port).then((server) => {
        console.log(`Mondlandung im Browser: http://127.0.0.1:${server.address().port}/ (Beenden mit Strg+C)`);
    }, (error) => {
        console.error(`web.sh serve: ${error.message}`);
        process.exit(1);
    });
}
