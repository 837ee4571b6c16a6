// The player's logic on logs made by hand: the bytes of each kind of
// operation (the same run the lab's test packs), the marks, the race clock
// at each pace, the words and the clocks.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const p = require('../player.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const fs = require('node:fs');
const path = require('node:path');

const glyphs = Array.from({ length: 256 }, (_, c) => c);

function info(ops, checkpoints, more = {}) {
  return { name: 'hand', key: 'character', operations: ops, checkpoints, comparisons: 0, stack: -1,
    stack_rises: [], in_order: true, ...more };
}

// The run made by hand that the lab's test packs (tests/lab/hand_run.txt):
// its start page, its operations with the marks after each, its bytes.
function handRun() {
  const text = fs.readFileSync(path.join(__dirname, '../../tests/lab/hand_run.txt'), 'utf8');
  const run = { start: new Uint8Array(2 * 1920), steps: [], bytes: null };
  for (let i = 0; i < 1920; ++i) run.start[2 * i + 1] = 7;
  for (const line of text.split('\n')) {
    const words = line.trim().split(/\s+/);
    if (words[0] === '' || words[0].startsWith('#')) continue;
    if (words[0] === 'start') {
      words.slice(1).forEach((v, cell) => { run.start[2 * cell] = Number(v); });
    } else if (words[0] === 'bytes') {
      run.bytes = Uint8Array.from(words.slice(1).map((h) => parseInt(h, 16)));
    } else {
      const [n, kind, a, b, value, valueB, relation, result, line, , ...marks] = words;
      run.steps.push({ n: Number(n), kind: p.OP[kind], a: Number(a), b: Number(b),
        value: Number(value), valueB: Number(valueB), relation: Number(relation),
        result: result === '1', line: Number(line), marks: marks.map(Number) });
    }
  }
  return run;
}

const hand = handRun();
const handInfo = () => info(hand.steps.length,
  hand.steps.filter((s) => s.kind === p.OP.checkpoint).length,
  { comparisons: hand.steps.filter((s) => s.kind === p.OP.compare).length });

test('the hand-made run decodes into the operations and the marks the lab packed', () => {
  const run = new p.HeldRun(handInfo(), hand.start, hand.bytes);
  for (const step of hand.steps) {
    const s = run.stateAt(step.n);
    const where = 'operation ' + step.n;
    assert.strictEqual(s.last.kind, step.kind, where);
    assert.strictEqual(s.last.line, step.line, where);
    assert.deepStrictEqual([s.last.a, s.last.b].slice(0, step.b === -1 ? 1 : 2),
      [step.a, step.b].slice(0, step.b === -1 ? 1 : 2), where);
    if (step.kind === p.OP.compare) {
      assert.deepStrictEqual([s.last.keyA, s.last.keyB, s.last.relation, s.last.result],
        [step.value, step.valueB, step.relation, step.result], where);
    } else if (step.kind === p.OP.store) {
      assert.strictEqual(s.last.chr, step.value, where);
    } else if (step.kind === p.OP.read || step.kind === p.OP.read_cell) {
      assert.strictEqual(s.page[2 * step.a], step.value, where);
    }
    assert.deepStrictEqual([...s.compared, ...s.stored], step.marks, where);
  }
  // A key held aside is still said to be held aside, wherever it is marked.
  const s3 = run.stateAt(3);
  assert.strictEqual(p.operationWords(glyphs, 3, s3.last, s3.page, 0),
    '3 compare the character held aside \'C\' (67) with the character held aside \'A\' (65): greater');
  const s5 = run.stateAt(5);
  assert.deepStrictEqual(Array.from(s5.page.slice(0, 6)), [65, 7, 67, 7, 66, 7]);
  assert.deepStrictEqual(s5.counts, [1, 4, 2, 1, 1]);
  assert.strictEqual(run.stateAt(6).page[2 * 1792], 90);
  // Whole cells exchanged: the attributes go too.
  const s10 = run.stateAt(10);
  assert.deepStrictEqual([s10.page[0], s10.page[2 * 1900], s10.page[2 * 1900 + 1]], [0, 65, 7]);
  assert.deepStrictEqual(Array.from(run.boundaries), [0, 5, 11, 13]);
  assert.deepStrictEqual(Array.from(run.comparisonBoundaries), [0, 3, 8, 9, 13, 13]);
  // Backwards gives what forwards gave.
  assert.deepStrictEqual(run.stateAt(5).page, s5.page);
  assert.deepStrictEqual(run.stateAt(0).page, hand.start);
});

test('a run of no operations stays on its start page', () => {
  const run = new p.HeldRun(info(0, 0), hand.start, new Uint8Array(0));
  const s = run.stateAt(0);
  assert.deepStrictEqual(s.page, hand.start);
  assert.deepStrictEqual([s.counts, s.stack, s.last], [[0, 0, 0, 0, 0], -1, null]);
  const r = new p.Race([run], 'program');
  assert.strictEqual(r.length, 0);
  r.step(run, true, true);
  r.step(run, false, true);
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(run)], [0, 0, 0]);
});

test('a damaged log is refused, not shown', () => {
  const ok = handInfo();
  assert.throws(() => new p.HeldRun(ok, hand.start, hand.bytes.slice(0, hand.bytes.length - 3)));
  assert.throws(() => new p.HeldRun({ ...ok, checkpoints: 3 }, hand.start, hand.bytes), /damaged/);
  assert.throws(() => new p.HeldRun({ ...ok, comparisons: 5 }, hand.start, hand.bytes), /damaged/);
  // A line with no operation after it, or a second line where the
  // operation should be.
  const cases = [[[7], /ends early/], [[0xff, 1, 0], /ends early/], [[7, 7], /kind 7/]];
  for (const [bytes, error] of cases) {
    assert.throws(() => new p.HeldRun(info(1, 0), hand.start, Uint8Array.from(bytes)), error);
  }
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
  const page = hand.start;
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
