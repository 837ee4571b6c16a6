// The player against the lab: for every routine, the page and counts the
// player derives at each checkpoint equal the trace replayed there, its
// words for each operation equal `trace --format text`, and its end equals
// `compare`. Needs the lab (RAVELBOX_LAB).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const p = require('../player.js');
const { lab, tempDir, makePage, pageData, traceLines, replayTrace, marksOfTrace } =
  require('./lesson.js');

const skip = lab ? false : 'RAVELBOX_LAB names no lab';

const routines = lab ? JSON.parse(execFileSync(lab, ['compare', '--count', '20', '--format', 'json'],
  { encoding: 'utf8' })).routines.map((r) => r.code_name) : [];

// The lab's page read by the player's own loader, its checks included.
async function heldRuns(file) {
  const data = pageData(file);
  const { runs } = await p.loadLesson(data);
  return { data, runs };
}

const counted = (s) => ({
  comparisons: s.counts[p.COMPARISONS], reads: s.counts[p.READS], stores: s.counts[p.STORES],
  exchanges: s.counts[p.EXCHANGES], checkpoints: s.counts[p.CHECKPOINTS],
});

// Pages of each kind: a random page, a shape, a file page whose cells hold
// the characters above 127 (signed keys below 0).
const highFile = path.join(tempDir(), 'high.txt');
fs.writeFileSync(highFile, Buffer.from(Array.from({ length: 400 }, (_, i) => 128 + (i * 37) % 128)));
const pages = [
  ['random page 3', ['--page', '3', '--count', '150']],
  ['descending', ['--shape', 'descending', '--count', '97']],
  ['a file of characters above 127', ['--file', highFile, '--count', '120']],
];

for (const [what, args] of pages) {
  test('every routine on ' + what + ': each checkpoint as the trace has it', { skip }, async () => {
    const dir = tempDir();
    const file = makePage(dir, 'all.html', [...routines.slice(0, 4), ...args]);
    for (let first = 0; first < routines.length; first += 4) {
      const group = routines.slice(first, first + 4);
      const page = first === 0 ? file : makePage(dir, 'g' + first + '.html', [...group, ...args]);
      const { runs } = await heldRuns(page);
      assert.deepStrictEqual(runs.map((r) => r.info.code_name), group);
      for (const run of runs) {
        const trace = replayTrace(run.info.code_name, args);
        assert.strictEqual(run.checkpoints, trace.at.length - 1);
        assert.strictEqual(run.operations, trace.end.operations);
        trace.at.forEach((want, k) => {
          assert.strictEqual(run.boundaries[k], want.operations, run.info.name + ' checkpoint ' + k);
          const s = run.stateAt(want.operations);
          const chars = Array.from({ length: want.chars.length }, (_, i) => s.page[2 * i]);
          assert.deepStrictEqual(chars, want.chars, run.info.name + ' checkpoint ' + k);
          assert.deepStrictEqual(counted(s), want.counts, run.info.name + ' checkpoint ' + k);
          // The comparison index agrees with the counts there.
          const c = s.counts[p.COMPARISONS];
          assert.ok(run.comparisonBoundaries[c] <= want.operations, run.info.name + ' checkpoint ' + k);
          if (c < run.comparisons) {
            assert.ok(run.comparisonBoundaries[c + 1] > want.operations, run.info.name + ' checkpoint ' + k);
          }
        });
        const end = run.stateAt(run.operations);
        assert.deepStrictEqual(counted(end), trace.end.counts);
      }
    }
  });
}

test('every operation in words as trace --format text says it', { skip }, async () => {
  const args = ['--page', '2', '--count', '60'];
  const dir = tempDir();
  for (let first = 0; first < routines.length; first += 4) {
    const group = routines.slice(first, first + 4);
    const { data, runs } = await heldRuns(makePage(dir, 'w' + first + '.html', [...group, ...args]));
    for (const run of runs) {
      const lines = traceLines(run.info.code_name, args, 'text');
      const ops = lines.slice(lines.indexOf('then one line per operation, numbered from 1:') + 1);
      assert.strictEqual(ops.length, run.operations);
      // Forward, and a few back again: the words hang on the state, not the way there.
      const order = ops.length > 5 ? [...ops.keys(), 5, 2, ops.length - 1] : [...ops.keys()];
      for (const n of order) {
        const s = run.stateAt(n + 1);
        assert.strictEqual(p.operationWords(data.glyphs, n + 1, s.last, s.page, s.counts[p.CHECKPOINTS]),
          ops[n], run.info.name);
      }
    }
  }
});

test('the end of each run equals compare', { skip }, async () => {
  const args = ['--shape', 'organ-pipe', '--count', '300'];
  const figures = JSON.parse(execFileSync(lab, ['compare', ...args, '--format', 'json'],
    { encoding: 'utf8' })).routines;
  const { data, runs } = await heldRuns(makePage(tempDir(), 'end.html', ['shell_sort_1', 'treesort_3', 'quicksort', ...args]));
  assert.strictEqual(data.source, 'shape organ-pipe');
  for (const run of runs) {
    const f = figures.find((r) => r.code_name === run.info.code_name);
    const end = run.stateAt(run.operations);
    assert.deepStrictEqual(counted(end), {
      comparisons: f.comparisons, reads: f.reads, stores: f.stores, exchanges: f.exchanges,
      checkpoints: f.checkpoints,
    });
    assert.strictEqual(run.stackAt(run.operations), f.stack ?? -1);
    assert.strictEqual(run.info.in_order, f.in_order);
  }
});

test('a log longer than the deflate window: bubble sort on the whole page', { skip }, async () => {
  const figures = JSON.parse(execFileSync(lab, ['compare', '--routine', 'bubble_sort', '--format',
    'json'], { encoding: 'utf8' })).routines[0];
  const { data, runs } = await heldRuns(makePage(tempDir(), 'bubble.html', ['bubble_sort']));
  const [run] = runs;
  assert.ok(run.info.bytes > 1 << 20, 'a log of ' + run.info.bytes + ' bytes');
  const end = run.stateAt(run.operations);
  assert.deepStrictEqual(counted(end), {
    comparisons: figures.comparisons, reads: figures.reads, stores: figures.stores,
    exchanges: figures.exchanges, checkpoints: figures.checkpoints,
  });
  // The finished page is the start page's characters in order of their signed key.
  const start = p.decodeBase64(data.start);
  const chars = (page) => Array.from({ length: 1920 }, (_, i) => page[2 * i]);
  const key = (c) => (c << 24) >> 24;
  assert.deepStrictEqual(chars(end.page), chars(start).sort((a, b) => key(a) - key(b)));
});

test('the marks at each operation are those the trace gives by their rule', { skip }, async () => {
  const args = ['--count', '200'];
  const group = ['heapsort', 'straight_insertion', 'bubble_sort', 'quicksort'];
  const { runs } = await heldRuns(makePage(tempDir(), 'marks.html', [...group, ...args]));
  for (const run of runs) {
    const want = marksOfTrace(traceLines(run.info.code_name, args, 'jsonl'));
    assert.strictEqual(want.length, run.operations + 1);
    for (let n = 0; n <= run.operations; n += n < 3000 ? 1 : 97) {
      const s = run.stateAt(n);
      assert.deepStrictEqual([...s.compared, ...s.stored], want[n], run.info.name + ' at ' + n);
    }
  }
});

// The line each run's code pane lights, as the player decodes it from the
// page's log, at the first read, comparison, checkpoint and move of every
// routine: the line the lab's own test finds lit by its held run
// (tests/lab/source_lines.txt holds both tests' lines).
function firstLines() {
  const text = fs.readFileSync(path.join(__dirname, '../../tests/lab/source_lines.txt'), 'utf8');
  return text.split('\n').filter((l) => l && !l.startsWith('#')).map((l) => {
    const [routine, what, page, ...rest] = l.split(' ');
    return { routine, what, page, text: rest.join(' ').replace(/\\n/g, '\n') };
  });
}

// The line from 1 on which `marker` begins, when it stands in `text` once.
function lineHolding(text, marker) {
  const at = text.indexOf(marker);
  if (at < 0 || text.indexOf(marker, at + 1) >= 0) return 0;
  return text.slice(0, at).split('\n').length;
}

// The first comparison and checkpoint from the run's own bounds; the first
// read and move found by stepping.
function firstPositions(run) {
  const at = { read: 0, move: 0,
    compare: run.comparisons > 0 ? run.comparisonBoundaries[1] : 0,
    checkpoint: run.checkpoints > 0 ? run.boundaries[1] : 0 };
  const moves = [p.OP.store, p.OP.exchange, p.OP.exchange_cells];
  for (let n = 1; n <= run.operations && (at.read === 0 || at.move === 0); ++n) {
    const kind = run.stateAt(n).last.kind;
    if (at.read === 0 && (kind === p.OP.read || kind === p.OP.read_cell)) at.read = n;
    if (at.move === 0 && moves.includes(kind)) at.move = n;
  }
  return at;
}

test('the player lights the line of the code that made each first operation', { skip }, async () => {
  const rows = firstLines();
  const names = [...new Set(rows.map((r) => r.routine))];
  for (const [word, args] of [['random', []], ['shaped', ['--shape', 'nearly-sorted']]]) {
    for (let i = 0; i < names.length; i += 4) {
      const group = names.slice(i, i + 4);
      const file = makePage(tempDir(), 'lines.html', [...group, ...args]);
      const { data, runs } = await heldRuns(file);
      runs.forEach((run, k) => {
        const code = data.codes[data.runs[k].code];
        assert.strictEqual(code.file, 'src/sorts/' + group[k] + '.h');
        const at = firstPositions(run);
        for (const row of rows) {
          if (row.routine !== group[k] || (row.page !== 'any' && row.page !== word)) continue;
          const where = row.routine + ' ' + word + ' first ' + row.what;
          if (row.text === '') {
            assert.strictEqual(at[row.what], 0, where);
            continue;
          }
          assert.ok(at[row.what] > 0, where);
          const line = lineHolding(code.text, row.text);
          assert.ok(line > 0, where + ': no single line holds ' + row.text);
          assert.strictEqual(run.stateAt(at[row.what]).last.line, line, where);
        }
      });
    }
  }
});
