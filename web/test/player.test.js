// The player's logic on logs made by hand: the bytes of each kind of
// operation (the same run the lab's test packs), the marks, the race clock
// at both paces, the words and the speeds.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const p = require('../player.js');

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
      const [n, kind, a, b, value, valueB, relation, result, , ...marks] = words;
      run.steps.push({ n: Number(n), kind: p.OP[kind], a: Number(a), b: Number(b),
        value: Number(value), valueB: Number(valueB), relation: Number(relation),
        result: result === '1', marks: marks.map(Number) });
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
  r.checkpointForward();
  r.operationForward();
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(run)], [0, 0, 0]);
});

test('a damaged log is refused, not shown', () => {
  const ok = handInfo();
  assert.throws(() => new p.HeldRun(ok, hand.start, hand.bytes.slice(0, hand.bytes.length - 3)));
  assert.throws(() => new p.HeldRun({ ...ok, checkpoints: 3 }, hand.start, hand.bytes), /damaged/);
  assert.throws(() => new p.HeldRun({ ...ok, comparisons: 5 }, hand.start, hand.bytes), /damaged/);
  const bad = Uint8Array.from([7]);
  assert.throws(() => new p.HeldRun(info(1, 0), hand.start, bad), /kind 7/);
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

// Two runs: A with checkpoints after operations 2 and 5 of 6; B after 1 of 1.
function race(pace) {
  const a = { operations: 6, checkpoints: 2, boundaries: Float64Array.from([0, 2, 5, 6]),
    checkpointOf: p.HeldRun.prototype.checkpointOf };
  const b = { operations: 1, checkpoints: 1, boundaries: Float64Array.from([0, 1, 1]),
    checkpointOf: p.HeldRun.prototype.checkpointOf };
  return { race: new p.Race([a, b], pace), a, b };
}

test('pace program: the runs keep step checkpoint by checkpoint', () => {
  const { race: r, a, b } = race('program');
  assert.strictEqual(r.length, 3);  // A's two checkpoints and its last operation
  const steps = [
    ['operationForward', 0, 1, 1, 0],
    ['operationForward', 1, 0, 2, 1],
    ['operationForward', 1, 1, 3, 1],
    ['operationForward', 1, 2, 4, 1],
    ['operationForward', 2, 0, 5, 1],
    ['operationBack', 1, 2, 4, 1],
    ['checkpointBack', 1, 0, 2, 1],
    ['checkpointForward', 2, 0, 5, 1],
    ['checkpointForward', 3, 0, 6, 1],
    ['checkpointForward', 3, 0, 6, 1],
    ['operationBack', 2, 0, 5, 1],
    ['checkpointBack', 1, 0, 2, 1],
    ['checkpointBack', 0, 0, 0, 0],
    ['checkpointBack', 0, 0, 0, 0],
  ];
  for (const [move, tick, sub, doneA, doneB] of steps) {
    r[move]();
    assert.deepStrictEqual([r.tick, r.sub, r.doneBy(a), r.doneBy(b)], [tick, sub, doneA, doneB], move);
  }
  assert.deepStrictEqual([r.place(a), r.place(b)], [2, 1]);
  // The focus finished, '.' and ',' still move the others.
  r.focus = 1;
  r.at(1);
  r.operationForward();
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(a)], [2, 0, 5]);
  r.operationBack();
  assert.deepStrictEqual([r.tick, r.sub, r.doneBy(a)], [1, 0, 2]);
});

test('pace operations: the runs make the same number of operations', () => {
  const { race: r, a, b } = race('operations');
  assert.strictEqual(r.length, 6);
  const steps = [
    ['checkpointForward', 2, 2, 1],
    ['checkpointForward', 5, 5, 1],
    ['operationForward', 6, 6, 1],
    ['operationForward', 6, 6, 1],
    ['checkpointBack', 5, 5, 1],
    ['checkpointBack', 2, 2, 1],
    ['operationBack', 1, 1, 1],
    ['checkpointBack', 0, 0, 0],
  ];
  for (const [move, tick, doneA, doneB] of steps) {
    r[move]();
    assert.deepStrictEqual([r.tick, r.doneBy(a), r.doneBy(b)], [tick, doneA, doneB], move);
  }
  r.focus = 1;
  r.at(0);
  r.checkpointForward();
  assert.strictEqual(r.tick, 1);  // B's checkpoint
  assert.strictEqual(p.secondsOf(r, a, 3000, 8), 24);
  const pr = race('program').race;
  assert.strictEqual(p.secondsOf(pr, a, 5, 8), 0.016);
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

test('speeds, clocks and places as the page shows them', () => {
  const speeds = [[-4, 'x1/16'], [-1, 'x1/2'], [0, 'x1'], [12, 'x4096']];
  for (const [power, text] of speeds) assert.strictEqual(p.speedText(power), text);
  assert.strictEqual(p.speedText(p.SLOWEST), 'x1/16');
  assert.strictEqual(p.speedText(p.FASTEST), 'x4096');
  const clocks = [[0, '0:00:00.000'], [0.04, '0:00:00.040'], [59.9996, '0:01:00.000'],
    [3725.25, '1:02:05.250']];
  for (const [s, text] of clocks) assert.strictEqual(p.clockText(s), text);
  assert.deepStrictEqual([1, 2, 3, 4].map(p.ordinal), ['1st', '2nd', '3rd', '4th']);
});

test('base64 and raw deflate as the lab writes them', async () => {
  const zlib = require('node:zlib');
  const text = Buffer.from('abcabcabcabc the page of cells');
  const packed = zlib.deflateRawSync(text).toString('base64');
  assert.deepStrictEqual(Buffer.from(await p.inflateRaw(p.decodeBase64(packed))), text);
});

test('every key of the table has one action, and the help names it', () => {
  const keys = p.KEYS.map((k) => k[0]);
  assert.strictEqual(new Set(keys).size, keys.length);
  for (const k of [' ', 'ArrowRight', 'ArrowLeft', '.', ',', '+', '-', 'Home', 'End', 'PageUp',
    'PageDown', 'Tab', '?']) assert.ok(keys.includes(k), k);
});
