// firebase-server's data behind a REST interface that keeps the database's versioned contract,
// which firebase-server's own REST path lacks (it ignores ETags, if-match and rules): a GET with
// "X-Firebase-ETag: true" answers with the value's ETag, a PUT with "if-match" writes only when
// the value is still that version and otherwise answers 412 with the value and ETag there now.
// With a rules file (argv[2]) every request is judged by targaryen as the user the "auth" token
// names (its payload's "user_id" or "sub"), and a refusal is 401 {"error": "Permission denied"}.
// Test hooks: "POST /.fail.json?status=503&count=N" fails the next N data requests.
// Prints "port N" once it listens; stops when its standard input closes.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const url = require('url');
const FirebaseServer = require('firebase-server');
const targaryen = require('targaryen');

const rulesFile = process.argv[2];
const rules = rulesFile ? JSON.parse(fs.readFileSync(rulesFile, 'utf8')) : null;
const store = new FirebaseServer({ port: 0, address: '127.0.0.1' }, 'vellaby-test', {});
const root = store.app.database().ref();
let failing = { status: 0, count: 0 };
let holdMs = 0;

function etagOf(value) {
  if (value === null || value === undefined) return 'null_etag';
  return crypto.createHash('sha1').update(JSON.stringify(value)).digest('base64');
}

function authOf(token) {
  if (!token) return null;
  const parts = token.split('.');
  if (parts.length < 2) return null;
  try {
    const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    const uid = claims.user_id || claims.sub;
    return uid ? { uid, provider: 'custom', token: claims } : null;
  } catch (e) {
    return null;
  }
}

function send(res, status, value, etag) {
  const headers = { 'Content-Type': 'application/json' };
  if (etag) headers.ETag = etag;
  res.writeHead(status, headers);
  res.end(JSON.stringify(value === undefined ? null : value));
}

async function allowed(kind, path, auth, value) {
  if (!rules) return true;
  const db = targaryen.database(rules, await store.getValue());
  const as = db.as(auth);
  const result = kind === 'read' ? as.read(path) : as.write(path, value);
  return result.allowed;
}

const server = http.createServer((req, res) => {
  const parts = url.parse(req.url, true);
  let body = '';
  req.on('data', (d) => { body += d; });
  req.on('end', async () => {
    try {
      if (req.method === 'POST' && parts.pathname === '/.fail.json') {
        failing = { status: Number(parts.query.status || 503), count: Number(parts.query.count || 1) };
        return send(res, 200, null);
      }
      if (req.method === 'POST' && parts.pathname === '/.hold.json') {
        holdMs = Number(parts.query.ms || 0);
        return send(res, 200, null);
      }
      if (req.method === 'PUT' && holdMs > 0) {
        // The next write waits before it is judged, so another writer can come in between.
        const ms = holdMs;
        holdMs = 0;
        process.stdout.write('held\n');
        await new Promise((resolve) => setTimeout(resolve, ms));
      }
      if (!parts.pathname.endsWith('.json')) return send(res, 404, { error: 'not found' });
      if (failing.count > 0) {
        failing.count--;
        return send(res, failing.status, { error: 'Service Unavailable' });
      }
      const path = parts.pathname.replace(/\.json$/, '').replace(/^\/+/, '');
      const ref = path ? root.child(path) : root;
      const auth = authOf(parts.query.auth);
      const current = (await ref.once('value')).val();
      const wantTag = String(req.headers['x-firebase-etag'] || '') === 'true';
      if (req.method === 'GET') {
        if (!(await allowed('read', '/' + path, auth))) return send(res, 401, { error: 'Permission denied' });
        return send(res, 200, current, wantTag ? etagOf(current) : null);
      }
      if (req.method === 'PUT') {
        let value;
        try {
          value = JSON.parse(body);
        } catch (e) {
          return send(res, 400, { error: 'Invalid data; couldn\'t parse JSON object.' });
        }
        const ifMatch = req.headers['if-match'];
        if (ifMatch !== undefined && ifMatch !== etagOf(current)) return send(res, 412, current, etagOf(current));
        if (!(await allowed('write', '/' + path, auth, value))) return send(res, 401, { error: 'Permission denied' });
        ref.set(value);  // offline, so its promise never settles; the local value is at once the new one
        const now = (await ref.once('value')).val();
        if (parts.query.print === 'silent') {
          res.writeHead(204);
          return res.end();
        }
        return send(res, 200, now, etagOf(now));
      }
      return send(res, 405, { error: 'method not allowed' });
    } catch (e) {
      return send(res, 500, { error: String(e) });
    }
  });
});
server.listen(0, '127.0.0.1', () => process.stdout.write(`port ${server.address().port}\n`));
process.stdin.on('data', () => {});
process.stdin.on('end', () => server.close(() => store.close(() => process.exit(0))));
process.stdin.resume();
