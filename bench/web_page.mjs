// The browser build against the desktop build, side by side in one run on this machine:
//   web_frame_ms / native_frame_ms  the F3 overlay's frame work (ms a frame, the present left out)
//                                   on the busiest level, after it has settled; and their ratio
//   web_ms_to_menu_first/_return    from navigation to the first drawn frame of the menu, on a
//                                   first visit and on a return visit (web_ms_to_menu: the first's),
//                                   with the times the code was ready and the boot's first frame
//   web_download_mb_gz              index.wasm + index.data + index.js as a host sends them, gzipped
// Prints name=value lines, as the other benchmarks do. Needs scripts/web (build-web/) and a
// desktop build (VELLABY_NATIVE, else build-release/vellaby, else build/vellaby).
// Usage: node bench/web_page.mjs
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import * as web from '../tests/web/browser.mjs';

const kLevelScene = 5;  // the busiest shipped level (the most objects and sprites)
const kSettleSeconds = 3;
const kMeasureSeconds = 4;

function native() {
  const candidates = [process.env.VELLABY_NATIVE, 'build-release/vellaby', 'build/vellaby', 'build-cc/vellaby'];
  for (const c of candidates) if (c && fs.existsSync(path.resolve(web.repo, c))) return path.resolve(web.repo, c);
  throw new Error('no desktop build: set VELLABY_NATIVE or run scripts/build');
}

// The desktop game in a window (a virtual display when there is none), F3 pressed once the
// level is in, its overlay's figure read from the state dump at the end.
function nativeFrameMs() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vellaby-bench-'));
  const f3 = 60 * kSettleSeconds;
  fs.writeFileSync(path.join(dir, 'f3.json'), JSON.stringify({ events: [{ frame: f3, key: 'F3' }] }));
  const args = ['--content', path.join(web.repo, 'content'), '--data-dir', path.join(dir, 'data'),
                '--scene', String(kLevelScene), '--input', path.join(dir, 'f3.json'),
                '--frames', String(f3 + 60 * kMeasureSeconds), '--dump-state', path.join(dir, 'dump.json')];
  const cmd = process.env.DISPLAY ? [native(), ...args]
                                  : ['xvfb-run', '-a', '-s', '-screen 0 1920x1080x24', native(), ...args];
  execFileSync(cmd[0], cmd.slice(1), { stdio: 'ignore', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const dump = JSON.parse(fs.readFileSync(path.join(dir, 'dump.json'), 'utf8'));
  fs.rmSync(dir, { recursive: true, force: true });
  return dump.overlay.frameMs;
}

async function webFigures() {
  const server = await web.serve();
  const chrome = await web.launch();
  try {
    // The menu's first frame, timed from the navigation's start by the page's own clock: on a
    // first visit (nothing in the browser's caches or storage) and on a return visit (the
    // compiled code and the picture cache kept), with where the time went.
    const visits = {};
    for (const visit of ['first', 'return']) {
      const page = await chrome.browser.newPage();
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      const msToMenu = await page.evaluate(() => new Promise((resolve) => {
        const look = () => {
          if (typeof Module !== 'undefined' && Module.vellabyStateDump && Module._vellaby_state_json) {
            const p = Module._vellaby_state_json(Module.vellabyStateDump);
            const s = JSON.parse(Module.UTF8ToString(p));
            Module._free(p);
            if (s.scene.name === 'MainMenu') return resolve(performance.now());
          }
          requestAnimationFrame(look);
        };
        look();
      }));
      const marks = Object.fromEntries(await page.evaluate(
          () => performance.getEntriesByType('mark').map((m) => [m.name.replace('vellaby:', ''), m.startTime])));
      visits[visit] = { msToMenu, runtime: marks.runtime, firstFrame: marks['first-frame'] };
      // Lets the picture cache reach the browser's storage before the return visit.
      await new Promise((r) => setTimeout(r, 3000));
      await page.close();
    }
    const level = await web.open(chrome.browser, server.url, `--scene ${kLevelScene}`);
    await web.until(level, 'the level', (s) => s.scene.buildIndex === kLevelScene, 60);
    await new Promise((r) => setTimeout(r, kSettleSeconds * 1000));
    await level.keyboard.press('F3');
    await new Promise((r) => setTimeout(r, kMeasureSeconds * 1000));
    const s = await web.state(level);
    await level.close();
    return { visits, frameMs: s.overlay.frameMs, fps: s.overlay.fps };
  } finally {
    await chrome.close();
    server.stop();
  }
}

function downloadMbGz() {
  let bytes = 0;
  for (const f of ['index.wasm', 'index.data', 'index.js', 'index.html'])
    bytes += zlib.gzipSync(fs.readFileSync(path.join(web.buildDir, f)), { level: 6 }).length;
  return bytes / (1024 * 1024);
}

const w = await webFigures();
const nativeMs = nativeFrameMs();
console.log(`web_frame_ms=${w.frameMs.toFixed(3)}`);
console.log(`web_fps=${w.fps.toFixed(1)}`);
console.log(`native_frame_ms=${nativeMs.toFixed(3)}`);
console.log(`web_vs_native_frame=${(w.frameMs / nativeMs).toFixed(2)}`);
for (const [visit, v] of Object.entries(w.visits)) {
  // runtime: the code compiled and the content unpacked; first_frame: the boot's first frame.
  console.log(`web_ms_to_menu_${visit}=${v.msToMenu.toFixed(0)}`);
  console.log(`web_ms_to_runtime_${visit}=${v.runtime.toFixed(0)}`);
  console.log(`web_ms_to_first_frame_${visit}=${v.firstFrame.toFixed(0)}`);
}
// The first visit's, under the name earlier runs printed.
console.log(`web_ms_to_menu=${w.visits.first.msToMenu.toFixed(0)}`);
console.log(`web_download_mb_gz=${downloadMbGz().toFixed(2)}`);
