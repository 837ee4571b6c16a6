// Test support: a small WASI reactor, written byte by byte, that answers
// every request with the bytes it was made with, as the page's code for
// making runs does: it writes to standard output first (and refuses unless
// it was told all was written), refuses unless _initialize ran, and keeps
// the last request where a test can read it (requestAt in its memory).
'use strict';
const fs = require('node:fs');
const zlib = require('node:zlib');

const REQUEST_AT = 1024;
const ANSWER_AT = 16384;
const IOVEC_AT = 0;
const WRITTEN_AT = 8;
const HELLO_AT = 16;

function unsigned(n) {
  const out = [];
  do {
    let b = n & 0x7f;
    n = Math.floor(n / 128);
    if (n !== 0) b |= 0x80;
    out.push(b);
  } while (n !== 0);
  return out;
}
function signed(n) {
  const out = [];
  for (;;) {
    const b = n & 0x7f;
    n >>= 7;
    if ((n === 0 && (b & 0x40) === 0) || (n === -1 && (b & 0x40) !== 0)) return [...out, b];
    out.push(b | 0x80);
  }
}
const vector = (items) => [...unsigned(items.length), ...items.flat()];
const name = (text) => vector([...Buffer.from(text)].map((b) => [b]));
const section = (id, bytes) => [id, ...unsigned(bytes.length), ...bytes];
const i32 = 0x7f;
const constant = (n) => [0x41, ...signed(n)];

// The module's bytes; `answer` its result, `refused` whether it refuses.
function fakeRemake(answer, refused = false) {
  const types = [
    [0x60, ...vector([[i32], [i32], [i32], [i32]]), ...vector([[i32]])],  // fd_write
    [0x60, ...vector([[i32], [i32]]), ...vector([[i32]])],  // args_get
    [0x60, ...vector([[i32]]), ...vector([[i32]])],  // (size) -> ptr
    [0x60, 0, ...vector([[i32]])],  // () -> i32
    [0x60, 0, 0],  // _initialize
  ];
  const imports = [
    [...name('wasi_snapshot_preview1'), ...name('fd_write'), 0, 0],
    [...name('wasi_snapshot_preview1'), ...name('args_get'), 0, 1],
  ];
  const exported = ['remake_request', 'remake_run', 'remake_result', 'remake_result_size', '_initialize'];
  const run = [
    // fd_write(1, iovec, 1, written): "hello"
    ...constant(1), ...constant(IOVEC_AT), ...constant(1), ...constant(WRITTEN_AT), 0x10, 0, 0x1a,
    ...constant(refused ? 1 : 0),
    0x23, 0, 0x45, 0x72,  // | !initialized
    ...constant(WRITTEN_AT), 0x28, 2, 0, ...constant(5), 0x47, 0x72,  // | (written != 5)
  ];
  const bodies = [
    constant(REQUEST_AT),
    run,
    constant(ANSWER_AT),
    constant(answer.length),
    [...constant(1), 0x24, 0],
  ].map((code) => vector([0, ...code, 0x0b].map((b) => [b])));
  const pages = Math.ceil((ANSWER_AT + answer.length + 1) / 65536);
  const iovec = [HELLO_AT, 0, 0, 0, 5, 0, 0, 0];
  const data = [
    [0, ...constant(IOVEC_AT), 0x0b, ...vector(iovec.map((b) => [b]))],
    [0, ...constant(HELLO_AT), 0x0b, ...name('hello')],
    [0, ...constant(ANSWER_AT), 0x0b, ...unsigned(answer.length), ...answer],
  ];
  return Uint8Array.from([
    0, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, vector(types)),
    ...section(2, vector(imports)),
    ...section(3, vector(exported.map((_, k) => [k === 0 ? 2 : k === 4 ? 4 : 3]))),
    ...section(5, vector([[0, ...unsigned(pages)]])),
    ...section(6, vector([[i32, 1, ...constant(0), 0x0b]])),
    ...section(7, vector([
      [...name('memory'), 2, 0],
      ...exported.map((n, k) => [...name(n), 0, ...unsigned(2 + k)]),
    ])),
    ...section(10, vector(bodies)),
    ...section(11, vector(data)),
  ]);
}

// What a page can be made from, as the lab names it, for a page of a lab
// that writes no choices of its own.
const CHOICES = {
  filters: ['none', 'alphanumeric', 'alphabetic', 'lowercase', 'numeric', 'printable',
    'printablex', 'punctuation', 'uppercase'],
  shapes: [
    { name: 'random', help: "the program's random pages, --page N (the default)", seeded: false },
    { name: 'ascending', help: "in order, rising from ' ' to '~'", seeded: false },
    { name: 'descending', help: "in reverse order, falling from '~' to ' '", seeded: false },
    { name: 'nearly-sorted', help: 'ascending with one exchange per 100 cells', seeded: true },
    { name: 'few-distinct', help: 'four characters, # 0 O o, in random order', seeded: true },
    { name: 'organ-pipe', help: 'rising to the middle, then falling', seeded: false },
  ],
  most_page: 1000000, least_count: 2, most_count: 1920,
  page: 1, seed: 1, filter: 'none', shape: 'random', count: 300, text: false,
};

const DATA = /(<script type="application\/json" id="lesson-data">)([\s\S]*?)(<\/script>)/;

// The page `file` rewritten to make its runs again with the fake module,
// which answers `answer` (a page's data, as text); choices given where the
// page has none.
function withFakeRemake(file, answer, refused = false) {
  const html = fs.readFileSync(file, 'utf8');
  const m = html.match(DATA);
  const data = JSON.parse(m[2]);
  const own = data.choices ? m[2] :
    JSON.stringify({ ...data, choices: { ...CHOICES, count: data.count } }).replace(/</g, '\\u003c');
  const module = fakeRemake([...Buffer.from(answer)], refused);
  const code = '<script type="application/octet-stream" id="remake-code" data-bytes="' +
    module.length + '">' + zlib.deflateRawSync(module).toString('base64') + '</script>\n';
  const out = html.replace(/<script type="application\/octet-stream" id="remake-code"[^>]*>[^<]*<\/script>\n/, '')
    .replace(DATA, () => m[1] + own + m[3] + '\n' + code.trimEnd());
  fs.writeFileSync(file, out);
  return file;
}

module.exports = { fakeRemake, withFakeRemake, REQUEST_AT, CHOICES };
