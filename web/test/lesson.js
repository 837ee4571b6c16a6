// Test support: lesson pages and traces made by the real ravelbox-lab, and
// the trace replayed to its checkpoints by the test itself, never by the
// player, so that the player is checked against the lab.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const lab = process.env.RAVELBOX_LAB;

// Folders of the test's own, removed when it ends.
const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});
function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ravelbox-web-'));
  made.push(dir);
  return dir;
}

// Writes a lesson page; returns its path.
function makePage(dir, name, args) {
  const file = path.join(dir, name);
  execFileSync(lab, ['html', ...args, '-o', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return file;
}

function pageData(file) {
  const html = fs.readFileSync(file, 'utf8');
  const m = html.match(/<script type="application\/json" id="lesson-data">([\s\S]*?)<\/script>/);
  return JSON.parse(m[1]);
}

function traceLines(routine, args, format) {
  const text = execFileSync(lab, ['trace', routine, ...args, '--format', format],
    { maxBuffer: 1 << 30, encoding: 'utf8' });
  return text.split('\n').filter((l) => l.length > 0);
}

// The trace replayed: the characters of the sorted cells and the counts
// after each checkpoint (index 0: the start), and at the end.
function replayTrace(routine, args) {
  const lines = traceLines(routine, args, 'jsonl');
  const header = JSON.parse(lines[0]);
  const chars = [];
  for (let i = 0; i < header.count; ++i) chars.push(parseInt(header.start.substr(2 * i, 2), 16));
  const counts = { comparisons: 0, reads: 0, stores: 0, exchanges: 0, checkpoints: 0 };
  const at = [{ chars: chars.slice(), counts: { ...counts }, operations: 0 }];
  let n = 0;
  for (const line of lines.slice(1)) {
    const e = JSON.parse(line);
    ++n;
    switch (e.op) {
      case 'read':
      case 'read_cell':
        ++counts.reads;
        break;
      case 'compare':
        ++counts.comparisons;
        break;
      case 'store':
        ++counts.stores;
        chars[e.cell] = e.char;
        break;
      case 'exchange':
      case 'exchange_cells':
        ++counts.exchanges;
        counts.reads += 2;
        counts.stores += 2;
        chars[e.cells[0]] = e.chars[0];
        chars[e.cells[1]] = e.chars[1];
        break;
      case 'checkpoint':
        ++counts.checkpoints;
        at.push({ chars: chars.slice(), counts: { ...counts }, operations: n });
        break;
      default:
        throw new Error('unknown operation ' + e.op);
    }
  }
  return { header, at, end: { chars, counts, operations: n } };
}

// The marks by their rule, worked out here from the JSON trace alone: the
// last comparison's cells (a key held aside on the cell its character was
// last read from since the checkpoint before) and the last store's or
// exchange's, since the checkpoint before each operation.
function marksOfTrace(lines) {
  const marks = [[-1, -1, -1, -1]];
  let compared = [-1, -1];
  let stored = [-1, -1];
  let readAt = new Map();
  let afterCheckpoint = false;
  for (const line of lines) {
    const e = JSON.parse(line);
    if (e.n === undefined) continue;
    if (afterCheckpoint) [compared, stored, readAt] = [[-1, -1], [-1, -1], new Map()];
    afterCheckpoint = e.op === 'checkpoint';
    if (e.op === 'read' || e.op === 'read_cell') readAt.set(e.char, e.cell);
    else if (e.op === 'compare') compared = e.cells.map((c, i) => c ?? readAt.get(e.keys[i] & 0xff) ?? -1);
    else if (e.op === 'store') stored = [e.cell, -1];
    else if (e.op.startsWith('exchange')) stored = e.cells;
    marks.push([...compared, ...stored]);
  }
  return marks;
}

module.exports = { lab, tempDir, makePage, pageData, traceLines, replayTrace, marksOfTrace };
