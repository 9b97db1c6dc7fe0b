// Judges the shipped database rules with targaryen, which evaluates the real rules language:
// each case says who asks, what, where, and whether it must be allowed. Prints one line per
// case ("ok ..." or "FAIL ...") and exits non-zero when any case goes the wrong way.
'use strict';
const fs = require('fs');
const targaryen = require('targaryen');

const rules = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const record = {
  musicVol: 0.8, soundVol: 1, language: 1, gameLevel: 3, token: 40, curThemId: 0, curSkinId: 1,
  userRated: 0, highScore: 0,
  timeActions: [{ key: 'daily_gift_time', value: '638400000000000000' }],
  themeData: [{ id: '0', unlocked: 1 }],
  levelData: [{ stars: 3, id: '0_0', unlocked: 1 }, { stars: 0, id: '1_0', unlocked: 0 }],
  skinData: [{ id: '0', unlocked: 1 }, { id: '1', unlocked: 1 }],
  sync: { coins: { 'install-a': { earned: 60, spent: 20 } }, settingsAt: 1700000000000, settingsBy: 'install-a' },
};
const entry = { stars: 3, time: 12.5, arrows: 2, name: 'Archer' };
const shared = {
  description: JSON.stringify({ theme: 0, level: 9, ropes: [{ id: 'girl', character: 'girl', anchor: [3, 3], length: 5 }] }),
  proof: JSON.stringify({ stars: 3, shots: 1, script: [{ frame: 170, pointer: 'down', x: 0.5, y: 0.5 }] }),
  author: 'u1', name: 'Archer', time: 1700000000000,
};
const u1 = { uid: 'u1', provider: 'google' };
const u2 = { uid: 'u2', provider: 'google' };
const edit = (f) => { const r = JSON.parse(JSON.stringify(record)); f(r); return r; };

const cases = [
  ['the owner reads its record', u1, 'read', '/users/u1', undefined, true],
  ['the owner writes a sound record', u1, 'write', '/users/u1', record, true],
  ['the owner removes its record', u1, 'write', '/users/u1', null, true],
  ['another player reads it', u2, 'read', '/users/u1', undefined, false],
  ['another player writes it', u2, 'write', '/users/u1', record, false],
  ['nobody signed in reads it', null, 'read', '/users/u1', undefined, false],
  ['nobody signed in writes it', null, 'write', '/users/u1', record, false],
  ['the owner lists every player', u1, 'read', '/users', undefined, false],
  ['the owner reads the root', u1, 'read', '/', undefined, false],
  ['the owner writes a top-level key', u1, 'write', '/game_datag123', record, false],
  ['an empty object, which the database takes for a removal', u1, 'write', '/users/u1', {}, true],
  ['a record lacking its numbers', u1, 'write', '/users/u1', { levelData: record.levelData }, false],
  ['a record of only a balance', u1, 'write', '/users/u1', { token: 5 }, false],
  ['negative stars', u1, 'write', '/users/u1', edit((r) => { r.levelData[0].stars = -5; }), false],
  ['four stars', u1, 'write', '/users/u1', edit((r) => { r.levelData[0].stars = 4; }), false],
  ['the largest balance', u1, 'write', '/users/u1', edit((r) => { r.token = 2147483647; }), false],
  ['a theme past the most a catalogue may hold', u1, 'write', '/users/u1', edit((r) => { r.curThemId = 100; }), false],
  ['a negative volume', u1, 'write', '/users/u1', edit((r) => { r.musicVol = -5; }), false],
  ['an unknown member', u1, 'write', '/users/u1', edit((r) => { r.foo = 1; }), false],
  ['a string for a number', u1, 'write', '/users/u1', edit((r) => { r.token = '40'; }), false],
  ['an unknown member of a level', u1, 'write', '/users/u1', edit((r) => { r.levelData[0].x = 1; }), false],
  ['a negative coin count', u1, 'write', '/users/u1', edit((r) => { r.sync.coins['install-a'].spent = -1; }), false],
  ['ten thousand and one levels', u1, 'write', '/users/u1',
    edit((r) => { for (let i = 0; i < 10001; i++) r.levelData[i] = { id: 'l' + i, stars: 1, unlocked: 1 }; }), false],
  ['the owner writes its board entry', u1, 'write', '/leaderboards/0_1/u1', entry, true],
  ['a signed-in player reads a board', u2, 'read', '/leaderboards/0_1', undefined, true],
  ['nobody signed in reads a board', null, 'read', '/leaderboards/0_1', undefined, false],
  ['another player writes my board entry', u2, 'write', '/leaderboards/0_1/u1', entry, false],
  ['four stars on a board', u1, 'write', '/leaderboards/0_1/u1', { ...entry, stars: 4 }, false],
  ['a negative time on a board', u1, 'write', '/leaderboards/0_1/u1', { ...entry, time: -1 }, false],
  ['a long name on a board', u1, 'write', '/leaderboards/0_1/u1', { ...entry, name: 'x'.repeat(33) }, false],
  ['an unknown member of a board entry', u1, 'write', '/leaderboards/0_1/u1', { ...entry, rank: 1 }, false],
  ['a board that names no level', u1, 'write', '/leaderboards/menu/u1', entry, false],
  ['a whole board at once', u1, 'write', '/leaderboards/0_1', { u1: entry }, false],
  ['the author shares a level', u1, 'write', '/shared_levels/lvl1', shared, true],
  ['a signed-in player lists the shared levels', u2, 'read', '/shared_levels', undefined, true],
  ['nobody signed in lists them', null, 'read', '/shared_levels', undefined, false],
  ['nobody signed in shares one', null, 'write', '/shared_levels/lvl1', shared, false],
  ['a level shared under another player', u2, 'write', '/shared_levels/lvl1', shared, false],
  ['another player overwrites a shared level', u2, 'write', '/shared_levels/mine', { ...shared, author: 'u2' }, false],
  ['another player removes it', u2, 'write', '/shared_levels/mine', null, false],
  ['the author replaces its own', u1, 'write', '/shared_levels/mine', { ...shared, time: 1700000001000 }, true],
  ['the author removes its own', u1, 'write', '/shared_levels/mine', null, true],
  ['the author hands it to another', u1, 'write', '/shared_levels/mine', { ...shared, author: 'u2' }, false],
  ['a description past the size cap', u1, 'write', '/shared_levels/lvl1', { ...shared, description: 'x'.repeat(20001) }, false],
  ['a proof past the size cap', u1, 'write', '/shared_levels/lvl1', { ...shared, proof: 'x'.repeat(20001) }, false],
  ['a shared level without its proof', u1, 'write', '/shared_levels/lvl1', { ...shared, proof: undefined }, false],
  ['an unknown member of a shared level', u1, 'write', '/shared_levels/lvl1', { ...shared, plays: 5 }, false],
  ['a long author name', u1, 'write', '/shared_levels/lvl1', { ...shared, name: 'x'.repeat(33) }, false],
  ['an id past its length', u1, 'write', '/shared_levels/' + 'x'.repeat(41), shared, false],
  ['every shared level at once', u1, 'write', '/shared_levels', { lvl1: shared }, false],
];

let failed = 0;
for (const [what, auth, kind, path, value, allowed] of cases) {
  const db = targaryen.database(rules, { users: { u1: record, u2: record }, shared_levels: { mine: shared } }).as(auth);
  const result = kind === 'read' ? db.read(path) : db.write(path, value);
  const ok = result.allowed === allowed;
  if (!ok) failed++;
  process.stdout.write(`${ok ? 'ok' : 'FAIL'} ${what}: ${result.allowed ? 'allowed' : 'denied'}\n`);
  if (!ok) process.stdout.write(result.info + '\n');
}
process.exit(failed ? 1 : 0);
