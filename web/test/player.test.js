// The player's logic on logs made by hand: the bytes of each kind of
// operation, the race clock at each pace, the words, clocks and marks.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const p = require('../player.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const ESC = 0x80;
// Cells 0, 1, 2 hold 'C', 'A', 'B' in attribute 7.
function startPage() {
  const page = new Uint8Array(2 * 1920);
  for (let i = 0; i < 1920; ++i) page[2 * i + 1] = 7;
  page.set([67, 7, 65, 7, 66, 7]);
  return page;
}
const glyphs = Array.from({ length: 256 }, (_, c) => c);

function info(ops, checkpoints, more = {}) {
  return { name: 'hand', key: 'character', operations: ops, checkpoints, comparisons: 0, stack: -1,
    stack_rises: [], in_order: true, ...more };
}

// read 0, read 1, compare two keys held aside (C > A), exchange 0 and 1,
// checkpoint, store 'Z' into cell 1792 (a cell far off), checkpoint, read 2,
// compare cell 2 with a key given whole.
const log = Uint8Array.from([
  p.OP.read, 0,
  p.OP.read, 1,
  p.OP.compare | 1 << 3 | 0x40, ESC, 0xff, 0xff, ESC, 0xff, 0xff, 0xff, 0,
  p.OP.exchange, 0xff, 1,
  p.OP.checkpoint,
  p.OP.store, ESC, 0x00, 0x07, 90,
  p.OP.checkpoint,
  p.OP.read, ESC, 2, 0,
  p.OP.compare | 0 << 3, 0, ESC, 0xff, 0xff, 0, ESC, 0x34, 0x12,
]);

test('a log decodes into the operations, the pages and the counts the lab wrote', () => {
  const run = new p.HeldRun(info(9, 2, { comparisons: 2 }), startPage(), log);
  const s3 = run.stateAt(3);
  assert.strictEqual(s3.last.kind, p.OP.compare);
  assert.deepStrictEqual([s3.last.a, s3.last.b], [p.HELD_ASIDE, p.HELD_ASIDE]);
  // Held aside keys: one before the cell read last (1), and that cell.
  assert.deepStrictEqual([s3.last.keyA, s3.last.keyB], [67, 65]);
  const s5 = run.stateAt(5);
  assert.deepStrictEqual(Array.from(s5.page.slice(0, 6)), [65, 7, 67, 7, 66, 7]);
  assert.deepStrictEqual(s5.counts, [1, 4, 2, 1, 1]);
  assert.deepStrictEqual(s5.stored, [0, 1]);
  assert.deepStrictEqual(s5.compared, [p.HELD_ASIDE, p.HELD_ASIDE]);
  const s7 = run.stateAt(7);
  assert.strictEqual(s7.page[2 * 1792], 90);
  assert.deepStrictEqual(s7.stored, [1792, p.HELD_ASIDE]);
  const end = run.stateAt(9);
  // The key of cell 2, found at the operand's own cell.
  assert.strictEqual(end.last.keyA, 66);
  assert.strictEqual(end.last.keyB, 0x1234);
  assert.deepStrictEqual(Array.from(run.boundaries), [0, 5, 7, 9]);
  assert.deepStrictEqual(Array.from(run.comparisonBoundaries), [0, 3, 9, 9]);
  // Backwards gives what forwards gave.
  assert.deepStrictEqual(run.stateAt(5).page, s5.page);
  assert.deepStrictEqual(run.stateAt(0).page, startPage());
});

test('a run of no operations stays on its start page', () => {
  const run = new p.HeldRun(info(0, 0), startPage(), new Uint8Array(0));
  const s = run.stateAt(0);
  assert.deepStrictEqual(s.page, startPage());
  assert.deepStrictEqual([s.counts, s.stack, s.last], [[0, 0, 0, 0, 0], -1, null]);
  const r = new p.Race([run], 'program');
  assert.strictEqual(r.length, 0);
  r.step(run, true, true);
  r.step(run, false, true);
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(run)], [0, 0, 0]);
});

test('a damaged log is refused, not shown', () => {
  assert.throws(() => new p.HeldRun(info(9, 2, { comparisons: 2 }), startPage(), log.slice(0, log.length - 3)));
  assert.throws(() => new p.HeldRun(info(9, 3, { comparisons: 2 }), startPage(), log), /damaged/);
  assert.throws(() => new p.HeldRun(info(9, 2, { comparisons: 3 }), startPage(), log), /damaged/);
  const bad = Uint8Array.from([7]);
  assert.throws(() => new p.HeldRun(info(1, 0), startPage(), bad), /kind 7/);
});

test('keys as each routine sees them', () => {
  const page = new Uint8Array(4);
  page.set([0xc1, 0x87, 0x41, 0x07]);
  const cases = [
    ['character', 0, -63],
    ['character', 1, 65],
    ['bits_6_to_0', 0, 0x41],
    ['cell', 0, (0x87c1 << 16) >> 16],
    ['cell', 1, 0x0741],
    ['none', 0, 0],
  ];
  for (const [key, cell, want] of cases) assert.strictEqual(p.keyInCell(key, page, cell), want, key);
});

test('snapshots: a seek past many gives what a replay from the start gives', () => {
  // A long log of exchanges of cells 0..9 in turn, a checkpoint after each.
  const ops = [];
  let previous = 0;
  for (let i = 0; i < 3 * p.SNAPSHOT; ++i) {
    const a = i % 9;
    ops.push(p.OP.exchange, (a - previous) & 0xff, 1, p.OP.checkpoint);
    previous = a + 1;
  }
  const page = new Uint8Array(2 * 1920);
  for (let i = 0; i < 10; ++i) page[2 * i] = 48 + i;
  const run = new p.HeldRun(info(6 * p.SNAPSHOT, 3 * p.SNAPSHOT), page, Uint8Array.from(ops));
  const plain = page.slice();
  for (let n = 1; n <= 3 * p.SNAPSHOT; ++n) {
    const a = (n - 1) % 9;
    [plain[2 * a], plain[2 * a + 2]] = [plain[2 * a + 2], plain[2 * a]];
    if ([1, p.SNAPSHOT, p.SNAPSHOT + 1, 2 * p.SNAPSHOT - 1, 3 * p.SNAPSHOT].includes(n)) {
      const s = run.stateAt(2 * n);
      assert.deepStrictEqual(s.page.slice(0, 20), plain.slice(0, 20), 'after exchange ' + n);
      assert.strictEqual(s.counts[p.CHECKPOINTS], n);
      assert.strictEqual(run.checkpointOf(2 * n), n);
      assert.strictEqual(run.checkpointOf(2 * n - 1), n - 1);
    }
  }
});

// Two runs: A with checkpoints after operations 2 and 5 of 6 and
// comparisons at 1 and 4; B with a checkpoint after 1 of 1 and no comparison.
function race(pace) {
  const checkpointOf = p.HeldRun.prototype.checkpointOf;
  const a = { operations: 6, checkpoints: 2, boundaries: Float64Array.from([0, 2, 5, 6]),
    comparisons: 2, comparisonBoundaries: Float64Array.from([0, 1, 4, 6]), checkpointOf };
  const b = { operations: 1, checkpoints: 1, boundaries: Float64Array.from([0, 1, 1]),
    comparisons: 0, comparisonBoundaries: Float64Array.from([0, 1]), checkpointOf };
  return { race: new p.Race([a, b], pace), a, b };
}

// Each step: [by checkpoint?, on?, tick, sub, A's operations, B's].
function walk(r, focused, others, steps) {
  for (const [byCheckpoint, on, tick, sub, doneA, doneB] of steps) {
    r.step(focused, byCheckpoint, on);
    assert.deepStrictEqual([r.tick, r.sub, r.doneBy(focused), r.doneBy(others)],
      [tick, sub, doneA, doneB], (byCheckpoint ? 'checkpoint ' : 'operation ') + (on ? 'on' : 'back'));
  }
}
const CK = true;
const OP = false;
const ON = true;
const BACK = false;

test('pace program: a tick a checkpoint, the last one the run\'s count', () => {
  const { race: r, a, b } = race('program');
  assert.strictEqual(r.length, 2);  // A's two checkpoints: the second shows it over
  walk(r, a, b, [
    [OP, ON, 0, 1, 1, 0],
    [OP, ON, 1, 0, 2, 1],
    [OP, ON, 1, 1, 3, 1],
    [OP, ON, 1, 2, 4, 1],
    [OP, ON, 1, 3, 5, 1],  // the last span runs to the run's end
    [OP, ON, 2, 0, 6, 1],
    [OP, BACK, 1, 3, 5, 1],
    [CK, BACK, 1, 0, 2, 1],
    [CK, ON, 2, 0, 6, 1],
    [CK, ON, 2, 0, 6, 1],
    [OP, BACK, 1, 3, 5, 1],
    [CK, BACK, 1, 0, 2, 1],
    [CK, BACK, 0, 0, 0, 0],
    [CK, BACK, 0, 0, 0, 0],
  ]);
  // The focus over, '.' and ',' move the others a tick.
  r.at(1);
  r.step(b, OP, ON);
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(a)], [2, 0, 6]);
  r.step(b, OP, BACK);
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(a)], [1, 0, 2]);
});

test('pace operations: the runs make the same number of operations', () => {
  const { race: r, a, b } = race('operations');
  assert.strictEqual(r.length, 6);
  walk(r, a, b, [
    [CK, ON, 2, 0, 2, 1],
    [CK, ON, 5, 0, 5, 1],
    [OP, ON, 6, 0, 6, 1],
    [OP, ON, 6, 0, 6, 1],
    [CK, BACK, 5, 0, 5, 1],
    [CK, BACK, 2, 0, 2, 1],
    [OP, BACK, 1, 0, 1, 1],
    [CK, BACK, 0, 0, 0, 0],
  ]);
  r.at(0);
  r.step(b, CK, ON);
  assert.strictEqual(r.tick, 1);  // B's checkpoint, its end
});

test('pace comparisons: the clock counts comparisons, set from the focus', () => {
  const { race: r, a, b } = race('comparisons');
  assert.strictEqual(r.length, 2);  // B compares nothing, and still takes a tick
  walk(r, a, b, [
    [CK, ON, 1, 1, 2, 1],
    [CK, ON, 1, 4, 5, 1],
    [OP, BACK, 1, 3, 4, 1],
    [OP, BACK, 1, 2, 3, 1],
    [CK, BACK, 1, 1, 2, 1],
    [CK, BACK, 0, 0, 0, 0],
    [OP, ON, 1, 0, 1, 1],
  ]);
  assert.deepStrictEqual([r.doneBy(a, 0, 5), r.doneBy(a, 1, 99), r.doneBy(a, 2, 0)], [0, 5, 6]);
});

test('operations in the trace text\'s own words', () => {
  const page = startPage();
  const cases = [
    [{ kind: p.OP.read, a: 1 }, '4 read cell 1 \'A\' (65)'],
    [{ kind: p.OP.read_cell, a: 2 }, '4 read whole cell 2 \'B\' (66), attribute 7'],
    [{ kind: p.OP.compare, a: 959, b: p.HELD_ASIDE, keyA: 28, keyB: -63, relation: 1, result: false },
      '4 compare cell 959 \'\x1c\' (28) with the character held aside \'\xc1\' (193, key -63): not greater'],
    [{ kind: p.OP.compare, a: 1, b: 2, keyA: 65, keyB: 66, relation: 2, result: false },
      '4 compare cell 1 \'A\' (65) with cell 2 \'B\' (66): greater'],
    [{ kind: p.OP.store, a: 7, chr: 90 }, '4 store \'Z\' (90) into cell 7'],
    [{ kind: p.OP.exchange, a: 0, b: 1 }, '4 exchange cells 0 and 1, now \'C\' (67) and \'A\' (65)'],
    [{ kind: p.OP.exchange_cells, a: 0, b: 1 }, '4 exchange whole cells 0 and 1, now \'C\' (67) and \'A\' (65)'],
    [{ kind: p.OP.checkpoint }, '4 checkpoint 3'],
  ];
  for (const [op, words] of cases) assert.strictEqual(p.operationWords(glyphs, 4, op, page, 3), words);
});

test('clocks and marks as the page shows them', () => {
  const clocks = [[0, '0:00:00.000'], [40, '0:00:00.040'], [60000, '0:01:00.000'],
    [3725250, '1:02:05.250']];
  for (const [ms, text] of clocks) assert.strictEqual(p.clockText(ms), text);
  // Compared first, each cell once, none for a key held aside.
  assert.deepStrictEqual(p.marksOf({ compared: [5, 9], stored: [9, 12] }),
    [[5, 'compared'], [9, 'compared'], [12, 'stored']]);
  assert.deepStrictEqual(p.marksOf({ compared: [p.HELD_ASIDE, 3], stored: [p.HELD_ASIDE, p.HELD_ASIDE] }),
    [[3, 'compared']]);
});

test('base64 and raw deflate as the lab writes them', async () => {
  const zlib = require('node:zlib');
  const text = Buffer.from('abcabcabcabc the page of cells');
  const packed = zlib.deflateRawSync(text).toString('base64');
  assert.deepStrictEqual(Buffer.from(await p.inflateRaw(p.decodeBase64(packed))), text);
});

test('the keys come from the lab: each once, every button one of their actions', {
  skip: lab ? false : 'RAVELBOX_LAB names no lab',
}, () => {
  const view = pageData(makePage(tempDir(), 'keys.html', ['quicksort', '--count', '20'])).view;
  const keys = view.keys.map((k) => k.key);
  assert.strictEqual(new Set(keys).size, keys.length);
  for (const k of [' ', 'ArrowRight', 'ArrowLeft', '.', ',', '+', '-', 'Home', 'End', 'PageUp',
    'PageDown', 'Tab', '?']) assert.ok(keys.includes(k), k);
  const actions = view.keys.map((k) => k.action);
  for (const [, action] of p.BUTTONS) assert.ok(actions.includes(action), action);
  assert.deepStrictEqual(view.marks, { compared: 0x2f, stored: 0x4f });
  assert.strictEqual(view.speeds[-view.slowest], 'x1');
});
