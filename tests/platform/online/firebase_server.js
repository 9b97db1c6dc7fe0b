// Starts firebase-server's REST interface on a free loopback port, prints "port N" once it
// listens, and stops when its standard input closes (so it never outlives the test that ran it).
'use strict';
const FirebaseServer = require('firebase-server');

const server = new FirebaseServer({ port: 0, address: '127.0.0.1', rest: true }, 'vellaby-test', {});
server.https.on('listening', () => {
  process.stdout.write(`port ${server.https.address().port}\n`);
});
process.stdin.on('data', () => {});
process.stdin.on('end', () => server.close(() => process.exit(0)));
process.stdin.resume();
