// The workshop and the hint in the page, where the checker, the proof's search and the hint's
// search share the page's one thread with the frames: played with the real mouse and keyboard
// from the committed scripts. The searches still run in one piece between two frames there, so
// the page stops drawing while one runs: the cases that time the frames around a search are
// marked to do until the searches are cut into pieces (or moved to a worker of the page).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as web from './browser.mjs';

let server, chrome;
// What the cases that play the searches saw of the frames around them.
let proofGapMs = null, proofRunningSeen = [], hintGapMs = null;
before(async () => {
  server = await web.serve();
  chrome = await web.launch();
});
after(async () => {
  if (chrome) await chrome.close();
  if (server) server.stop();
});

/// Starts timing the gaps between the frames the page draws (by its own clock).
function timeFrames(page) {
  return page.evaluate(() => {
    window.__gaps = { last: performance.now(), worst: 0 };
    const tick = () => {
      const now = performance.now();
      window.__gaps.worst = Math.max(window.__gaps.worst, now - window.__gaps.last);
      window.__gaps.last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

/// Samples the page until `test(state)` holds: what the state said on the way, and the longest
/// gap between two frames since timeFrames.
async function watch(page, what, test, seconds) {
  const seen = [];
  const s = await web.until(page, what, (st) => { seen.push(st); return test(st); }, seconds);
  const worstGapMs = await page.evaluate(() => window.__gaps.worst);
  return { s, seen, worstGapMs };
}

test('the workshop builds a level with the mouse, checks it, and Prove shows a result', async () => {
  const page = await web.open(chrome.browser, server.url);
  const steps = web.script('editor_build_level.json');
  await web.until(page, 'the menu', (s) => s.scene.name === 'MainMenu' && s.scene.frame >= 150, 60);
  // From the menu into the workshop, a new level, two ropes placed from the palette, one moved.
  await web.playEvents(page, steps, { toFrame: 540 });
  const built = await web.until(page, 'two ropes', (s) => s.editor && s.editor.level.ropes && s.editor.level.ropes.length === 2, 20);
  assert.equal(built.editor.open, true);
  // The checker has run on the last edit.
  await web.until(page, 'the check', (s) => s.editor.checked, 20);
  await web.playEvents(page, steps, { fromFrame: 560, toFrame: 580 });  // undo the move, save
  await web.until(page, 'the undo', (s) => s.editor.redoDepth === 1, 10);
  await timeFrames(page);
  await web.playEvents(page, steps, { fromFrame: 600, toFrame: 600 });  // prove
  const { s, seen, worstGapMs } = await watch(page, 'the proof', (st) => st.editor.proof.state !== 'running' &&
                                                   st.editor.proof.state !== 'none', 120);
  assert.equal(s.editor.proof.state, 'proven', s.editor.message);
  assert.equal(s.editor.proof.stars, 3);
  proofGapMs = worstGapMs;
  proofRunningSeen = seen.filter((st) => st.editor.proof.state === 'running');
  await page.close();
});

test('the page goes on drawing, its progress showing, while the proof searches', { todo: 'the search runs in one piece' }, (t) => {
  assert.ok(proofGapMs !== null, 'the proof ran');
  t.diagnostic(`worst gap between frames around the proof: ${proofGapMs.toFixed(0)} ms`);
  assert.ok(proofRunningSeen.some((st) => st.editor.proof.progress > 0 && st.editor.proof.progress < 1), 'its progress moves');
  assert.ok(proofGapMs < 250, `worst gap between frames ${proofGapMs.toFixed(0)} ms`);
});

test('a hint bought in a level shows its ghost', async () => {
  const page = await web.open(chrome.browser, server.url);
  // A player with coins: the menu's first visit grants the starting ones.
  await web.until(page, 'the menu', (s) => s.scene.name === 'MainMenu' && s.scene.frame >= 60, 60);
  await page.waitForFunction(() => Module.vellabySyncs > 0, { timeout: 10000 });
  await page.goto(server.url + '?args=' + encodeURIComponent('--scene 5'), { waitUntil: 'load' });
  const ready = await web.until(page, 'level 0_2', (s) => s.scene.buildIndex === 5 && s.scene.frame >= 150, 60);
  assert.ok(ready.save.token >= ready.hint.cost, `coins for the hint: ${ready.save.token}`);
  const steps = web.script('level_0_2_hint.json');
  await web.playEvents(page, steps, { toFrame: 300 });  // the first shot cuts one rope
  await web.until(page, 'the shot', (s) => s.level.curVics > 0 || s.hint.state === 'idle', 20);
  await web.frames(page, 40);
  await timeFrames(page);
  await web.playEvents(page, steps, { fromFrame: 310, toFrame: 310 });  // H buys the hint
  const { s, worstGapMs } = await watch(page, 'the ghost', (st) => st.hint.state === 'shown' || st.hint.state === 'none-found', 60);
  assert.equal(s.hint.state, 'shown');
  assert.equal(s.hint.ghost, true);
  assert.ok(s.hint.path > 10, 'the ghost has its flight path');
  assert.equal(s.save.token, ready.save.token - ready.hint.cost);
  hintGapMs = worstGapMs;
  const shot = await web.drawnFrame(chrome.browser, await page.screenshot({ type: 'png' }));
  assert.ok(shot.colours > 40, 'a drawn level with its ghost');
  await page.close();
});

test('the page goes on drawing while the hint searches', { todo: 'the search runs in one piece' }, (t) => {
  assert.ok(hintGapMs !== null, 'the hint was bought');
  t.diagnostic(`worst gap between frames around the hint's search: ${hintGapMs.toFixed(0)} ms`);
  assert.ok(hintGapMs < 250, `worst gap between frames ${hintGapMs.toFixed(0)} ms`);
});
