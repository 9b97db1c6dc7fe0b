// What the page tests share: the built page served on 127.0.0.1, Debian's Chromium driven by
// puppeteer-core (from the test cache outside the tree that scripts/setup fills), the game's
// state read from the page as --dump-state writes it, and real mouse events at the points of the
// input scripts under content/replays/.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = path.resolve(process.env.VELLABY_WEB_BUILD || path.join(repo, 'build-web'));
const nodeDir = process.env.VELLABY_TEST_NODE_DIR || path.join(os.homedir(), '.cache/vellaby-test-node');
const require = createRequire(path.join(nodeDir, 'web', 'node_modules', 'x.js'));
export const puppeteer = require('puppeteer-core');
export const chromium = process.env.VELLABY_CHROMIUM || '/usr/bin/chromium';

// The page's picture is laid out for this size (16:9, as the game's own design), so the
// letterbox fills the window and a script's fractions are fractions of the canvas.
export const WIDTH = 1280, HEIGHT = 720;

/// Starts web/serve.mjs on a free port; resolves to {url, stop}.
export function serve() {
  if (!fs.existsSync(path.join(buildDir, 'index.html')))
    throw new Error(`${buildDir}/index.html is missing: run scripts/web first`);
  const child = spawn(process.execPath, [path.join(repo, 'web/serve.mjs'), buildDir, '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ url: m[1], stop: () => { child.removeAllListeners('exit'); child.kill(); } });
    });
  });
}

/// A headless Chromium with its own profile folder (so the browser's storage is its own).
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vellaby-web-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
           `--window-size=${WIDTH},${HEIGHT}`, '--no-first-run', '--no-default-browser-check'],
    defaultViewport: { width: WIDTH, height: HEIGHT },
    // A search on the page's one thread holds every call into the page until it is done.
    protocolTimeout: 600000,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

/// Opens the page with a console record; `args` go on the game's command line. `files` (content
/// path -> text) replace files of the packed content in every document the page loads, before
/// the game starts (the test's own settings, such as where the sign-in provider is).
export async function open(browser, url, args = '', { files = null } = {}) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  page.log = log;
  if (files) await page.evaluateOnNewDocument(replaceContent, files);
  await page.goto(url + (args ? '?args=' + encodeURIComponent(args) : ''), { waitUntil: 'load' });
  return page;
}

// Runs in the page before its own script: the page's `var Module = {...}` lands in this setter,
// which writes the files once the packed content is in and before the game's main runs.
function replaceContent(files) {
  Object.defineProperty(window, 'Module', {
    configurable: true,
    set(m) {
      const before = m.onRuntimeInitialized;
      m.onRuntimeInitialized = () => {
        for (const [p, text] of Object.entries(files)) FS.writeFile('/content/' + p, text);
        if (before) before();
      };
      Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
    },
    get() { return undefined; },
  });
}

/// The game's state now, or null before the game has started.
export function state(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.vellabyStateDump || !Module._vellaby_state_json) return null;
    const p = Module._vellaby_state_json(Module.vellabyStateDump);
    const text = Module.UTF8ToString(p);
    Module._free(p);
    return JSON.parse(text);
  });
}

/// Waits until `test(state)` holds; fails with the last state and the console's tail.
export async function until(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`waited ${seconds} s for ${what}; last state: ${JSON.stringify(last && {
    scene: last.scene, dialogs: last.dialogs, level: last.level && last.level.state, locale: last.locale,
  })}\nconsole:\n${page.log.slice(-30).join('\n')}`);
}

/// Frames the game has drawn so far.
export async function frame(page) {
  const s = await state(page);
  return s ? s.scene.frame : 0;
}

/// Waits for `n` more frames (real ones: the browser's pace).
export async function frames(page, n) {
  const start = await frame(page);
  await until(page, `${n} frames`, (s) => s.scene.frame >= start + n, 30);
}

/// Plays a script's pointer events with the real mouse, keeping the script's spacing in frames
/// between events; the script's frame numbers count from `fromFrame` of the script.
export async function playPointer(page, events, { fromFrame = 0, toFrame = Infinity } = {}) {
  const chosen = events.filter((e) => e.pointer && e.frame >= fromFrame && e.frame <= toFrame);
  let now = chosen.length ? chosen[0].frame : 0;
  for (const e of chosen) {
    if (e.frame > now) await frames(page, e.frame - now);
    now = e.frame;
    const { x, y } = at(e);
    if (e.pointer === 'down') { await page.mouse.move(x, y); await page.mouse.down(); }
    else if (e.pointer === 'move') await page.mouse.move(x, y);
    else if (e.pointer === 'up') { await page.mouse.move(x, y); await page.mouse.up(); }
  }
}

/// Plays a script's pointer and key events (the game's key names: "Alpha1", "Z", "Escape"...)
/// with the real mouse and keyboard, kept as far apart in frames as the script has them.
export async function playEvents(page, events, { fromFrame = 0, toFrame = Infinity } = {}) {
  const chosen = events.filter((e) => (e.pointer || e.key) && e.frame >= fromFrame && e.frame <= toFrame);
  let now = chosen.length ? chosen[0].frame : 0;
  for (const e of chosen) {
    if (e.frame > now) await frames(page, e.frame - now);
    now = e.frame;
    if (e.key) {
      await page.keyboard.press(keyName(e.key));
      continue;
    }
    const { x, y } = at(e);
    if (e.pointer === 'down') { await page.mouse.move(x, y); await page.mouse.down(); }
    else if (e.pointer === 'move') await page.mouse.move(x, y);
    else if (e.pointer === 'up') { await page.mouse.move(x, y); await page.mouse.up(); }
  }
}

/// The browser's name for a key the game's scripts name.
export function keyName(key) {
  const digit = key.match(/^Alpha(\d)$/);
  if (digit) return 'Digit' + digit[1];
  if (/^[A-Z]$/.test(key)) return 'Key' + key;
  return key;
}

/// Where a script's point is in the page: its x from the left, its y up from the bottom (the
/// game's screen coordinates), as fractions of the canvas.
export function at(e) {
  return { x: e.x * WIDTH, y: (1 - e.y) * HEIGHT };
}

export function script(name) {
  return JSON.parse(fs.readFileSync(path.join(repo, 'content/replays', name), 'utf8')).events;
}

/// Whether a screenshot shows a drawn frame: decoded in a blank tab, it must hold many colours
/// and not be one colour over most of it.
export async function drawnFrame(browser, png) {
  const tab = await browser.newPage();
  try {
    return await tab.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const counts = new Map();
      for (let i = 0; i < px.length; i += 4 * 7) {
        const k = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
        counts.set(k, (counts.get(k) || 0) + 1);
      }
      const total = px.length / (4 * 7);
      const top = Math.max(...counts.values());
      return { colours: counts.size, topShare: top / total };
    }, Buffer.from(png).toString('base64'));
  } finally {
    await tab.close();
  }
}
