// The browser build played as a player plays it: Debian's Chromium, real mouse events, the page
// served over 127.0.0.1. Needs scripts/web to have built build-web/ (scripts/test does).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as web from './browser.mjs';

let server, chrome;
before(async () => {
  server = await web.serve();
  chrome = await web.launch();
});
after(async () => {
  if (chrome) await chrome.close();
  if (server) server.stop();
});

const onMenu = (s) => s.scene.name === 'MainMenu' && !s.fader.covered && s.scene.frame > 150;

test('the page boots to the menu, drawn, titled, with its icon and no errors', async () => {
  const page = await web.open(chrome.browser, server.url);
  const s = await web.until(page, 'the menu', onMenu, 60);
  assert.equal(s.window.viewport[2], web.WIDTH, 'the letterbox fills a 16:9 window');
  assert.equal(await page.title(), 'Vellaby');
  const icon = await page.$eval('link[rel=icon]', (l) => l.href);
  const reply = await page.evaluate((u) => fetch(u).then((r) => r.status), icon);
  assert.equal(reply, 200, 'the favicon is served');
  const hidden = await page.$eval('#loading', (e) => getComputedStyle(e).display);
  assert.equal(hidden, 'none', 'the loading bar goes once the game runs');
  const shot = await web.drawnFrame(chrome.browser, await page.screenshot({ type: 'png' }));
  assert.ok(shot.colours > 40 && shot.topShare < 0.6, `a drawn menu, not a blank canvas: ${JSON.stringify(shot)}`);
  assert.deepEqual(page.log.filter((l) => /pageerror|Aborted|exception/i.test(l)), []);
  await page.close();
});

test('level 1 is won with the mouse, and a reload keeps its stars', async () => {
  const page = await web.open(chrome.browser, server.url, '--scene 3');
  await web.until(page, 'level 1 ready', (s) => s.scene.name === 'Level_0_0' && s.scene.frame >= 150, 60);
  await web.playPointer(page, web.script('level_0_0_win.json'));
  const won = await web.until(page, 'the win', (s) => s.level && s.level.state === 'Success', 30);
  assert.equal(won.level.stars, 3);
  const shot = await web.drawnFrame(chrome.browser, await page.screenshot({ type: 'png' }));
  assert.ok(shot.colours > 40, `a drawn win dialog: ${JSON.stringify(shot)}`);
  // The save reached the browser's storage before the reload.
  await page.waitForFunction(() => Module.vellabySyncs > 0, { timeout: 10000 });
  // Opened again (without the option that went straight into the level), as a returning player.
  await page.goto(server.url, { waitUntil: 'load' });
  const back = await web.until(page, 'the menu after a reload', onMenu, 60);
  const level = back.save.levelData.find((l) => l.id === '0_0');
  assert.equal(level.stars, 3, 'the stars survive the reload');
  assert.equal(back.save.levelData.find((l) => l.id === '1_0').unlocked, 1);
  await page.close();
});

test('the settings switch the language, and the skin shop opens', async () => {
  const page = await web.open(chrome.browser, server.url);
  await web.until(page, 'the menu', onMenu, 60);
  const steps = web.script('settings_language.json');
  await web.playPointer(page, steps, { toFrame: 202 });
  await web.until(page, 'the settings', (s) => s.dialogs.current === 'Settings', 15);
  await web.playPointer(page, steps, { fromFrame: 260 });
  const s = await web.until(page, 'French', (st) => st.locale.current === 'French' && st.dialogs.current === null, 20);
  assert.equal(s.save.language, 14);
  // The shop, from the menu's corner button (its place in the economy tour).
  const tour = web.script('economy_tour.json');
  await web.playPointer(page, tour, { fromFrame: 430, toFrame: 432 });
  const shop = await web.until(page, 'the skin shop', (st) => st.dialogs.current === 'SkinShop' && st.shop, 15);
  assert.equal(shop.shop.owned, true);
  // Sound: the browser's audio was resumed by the first click.
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.equal(audio, 'running');
  await page.close();
});

test('a touch screen plays too: a tap opens the skin shop', async () => {
  const page = await web.open(chrome.browser, server.url);
  await web.until(page, 'the menu', onMenu, 60);
  const tap = web.script('economy_tour.json').find((e) => e.frame === 430);
  const { x, y } = web.at(tap);
  await page.touchscreen.tap(x, y);
  await web.until(page, 'the skin shop', (st) => st.dialogs.current === 'SkinShop', 15);
  await page.close();
});
