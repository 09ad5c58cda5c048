// The browser build in a real headless Chromium (WebGL 2 through SwiftShader), as a phone shows it
// (540x960, touch): the autopilot clears the first course, the page is reloaded and the game continues
// at the saved level, then a finger held and dragged on the screen makes the man run and steer.
// Usage: node web/browser-test.cjs BUILD_WEB_DIR OUT_DIR   (writes page logs and screenshots to OUT_DIR)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [rootArg, outDir] = process.argv.slice(2);
const root = rootArg && path.resolve(rootArg);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function fail(message) {
  console.error('browser test FAILED: ' + message);
  process.exit(1);
}
if (!rootArg || !outDir) fail('usage: node web/browser-test.cjs BUILD_WEB_DIR OUT_DIR');
if (!fs.existsSync(path.join(root, 'index.html'))) fail(`${root}/index.html is missing: build the page first`);
if (!fs.existsSync(chromium)) fail(`${chromium} is missing: install Debian's chromium (./run setup)`);
fs.mkdirSync(outDir, { recursive: true });

// A plain static server, as any web host would be.
function serve() {
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url, 'http://h').pathname)));
    if (!file.startsWith(root + path.sep)) return res.writeHead(403).end();
    fs.readFile(file, (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's log lines ("INFO: ...") of one load, with waiting for a line by pattern.
class PageLog {
  constructor(page, name) {
    this.lines = [];
    this.name = name;
    page.on('console', (m) => this.lines.push(m.text()));
    page.on('pageerror', (e) => this.lines.push('PAGE ERROR: ' + (e && e.message)));
  }
  async waitFor(pattern, seconds, from = 0) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      for (let i = from; i < this.lines.length; ++i) {
        const m = this.lines[i].match(pattern);
        if (m) return { match: m, index: i };
      }
      const broken = this.lines.find((l) => /^EXCEPTION:|^PAGE ERROR:|The run ended/.test(l));
      if (broken || Date.now() > end) {
        this.save();
        fail(`${this.name}: ${broken ? 'the game stopped: ' + broken : `no line like ${pattern} in ${seconds} s`}` +
             `\nlast lines:\n  ${this.lines.slice(-25).join('\n  ')}`);
      }
      await sleep(200);
    }
  }
  save() { fs.writeFileSync(path.join(outDir, this.name + '.log'), this.lines.join('\n') + '\n'); }
}

// Frames the page draws per second, counted from the browser's own frame callbacks.
function measureFps(page, seconds) {
  return page.evaluate((ms) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      ++frames;
      if (now - start < ms) requestAnimationFrame(tick);
      else resolve(frames * 1000 / (now - start));
    }
    requestAnimationFrame(tick);
  }), seconds * 1000);
}

// Waits until the page's copy of the save folder to IndexedDB has caught up with the last commit.
async function waitForStorage(page) {
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    const st = await page.evaluate(() => Module.hpStorage && { busy: Module.hpStorage.busy, copies: Module.hpStorage.copies,
                                                                 failures: Module.hpStorage.failures });
    if (st && st.failures) fail(`the save folder could not be copied to IndexedDB (${st.failures} failures)`);
    if (st && st.copies > 0 && !st.busy) return st.copies;
    await sleep(100);
  }
  fail('the save folder was never copied to IndexedDB');
}

(async () => {
  const started = Date.now();
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960'];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halfpipe-chromium-'));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true });

    // First visit: the autopilot plays until the first course is cleared and the next one is loaded.
    let log = new PageLog(page, 'first-visit');
    await page.goto(base + '?bot&seed=5');
    await log.waitFor(/^INFO: halfpipe \S+ starting in a window/, 60);
    const webgl = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      return gl ? gl.getParameter(gl.VERSION) : 'none';
    });
    await log.waitFor(/^INFO: Load Level: 0 /, 60);
    const cleared = await log.waitFor(/^INFO: LevelEnd: (.*)/, 240);
    const next = await log.waitFor(/^INFO: Load Level: (\d+) /, 60, cleared.index);
    const savedLevel = next.match[1];
    if (savedLevel === '0') fail('the first course was cleared but level 0 was loaded again');
    const fps = await measureFps(page, 8);
    await page.screenshot({ path: path.join(outDir, 'bot.png') });
    const copies = await waitForStorage(page);
    log.save();
    const firstLines = log.lines;

    // A reload continues at the saved level; this time a finger plays.
    log = new PageLog(page, 'reload');
    await page.goto(base + '?seed=5');
    const resumed = await log.waitFor(/^INFO: Load Level: (\d+) /, 60);
    if (resumed.match[1] !== savedLevel) fail(`the reload loaded level ${resumed.match[1]}, the saved level is ${savedLevel}`);
    await sleep(3000);
    await page.screenshot({ path: path.join(outDir, 'before-touch.png') });
    // Hold low on the screen, drag up (lean in, speed up), then to the right and back (steer).
    const t = page.touchscreen;
    await t.touchStart(270, 760);
    const path1 = [];
    for (let i = 1; i <= 20; ++i) path1.push([270, 760 - i * 10]);
    for (let i = 1; i <= 20; ++i) path1.push([270 + i * 6, 560]);
    for (const [x, y] of path1) {
      await t.touchMove(x, y);
      await sleep(100);
    }
    await page.screenshot({ path: path.join(outDir, 'touch-drag-right.png') });
    for (let i = 1; i <= 30; ++i) {
      await t.touchMove(390 - i * 8, 560);
      await sleep(100);
    }
    await page.screenshot({ path: path.join(outDir, 'touch-drag-left.png') });
    await t.touchEnd();
    await sleep(500);
    log.save();

    const problems = firstLines.concat(log.lines).filter((l) => /^EXCEPTION:|^PAGE ERROR:/.test(l));
    if (problems.length) fail('the page logged:\n  ' + problems.join('\n  '));
    console.log(`ok: ${webgl}; first course cleared (${cleared.match[1]}), level ${savedLevel} saved ` +
                `(${copies} copies to IndexedDB) and loaded again after the reload; ` +
                `${fps.toFixed(1)} frames/s at 540x960; ${((Date.now() - started) / 1000).toFixed(0)} s; ` +
                `screenshots and logs in ${outDir}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((e) => fail(e && e.stack ? e.stack : String(e)));
