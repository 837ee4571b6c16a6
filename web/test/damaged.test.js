// Damaged lesson pages: thousands of pages made from a real one by cutting,
// flipping and miscounting, each read by the player's one loader. Each must
// be read whole or refused with one sentence, quickly and without taking
// memory a damaged count asks for. Needs the lab (RAVELBOX_LAB).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const p = require('../player.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const skip = lab ? false : 'RAVELBOX_LAB names no lab';

// A small fixed-seed generator, so that a failure can be made again.
function generator(seed) {
  let x = seed >>> 0 || 1;
  return (n) => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x % n;
  };
}

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=';
const ODD_VALUES = [-1, 0, 1, 1e9, 1e15, 2 ** 53, NaN, Infinity, '12', null, [], {}, true];

// One kind of damage each, chosen by `pick`, to a copy of the data.
const damages = [
  ['a log cut short', (d, pick) => {
    const run = d.runs[pick(d.runs.length)];
    run.data = run.data.slice(0, pick(run.data.length));
  }],
  ['a character of a log flipped', (d, pick) => {
    const run = d.runs[pick(d.runs.length)];
    const at = pick(run.data.length);
    run.data = run.data.slice(0, at) + BASE64[pick(BASE64.length)] + run.data.slice(at + 1);
  }],
  ['a run\'s count out of range', (d, pick) => {
    const run = d.runs[pick(d.runs.length)];
    const field = ['operations', 'checkpoints', 'comparisons', 'bytes', 'stack'][pick(5)];
    run[field] = ODD_VALUES[pick(ODD_VALUES.length)];
  }],
  ['a field missing', (d, pick) => {
    const top = ['start', 'glyphs', 'palette', 'runs', 'view', 'pace', 'sound'];
    if (pick(2) === 0) delete d[top[pick(top.length)]];
    else {
      const run = d.runs[pick(d.runs.length)];
      const fields = Object.keys(run);
      delete run[fields[pick(fields.length)]];
    }
  }],
  ['a field of the wrong type', (d, pick) => {
    const fields = ['start', 'glyphs', 'palette', 'runs', 'view', 'pace', 'sound'];
    d[fields[pick(fields.length)]] = ODD_VALUES[pick(ODD_VALUES.length)];
  }],
  ['a rule of the sound out of range', (d, pick) => {
    const fields = Object.keys(d.sound);
    d.sound[fields[pick(fields.length)]] = ODD_VALUES[pick(ODD_VALUES.length)];
  }],
  ['the start page cut short', (d, pick) => {
    d.start = d.start.slice(0, pick(d.start.length));
  }],
  ['a run\'s stack rises out of range', (d, pick) => {
    const run = d.runs[pick(d.runs.length)];
    run.stack_rises = [[ODD_VALUES[pick(ODD_VALUES.length)], 1]];
  }],
];

test('a damaged page is read whole or refused in one sentence, in bounded time and memory',
  { skip }, async () => {
    const data = pageData(makePage(tempDir(), 'whole.html',
      ['quicksort', 'heap_sort', 'straight_insertion', '--count', '120']));
    const pick = generator(20270102);
    const before = process.memoryUsage().rss;
    const refused = new Map();
    for (let n = 0; n < 3000; ++n) {
      const [what, damage] = damages[n % damages.length];
      const damaged = structuredClone(data);
      damage(damaged, pick);
      const started = Date.now();
      try {
        const { runs } = await p.loadLesson(damaged);
        // Read whole: the view plays it to its end without a fault.
        const view = new p.LessonView(damaged, runs);
        view.act('end');
        view.panel(0);
      } catch (e) {
        assert.match(e.message, /^This lesson page is damaged: [^\n]+\.$/, what + ' #' + n);
        refused.set(what, (refused.get(what) || 0) + 1);
      }
      assert.ok(Date.now() - started < 1000, what + ' #' + n + ' took ' + (Date.now() - started) + ' ms');
      // Typed arrays are taken lazily from the system: what a count asked
      // for shows here, not in the resident memory.
      const buffers = process.memoryUsage().arrayBuffers;
      assert.ok(buffers < 256 * 1024 * 1024, what + ' #' + n + ' holds ' + buffers + ' bytes of arrays');
    }
    // Every kind of damage was refused somewhere, and nothing a damaged
    // count asked for was ever allocated.
    assert.deepStrictEqual([...refused.keys()].sort(), damages.map(([what]) => what).sort());
    assert.ok(process.memoryUsage().rss - before < 512 * 1024 * 1024);
  });
