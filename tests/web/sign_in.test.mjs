// Sign-in in the page: the tab goes to the provider and comes back to the page with a code.
// A small authorisation and token server on 127.0.0.1 stands in for the provider; it sends the
// player back with the code and the state it was given (or a forged state, or a refusal), and
// its token endpoint checks the PKCE verifier against the challenge it saw.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import http from 'node:http';
import * as web from './browser.mjs';

const b64url = (buf) => Buffer.from(buf).toString('base64url');

/// The provider: GET /authorize redirects back, POST /token answers. `mode` is 'ok', 'forged'
/// (another state comes back) or 'refused' (the player said no).
function provider() {
  const p = { mode: 'ok', authorizations: [], exchanges: [] };
  const issued = new Map();  // code -> the authorisation's query
  p.server = http.createServer((req, res) => {
    const u = new URL(req.url, 'http://127.0.0.1');
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*' };
    if (req.method === 'OPTIONS') { res.writeHead(204, cors).end(); return; }
    if (u.pathname === '/authorize') {
      const q = Object.fromEntries(u.searchParams);
      p.authorizations.push(q);
      const back = new URL(q.redirect_uri);
      if (p.mode === 'refused') {
        back.searchParams.set('error', 'access_denied');
        back.searchParams.set('state', q.state);
      } else {
        const code = b64url(crypto.randomBytes(12));
        issued.set(code, q);
        back.searchParams.set('code', code);
        back.searchParams.set('state', p.mode === 'forged' ? b64url(crypto.randomBytes(16)) : q.state);
      }
      res.writeHead(302, { Location: back.toString() }).end();
      return;
    }
    if (u.pathname === '/token' && req.method === 'POST') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        const f = Object.fromEntries(new URLSearchParams(body));
        p.exchanges.push(f);
        const idToken = [b64url('{"alg":"none"}'), b64url(JSON.stringify({ sub: 'player-7', name: 'Robin' })), 'x'].join('.');
        if (f.grant_type === 'refresh_token' && f.refresh_token === 'rt-kept') {
          res.writeHead(200, { ...cors, 'Content-Type': 'application/json' })
            .end(JSON.stringify({ id_token: idToken, access_token: 'at-2', expires_in: 3600 }));
          return;
        }
        const q = issued.get(f.code);
        const challenge = f.code_verifier && b64url(crypto.createHash('sha256').update(f.code_verifier).digest());
        if (!q || f.grant_type !== 'authorization_code' || challenge !== q.code_challenge ||
            f.redirect_uri !== q.redirect_uri || f.client_id !== q.client_id) {
          res.writeHead(400, { ...cors, 'Content-Type': 'application/json' }).end('{"error":"invalid_grant"}');
          return;
        }
        issued.delete(f.code);
        res.writeHead(200, { ...cors, 'Content-Type': 'application/json' })
          .end(JSON.stringify({ id_token: idToken, access_token: 'at-1', refresh_token: 'rt-kept', expires_in: 3600 }));
      });
      return;
    }
    res.writeHead(404).end();
  });
  return new Promise((resolve) => p.server.listen(0, '127.0.0.1', () => {
    p.url = `http://127.0.0.1:${p.server.address().port}`;
    resolve(p);
  }));
}

let server, fake;
before(async () => {
  server = await web.serve();
  fake = await provider();
});
after(() => {
  if (server) server.stop();
  if (fake) fake.server.close();
});

function onlineJson() {
  return JSON.stringify({
    browserSignIn: { clientId: 'vellaby-test', authorizationUrl: `${fake.url}/authorize`, tokenUrl: `${fake.url}/token` },
  });
}

const onMenu = (s) => s.scene.name === 'MainMenu' && !s.fader.covered && s.scene.frame > 60;

/// A fresh browser (nothing kept from another case) on the menu, the settings' backup button
/// pressed with the mouse; resolves once the tab is back from the provider and on the menu.
async function signInFromSettings(mode) {
  fake.mode = mode;
  fake.authorizations.length = 0;
  fake.exchanges.length = 0;
  const chrome = await web.launch();
  const page = await web.open(chrome.browser, server.url, '', { files: { 'config/online.json': onlineJson() } });
  await web.until(page, 'the menu', onMenu, 60);
  const steps = web.script('settings_language.json');
  await web.playPointer(page, steps, { toFrame: 202 });  // the menu's settings button
  const open = await web.until(page, 'the settings', (s) => s.dialogs.current === 'Settings', 15);
  assert.equal(open.online.provider, 'browser');
  assert.equal(open.online.signedIn, false);
  await web.frames(page, 40);  // the dialog's scale-in
  // The backup button, under the dialog's other rows.
  const back = page.waitForNavigation({ waitUntil: 'load', timeout: 20000 });
  await web.playPointer(page, [{ frame: 0, pointer: 'down', x: 0.5, y: 0.162 }, { frame: 2, pointer: 'up', x: 0.5, y: 0.162 }]);
  await back;
  await web.until(page, 'the menu after the provider', onMenu, 60);
  await web.frames(page, 30);  // the start-up sign-in and its exchange
  return { chrome, page, s: await web.state(page) };
}

test('the page signs in through the provider and back, and keeps the sign-in', async () => {
  const { chrome, page } = await signInFromSettings('ok');
  try {
    assert.equal(fake.authorizations.length, 1);
    const a = fake.authorizations[0];
    assert.equal(a.redirect_uri, server.url, 'the provider sends the player back to the page itself');
    assert.equal(a.code_challenge_method, 'S256');
    assert.ok(a.state.length >= 16 && a.code_challenge.length === 43);
    const s = await web.until(page, 'signed in', (st) => st.online.signedIn, 20);
    assert.equal(s.online.userIdPresent, true);
    assert.equal(fake.exchanges.length, 1, 'one code, exchanged once');
    assert.equal(await page.evaluate(() => location.search), '', 'the code and state leave the address bar');
    assert.equal(await page.evaluate(() => sessionStorage.getItem('vellaby-sign-in')), null);
    assert.equal(await page.evaluate(() => localStorage.getItem('vellaby-secret:google')), 'rt-kept');
    // A reload neither replays the code nor needs the provider: the kept token does it.
    await page.reload({ waitUntil: 'load' });
    await web.until(page, 'the menu after a reload', onMenu, 60);
    await web.until(page, 'signed in again', (st) => st.online.signedIn, 20);
    assert.equal(fake.authorizations.length, 1);
    assert.deepEqual(fake.exchanges.slice(1).map((f) => f.grant_type), ['refresh_token']);
  } finally {
    await chrome.close();
  }
});

test('a forged or refused return signs nobody in', async () => {
  for (const mode of ['forged', 'refused']) {
    const { chrome, page, s } = await signInFromSettings(mode);
    try {
      assert.equal(fake.authorizations.length, 1, mode);
      assert.equal(s.online.signedIn, false, mode);
      assert.equal(fake.exchanges.length, 0, `${mode}: no code is exchanged`);
      assert.equal(await page.evaluate(() => location.search), '', mode);
      assert.equal(await page.evaluate(() => localStorage.getItem('vellaby-secret:google')), null, mode);
      const line = mode === 'forged' ? /state that came back is not the one sent/ : /not signed in \(access_denied\)/;
      assert.ok(page.log.some((l) => line.test(l)), `${mode}: ${page.log.filter((l) => /sign-in/.test(l)).join(' | ')}`);
    } finally {
      await chrome.close();
    }
  }
});
