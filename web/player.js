// The lesson page's player. It plays what the lab recorded, never a routine
// of its own: each run is the lab's own packed log of operations (see
// src/lab/run/run_log.cpp for the bytes), applied to the start page, with a copy
// of the page, the counts and the marks every SNAPSHOT operations so that a
// seek anywhere replays at most that many. In Node the same file gives its logic
// to the tests.
'use strict';

const predicting = typeof require === 'function' ? require('./predict.js') : ravelboxPredict;
const notes = typeof require === 'function' ? require('./notes.js') : ravelboxNotes;
const Sound = typeof require === 'function' ? require('./sound.js') : ravelboxSound;

const SNAPSHOT = 4096;
// The routine's code beside each panel (web/source.js).
const sourcePanes = typeof require === 'function' ? require('./source.js') : ravelboxSource;
// The learner's own page, made again in the page (web/own_page.js).
const ownPage = typeof require === 'function' ? require('./own_page.js') : ravelboxOwnPage;
const CELLS = 1920;
const COLUMNS = 80;
// A cell field's escapes: 0x80 and the cell in two bytes; for a comparison's
// operand held aside, 0x81 with no mark, or 0x82 and the cell it is marked on.
const ESCAPE = 0x80;
const HELD_UNMARKED = 0x81;
const HELD_MARKED = 0x82;
const HELD_ASIDE = -1;

const OP = {
  read: 0,
  read_cell: 1,
  compare: 2,
  store: 3,
  exchange: 4,
  exchange_cells: 5,
  checkpoint: 6,
};

// The counts, in the order the snapshots keep them.
const COMPARISONS = 0;
const READS = 1;
const STORES = 2;
const EXCHANGES = 3;
const CHECKPOINTS = 4;

// A relation as the text trace says it holds, or does not; by its number.
const RELATION_WORDS = [
  ['less', 'not less'],
  ['greater', 'not greater'],
  ['less or equal', 'greater'],
  ['greater or equal', 'less'],
  ['equal', 'not equal'],
  ['not equal', 'equal'],
];

function decodeBase64(text) {
  let binary;
  try {
    binary = atob(text);
  } catch (e) {
    throw new Error('its data is not base64');
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The log inflated, read no further than `most` bytes: a damaged page can
// neither fill the memory nor keep the tab busy.
async function inflateRaw(bytes, most = Infinity) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
    .getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    let step;
    try {
      step = await reader.read();
    } catch (e) {
      throw new Error('its log does not inflate');
    }
    if (step.done) break;
    length += step.value.length;
    if (length > most) {
      await reader.cancel().catch(() => {});
      throw new Error('its log is longer than it says');
    }
    parts.push(step.value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// The key a routine ordering by `key` sees in cell `cell` of `page`
// (character byte, attribute byte, cell by cell).
function keyInCell(key, page, cell) {
  const c = page[2 * cell];
  switch (key) {
    case 'bits_6_to_0':
      return c & 0x7f;
    case 'cell':
      return ((page[2 * cell + 1] << 8 | c) << 16) >> 16;
    case 'character':
      return (c << 24) >> 24;
    case 'unsigned_character':
      return c;
    default:
      return 0;
  }
}

// An operation as decoded: one shape for every kind, so that the engine
// keeps one.
function newOp() {
  return { kind: 0, a: HELD_ASIDE, b: HELD_ASIDE, markA: HELD_ASIDE, markB: HELD_ASIDE, keyA: 0,
    keyB: 0, relation: 0, result: false, chr: 0, line: 0 };
}

// The decoder's place in a log: where the next operation starts, and the
// cell the next delta counts from.
function cursorAt(at, previousCell) {
  return { at, previousCell, marked: HELD_ASIDE, lines: new Int32Array(8) };
}
function copyCursor(cursor) {
  return { ...cursor, lines: cursor.lines.slice() };
}

// The operation's first byte, past the line named before it (bits 0-2 of 7:
// the difference from the kind's last line in bits 3-7, less 16, or 0xFF
// and the line in two bytes); the operation's line into op.line.
function firstByte(bytes, cursor, op) {
  const head = bytes[cursor.at++];
  if ((head & 7) !== 7) {
    op.line = cursor.lines[head & 7];
    return head;
  }
  const whole = head === 0xff ? bytes[cursor.at] | bytes[cursor.at + 1] << 8 : -1;
  if (whole >= 0) cursor.at += 2;
  if (cursor.at >= bytes.length) throw new Error('a damaged run: the log ends early');
  const first = bytes[cursor.at++];
  const kind = first & 7;
  cursor.lines[kind] = whole >= 0 ? whole : cursor.lines[kind] + (head >> 3) - 16;
  op.line = cursor.lines[kind];
  return first;
}

// A cell: a delta from the cell named before, or escaped whole.
function cellAfter(bytes, cursor, d) {
  if (d === ESCAPE) {
    cursor.previousCell = bytes[cursor.at] | bytes[cursor.at + 1] << 8;
    cursor.at += 2;
  } else {
    cursor.previousCell += (d << 24) >> 24;
  }
  return cursor.previousCell;
}

// A comparison's operand: its cell, and in cursor.marked the cell it is
// marked on.
function operandField(bytes, cursor) {
  const d = bytes[cursor.at++];
  if (d === HELD_UNMARKED || d === HELD_MARKED) {
    cursor.marked = d === HELD_MARKED ? cellAfter(bytes, cursor, bytes[cursor.at++]) : HELD_ASIDE;
    return HELD_ASIDE;
  }
  cursor.marked = cellAfter(bytes, cursor, d);
  return cursor.marked;
}

// A key: d cells from its mark (with none, the cell named last), or whole;
// none at all when bit 7 of the comparison's first byte says both keys are
// their cells' own.
function keyField(bytes, cursor, first, mark, page, key) {
  const from = mark === HELD_ASIDE ? cursor.previousCell : mark;
  const d = (first & 0x80) !== 0 ? 0 : bytes[cursor.at++];
  if (d === ESCAPE) {
    const v = bytes[cursor.at] | bytes[cursor.at + 1] << 8;
    cursor.at += 2;
    return (v << 16) >> 16;
  }
  return keyInCell(key, page, from + ((d << 24) >> 24));
}

// One operation at the cursor, applied to `page` and `counts`, into `op`;
// the cursor moves past it. Returns the operation, its keys resolved against
// the page as it was when the routine compared them, and for a comparison
// the cells its keys are marked on (markA, markB: a key held aside on the
// cell the lab found it read from, or none).
function applyOp(bytes, cursor, page, counts, key, op = newOp()) {
  if (cursor.at >= bytes.length) throw new Error('a damaged run: the log ends early');
  const first = firstByte(bytes, cursor, op);
  const kind = first & 7;
  op.kind = kind;
  op.a = op.b = op.markA = op.markB = HELD_ASIDE;
  switch (kind) {
    case OP.read:
    case OP.read_cell:
      op.a = cellAfter(bytes, cursor, bytes[cursor.at++]);
      ++counts[READS];
      break;
    case OP.compare:
      op.relation = first >> 3 & 7;
      op.result = (first & 0x40) !== 0;
      op.a = operandField(bytes, cursor);
      op.markA = cursor.marked;
      op.b = operandField(bytes, cursor);
      op.markB = cursor.marked;
      op.keyA = keyField(bytes, cursor, first, op.markA, page, key);
      op.keyB = keyField(bytes, cursor, first, op.markB, page, key);
      ++counts[COMPARISONS];
      break;
    case OP.store:
      op.a = cellAfter(bytes, cursor, bytes[cursor.at++]);
      op.chr = bytes[cursor.at++];
      page[2 * op.a] = op.chr;
      ++counts[STORES];
      break;
    case OP.exchange:
    case OP.exchange_cells: {
      op.a = cellAfter(bytes, cursor, bytes[cursor.at++]);
      op.b = cellAfter(bytes, cursor, bytes[cursor.at++]);
      const width = kind === OP.exchange_cells ? 2 : 1;
      for (let k = 0; k < width; ++k) {
        const kept = page[2 * op.a + k];
        page[2 * op.a + k] = page[2 * op.b + k];
        page[2 * op.b + k] = kept;
      }
      ++counts[EXCHANGES];
      counts[READS] += 2;
      counts[STORES] += 2;
      break;
    }
    case OP.checkpoint:
      ++counts[CHECKPOINTS];
      break;
    default:
      throw new Error('a damaged run: operation kind ' + kind);
  }
  return op;
}

// Whether an operation names cells compared, or cells stored.
function isCompare(op) {
  return op.kind === OP.compare;
}
function isStore(op) {
  return op.kind === OP.store || op.kind === OP.exchange || op.kind === OP.exchange_cells;
}

// The state of a run after some number of its operations.
function newState(page) {
  return {
    page,
    counts: [0, 0, 0, 0, 0],
    last: null,  // the operation done last
    compared: [HELD_ASIDE, HELD_ASIDE],
    stored: [HELD_ASIDE, HELD_ASIDE],
  };
}

// The marks as the lab gives them: the last comparison's and the last
// store's or exchange's cells since the checkpoint before; the first
// operation after a checkpoint starts with none, so that at the checkpoint
// the marks are those of the operations before it.
function noteOp(state, op) {
  const { compared, stored } = state;
  if (state.last !== null && state.last.kind === OP.checkpoint) {
    compared[0] = compared[1] = stored[0] = stored[1] = HELD_ASIDE;
  }
  state.last = op;
  if (isCompare(op)) {
    compared[0] = op.markA;
    compared[1] = op.markB;
  } else if (isStore(op)) {
    stored[0] = op.a;
    stored[1] = op.b;
  }
}

// Each operation takes a byte of the log at the least, and is a checkpoint
// or a comparison at the most once: counts that say otherwise are damage.
function countsFit(info, logBytes) {
  const count = (n) => Number.isSafeInteger(n) && n >= 0;
  return count(info.operations) && count(info.checkpoints) && count(info.comparisons) &&
    info.operations <= logBytes && info.checkpoints + info.comparisons <= info.operations;
}

// The last k of 0 to most with bounds[k] <= done: the units (checkpoints or
// comparisons) done after `done` operations.
function boundsAt(bounds, most, done) {
  let low = 0;
  let high = most;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (bounds[mid] <= done) low = mid;
    else high = mid - 1;
  }
  return low;
}

// One routine's run: its log decoded once into snapshots and the operation
// count at each checkpoint.
class HeldRun {
  constructor(info, start, bytes) {
    // Found before anything is allocated for them.
    if (!countsFit(info, bytes.length)) {
      throw new Error('a damaged run: the counts of ' + info.name + ' do not fit its log');
    }
    this.info = info;
    this.key = info.key;
    this.bytes = bytes;
    this.start = start;
    this.operations = info.operations;
    this.checkpoints = info.checkpoints;
    // boundaries[k]: operations done when checkpoint k is; [0] = 0 and,
    // last, the whole run.
    this.boundaries = new Float64Array(info.checkpoints + 2);
    // The same for comparisons: comparisonBoundaries[k], operations done at
    // the k-th comparison.
    this.comparisons = info.comparisons;
    this.comparisonBoundaries = new Float64Array(info.comparisons + 2);
    this.snapshots = [];
    this.index();
  }

  index() {
    const state = newState(this.start.slice());
    const cursor = cursorAt(0, 0);
    // Two operations in turn, the last and the one before: a run of millions
    // is decoded without an object for each.
    const turns = [newOp(), newOp()];
    let k = 0;
    let c = 0;
    for (let n = 0; n < this.operations; ++n) {
      if (n % SNAPSHOT === 0) this.snapshots.push(this.snapshot(state, cursor));
      const op = applyOp(this.bytes, cursor, state.page, state.counts, this.key, turns[n & 1]);
      noteOp(state, op);
      if (op.kind === OP.checkpoint) this.boundaries[++k] = n + 1;
      else if (op.kind === OP.compare) this.comparisonBoundaries[++c] = n + 1;
    }
    if (cursor.at !== this.bytes.length || k !== this.checkpoints || c !== this.comparisons)
      throw new Error('a damaged run: the log of ' + this.info.name + ' does not match its counts');
    this.boundaries[this.checkpoints + 1] = this.operations;
    this.comparisonBoundaries[this.comparisons + 1] = this.operations;
  }

  snapshot(state, cursor) {
    return {
      page: state.page.slice(),
      counts: state.counts.slice(),
      compared: state.compared.slice(),
      stored: state.stored.slice(),
      last: state.last === null ? null : { ...state.last },
      cursor: copyCursor(cursor),
    };
  }

  // The page, counts, marks and last operation after `done` operations.
  stateAt(done) {
    done = Math.max(0, Math.min(this.operations, done));
    // From the snapshot before the last operation, so that it is decoded.
    const s = this.snapshots.length === 0 ? null :
      this.snapshots[Math.floor(Math.max(0, done - 1) / SNAPSHOT)];
    if (s === null) {
      const empty = newState(this.start.slice());
      empty.stack = this.stackAt(0);
      return empty;
    }
    const state = newState(s.page.slice());
    state.counts = s.counts.slice();
    state.compared = s.compared.slice();
    state.stored = s.stored.slice();
    state.last = s.last;
    const cursor = copyCursor(s.cursor);
    const from = Math.floor(Math.max(0, done - 1) / SNAPSHOT) * SNAPSHOT;
    for (let n = from; n < done; ++n) {
      noteOp(state, applyOp(this.bytes, cursor, state.page, state.counts, this.key));
    }
    state.stack = this.stackAt(done);
    return state;
  }

  // The first operation after `done` that `is` answers true for, and the
  // operations done just after it; null where none is left.
  nextOf(done, is) {
    done = Math.max(0, Math.min(this.operations, done));
    if (done >= this.operations) return null;
    const s = this.snapshots[Math.floor(done / SNAPSHOT)];
    const page = s.page.slice();
    const counts = s.counts.slice();
    const cursor = { ...s.cursor };
    for (let n = Math.floor(done / SNAPSHOT) * SNAPSHOT; n < this.operations; ++n) {
      const op = applyOp(this.bytes, cursor, page, counts, this.key);
      if (n >= done && is(op.kind)) return { after: n + 1, op };
    }
    return null;
  }

  // The most ranges held so far; -1 for a routine that keeps none.
  stackAt(done) {
    // As the lab counts it: the rises before the position's last operation,
    // the run's own figure at its end; -1 (none) before the first.
    if (done >= this.operations) return this.info.stack;
    let most = -1;
    for (const [at, ranges] of this.info.stack_rises) if (at < done) most = ranges;
    return most;
  }

  // The operations after `done`, in order, each with the page after it and
  // its number, to `visit` until it returns false: what the sound hears.
  visitFrom(done, visit) {
    const at = Math.floor(done / SNAPSHOT);
    const s = this.snapshots[at];
    if (!s) return;
    const page = s.page.slice();
    const counts = s.counts.slice();
    const cursor = { ...s.cursor };
    const op = newOp();
    for (let n = at * SNAPSHOT; n < this.operations; ++n) {
      applyOp(this.bytes, cursor, page, counts, this.key, op);
      if (n >= done && !visit(op, page, n + 1)) return;
    }
  }

  // The key this run's routine sees in a cell of `page`.
  keyIn(page, cell) {
    return keyInCell(this.key, page, cell);
  }

  // The checkpoint done last after `done` operations.
  checkpointOf(done) {
    return boundsAt(this.boundaries, this.checkpoints, done);
  }
}

// The race clock: `tick` in the pace's units (checkpoints, operations or
// comparisons) and `sub` operations past it, for a step by operation; each
// run's position follows from it alone. The lab's view model keeps the same
// rule (src/lab/view/watch_model.cpp: position_at, clock_of and the steps); the
// scripted-keys test holds the two together.
class Race {
  constructor(runs, pace) {
    this.runs = runs;
    this.pace = pace;
    this.tick = 0;
    this.sub = 0;
    this.length = Math.max(0, ...runs.map((r) => this.finish(r)));
  }

  units(run) {
    if (this.pace === 'program') return run.checkpoints;
    if (this.pace === 'comparisons') return run.comparisons;
    return run.operations;
  }

  // Operations done at the k-th unit; past the last, the whole run.
  unitOperation(run, k) {
    if (k <= 0) return 0;
    if (this.pace === 'operations' || k > this.units(run)) return Math.min(k, run.operations);
    return (this.pace === 'program' ? run.boundaries : run.comparisonBoundaries)[k];
  }

  // Units done after `done` operations.
  unitsAt(run, done) {
    if (this.pace === 'operations') return Math.max(0, Math.min(done, run.operations));
    const bounds = this.pace === 'program' ? run.boundaries : run.comparisonBoundaries;
    return boundsAt(bounds, this.units(run), done);
  }

  // The tick at which a run is over; a run of none of the pace's units
  // still takes one, so that its operations can be stepped through.
  finish(run) {
    return run.operations === 0 ? 0 : Math.max(this.units(run), 1);
  }

  // Operations done by `run` at the clock.
  doneBy(run, tick = this.tick, sub = this.sub) {
    const finish = this.finish(run);
    if (tick >= finish) return run.operations;
    const here = this.unitOperation(run, tick);
    const next = tick + 1 >= finish ? run.operations : this.unitOperation(run, tick + 1);
    return Math.min(here + sub, Math.max(here, next - 1));
  }

  // The clock that shows `run` after `done` operations.
  clockOf(run, done) {
    const finish = this.finish(run);
    if (done >= run.operations) return [finish, 0];
    const tick = Math.min(this.unitsAt(run, done), finish - 1);
    return [tick, done - this.unitOperation(run, tick)];
  }

  at(tick, sub = 0) {
    this.tick = Math.max(0, Math.min(this.length, tick));
    this.sub = this.tick >= this.length ? 0 : Math.max(0, sub);
  }

  // A step by checkpoint (`byCheckpoint`) or by operation of the focused
  // run, on or back. At pace program a checkpoint is a tick; a focus
  // already over leaves the others to step a tick at a time.
  step(focused, byCheckpoint, on) {
    if (byCheckpoint && this.pace === 'program') {
      return this.at(on || this.sub === 0 ? this.tick + (on ? 1 : -1) : this.tick);
    }
    const finish = this.finish(focused);
    if (on ? this.tick >= finish : this.tick > finish) return this.at(this.tick + (on ? 1 : -1));
    const done = this.doneBy(focused);
    let to = Math.max(0, done + (on ? 1 : -1));
    if (byCheckpoint) {
      const k = focused.checkpointOf(done);
      const at = k > 0 ? focused.boundaries[k] : 0;
      if (on) to = k < focused.checkpoints ? focused.boundaries[k + 1] : focused.operations;
      else to = at < done ? at : (k > 1 ? focused.boundaries[k - 1] : 0);
    }
    this.at(...this.clockOf(focused, to));
  }
}

// The marks of a state, compared first, each cell once: [cell, kind].
function marksOf(state) {
  const marks = [];
  const add = (cell, kind) => {
    if (cell >= 0 && !marks.some((m) => m[0] === cell)) marks.push([cell, kind]);
  };
  for (const c of state.compared) add(c, 'compared');
  for (const c of state.stored) add(c, 'stored');
  return marks;
}

// h:mm:ss.mmm
function clockText(ms) {
  const s = Math.floor(ms / 1000);
  const pad = (v, n = 2) => String(v).padStart(n, '0');
  return Math.floor(s / 3600) + ':' + pad(Math.floor(s / 60) % 60) + ':' + pad(s % 60) + '.' +
    pad(ms % 1000, 3);
}

// The lesson view without the page: the keys' actions on the race, playing
// time, and what each panel says, every rule from the lab's data (`view`).
class LessonView {
  constructor(data, runs) {
    this.data = data;
    this.view = data.view;
    this.runs = runs;
    this.race = new Race(runs, data.pace);
    this.pauseMs = this.view.unit_ms;  // the lab's: a checkpoint of no pause still shows
    this.playing = false;
    this.speed = 0;
    this.carry = 0;
    this.focus = 0;
    this.helpShown = false;
    this.predict = new predicting.Predict(this.view.predict, OP, marksOf);
    this.codeShown = true;
  }

  // The action of a browser key, or undefined.
  actionOf(key) {
    const row = this.view.keys.find((k) => k.key === key);
    return row && row.action;
  }

  get slowest() { return this.view.slowest; }
  get fastest() { return this.view.slowest + this.view.speeds.length - 1; }
  finished() { return this.race.tick >= this.race.length; }

  act(action) {
    if (this.predict.act(this, action)) return;
    const race = this.race;
    const tenth = Math.max(1, Math.ceil(race.length / 10));
    const step = (tick) => {
      this.playing = false;
      this.carry = 0;
      if (tick !== undefined) race.at(tick);
    };
    const focused = this.runs[this.focus];
    const moves = {
      play_pause: () => {
        if (this.finished()) {
          race.at(0);
          this.carry = 0;
          this.playing = race.length > 0;
        } else {
          this.playing = !this.playing;
        }
      },
      checkpoint_on: () => { step(); race.step(focused, true, true); },
      checkpoint_back: () => { step(); race.step(focused, true, false); },
      operation_on: () => { step(); race.step(focused, false, true); },
      operation_back: () => { step(); race.step(focused, false, false); },
      faster: () => { this.speed = Math.min(this.fastest, this.speed + 1); },
      slower: () => { this.speed = Math.max(this.slowest, this.speed - 1); },
      home: () => step(0),
      end: () => step(race.length),
      tenth_back: () => step(race.tick - tenth),
      tenth_on: () => step(race.tick + tenth),
      focus: () => { this.focus = (this.focus + 1) % this.runs.length; },
      keys: () => { this.helpShown = !this.helpShown; },
      code: () => { this.codeShown = !this.codeShown; },
    };
    if (moves[action]) moves[action]();
  }

  // Real time played: the clock runs at unit_ms a unit at x1; the part of
  // a tick is carried to the next frame. True when the clock moved.
  advance(ms) {
    if (!this.playing || this.finished()) return false;
    this.carry += ms * Math.pow(2, this.speed) / this.pauseMs;
    const whole = Math.floor(this.carry);
    if (whole < 1) return false;
    this.carry -= whole;
    this.race.at(whole >= this.race.length ? this.race.length : this.race.tick + whole);
    if (this.finished()) {
      this.playing = false;
      this.carry = 0;
    }
    return true;
  }

  statusWord() {
    return this.view.status[this.finished() ? 2 : this.playing ? 0 : 1];
  }

  statusText() {
    return this.statusWord() + '  pace: ' + this.data.pace + ', ' +
      this.view.speeds[this.speed - this.slowest] + '  ' + clockText(this.race.tick * this.pauseMs);
  }

  positionText() {
    return this.race.tick + ' of ' + this.race.length + ' ' + this.view.unit;
  }

  // What panel i shows: its state, marks, counts, result, time and words.
  panel(i) {
    const run = this.runs[i];
    const race = this.race;
    const done = race.doneBy(run);
    const state = run.stateAt(done);
    const counts = state.counts;
    const values = {
      comparisons: counts[COMPARISONS],
      reads: counts[READS],
      stores: counts[STORES],
      exchanges: counts[EXCHANGES],
      checkpoints: counts[CHECKPOINTS] + '/' + run.checkpoints,
      stack: state.stack < 0 ? '-' : state.stack,
    };
    const over = done >= run.operations;
    return {
      done,
      state,
      marks: marksOf(state),
      counts: this.view.counts.map(([name, label]) => label + ' ' + values[name]).join(' '),
      result: over ? this.view.results[i] : '',
      time: clockText(Math.min(race.tick, race.finish(run)) * this.pauseMs),
      words: !this.playing && state.last ?
        operationWords(this.data.glyphs, done, state.last, state.page, counts[CHECKPOINTS],
          this.view.colours, run.key === 'cell') : '',
    };
  }
}

// "'A' (65)", with the key where it is not the character's code.
function characterWords(glyphs, code, key = code) {
  const glyph = String.fromCodePoint(glyphs[code & 0xff]);
  return "'" + glyph + "' (" + code + (key !== code ? ', key ' + key : '') + ')';
}

// A whole cell as the views say it: "'A' yellow on blue".
function cellWords(glyphs, colours, character, attribute) {
  return "'" + String.fromCodePoint(glyphs[character & 0xff]) + "' " +
    notes.attributeWords(colours, attribute & 0xff);
}

function operandWords(glyphs, cell, key, colours) {
  const where = cell === HELD_ASIDE ? 'the character held aside ' : 'cell ' + cell + ' ';
  return where + (colours ? cellWords(glyphs, colours, key & 0xff, key >> 8 & 0xff) :
    characterWords(glyphs, key & 0xff, key));
}

// The operation numbered n as `ravelbox-lab trace --format text` says it;
// given the colour menu's names (`colours`), as the views say it: a whole
// cell read or exchanged, and a key compared where `cellKeys`, as its
// character and colours (the lab's view_words).
function operationWords(glyphs, n, op, page, checkpoint, colours = null, cellKeys = false) {
  const chr = (cell) => page[2 * cell];
  const whole = (cell) => cellWords(glyphs, colours, chr(cell), page[2 * cell + 1]);
  switch (op.kind) {
    case OP.read:
      return n + ' read cell ' + op.a + ' ' + characterWords(glyphs, chr(op.a));
    case OP.read_cell:
      if (colours) return n + ' read whole cell ' + op.a + ': ' + whole(op.a);
      return n + ' read whole cell ' + op.a + ' ' + characterWords(glyphs, chr(op.a)) +
        ', attribute ' + page[2 * op.a + 1];
    case OP.compare: {
      const keyColours = cellKeys ? colours : null;
      return n + ' compare ' + operandWords(glyphs, op.a, op.keyA, keyColours) + ' with ' +
        operandWords(glyphs, op.b, op.keyB, keyColours) + ': ' +
        RELATION_WORDS[op.relation][op.result ? 0 : 1];
    }
    case OP.store:
      return n + ' store ' + characterWords(glyphs, op.chr) + ' into cell ' + op.a;
    case OP.exchange_cells:
      if (colours) {
        return n + ' exchange whole cells ' + op.a + ' and ' + op.b + ', now ' + whole(op.a) +
          ' and ' + whole(op.b);
      }
    // falls through: the trace says both kinds of exchange alike
    case OP.exchange:
      return n + (op.kind === OP.exchange ? ' exchange cells ' : ' exchange whole cells ') + op.a +
        ' and ' + op.b + ', now ' + characterWords(glyphs, chr(op.a)) + ' and ' +
        characterWords(glyphs, chr(op.b));
    default:
      return n + ' checkpoint ' + checkpoint;
  }
}

// The buttons: the class each is found by, the action of the keys' table it
// does, its label and its title.
const BUTTONS = [
  ['home', 'home', '|\u25c0', 'start (Home)'],
  ['checkpointBack', 'checkpoint_back', '\u25c0\u25c0', 'the checkpoint before (Left)'],
  ['operationBack', 'operation_back', '\u25c1', 'an operation back (,)'],
  ['play', 'play_pause', '\u25b6', 'play or pause (Space)'],
  ['operationForward', 'operation_on', '\u25b7', 'an operation on (.)'],
  ['checkpointForward', 'checkpoint_on', '\u25b6\u25b6', 'the next checkpoint (Right)'],
  ['end', 'end', '\u25b6|', 'end (End)'],
  ['slower', 'slower', '\u2212', 'slower (-)'],
  ['faster', 'faster', '+', 'faster (+)'],
  ['keys', 'keys', '?', 'the keys (?)'],
];

// The page's data checked whole before anything is drawn or allocated for
// it: a damaged page says so in one sentence and shows nothing half made.
const MOST_RUNS = 4;
const MOST_LOG_BYTES = 1 << 30;  // far above the log of any run of one page
const KEYS_OF_A_CELL = ['bits_6_to_0', 'cell', 'character', 'unsigned_character', 'none'];
const PACES = ['program', 'operations', 'comparisons'];

function checkData(data) {
  const fail = (what) => { throw new Error(what); };
  const count = (n, most = Number.MAX_SAFE_INTEGER) => Number.isSafeInteger(n) && n >= 0 && n <= most;
  const strings = (list, n) => Array.isArray(list) && (n === undefined || list.length === n) &&
    list.every((x) => typeof x === 'string');
  if (typeof data !== 'object' || data === null) fail('its data is not an object');
  if (typeof data.start !== 'string') fail('its start page is missing');
  if (!Array.isArray(data.glyphs) || data.glyphs.length !== 256 ||
      !data.glyphs.every((g) => count(g, 0x10ffff))) fail('its glyphs are not 256 code points');
  if (!strings(data.palette, 16) || !data.palette.every((c) => /^#[0-9a-f]{6}$/i.test(c))) {
    fail('its palette is not 16 colours');
  }
  if (!PACES.includes(data.pace)) fail('its pace is not one the player knows');
  if (!Array.isArray(data.runs) || data.runs.length < 1 || data.runs.length > MOST_RUNS) {
    fail('it holds no runs, or more than ' + MOST_RUNS);
  }
  data.runs.forEach((run, i) => {
    const what = 'run ' + (i + 1);
    if (typeof run !== 'object' || run === null) fail(what + ' is not an object');
    if (typeof run.name !== 'string' || typeof run.data !== 'string') fail(what + ' has no name or log');
    if (!KEYS_OF_A_CELL.includes(run.key)) fail(what + ' has no key the player knows');
    if (!count(run.bytes, MOST_LOG_BYTES)) fail(what + ' says no length of its log');
    if (!countsFit(run, run.bytes)) fail('the counts of ' + what + ' do not fit its log');
    if (!Number.isSafeInteger(run.stack) || run.stack < -1 || !Array.isArray(run.stack_rises) ||
        !run.stack_rises.every((r) => Array.isArray(r) && r.length === 2 && count(r[0]) &&
          count(r[1]))) {
      fail('the ranges of ' + what + ' are not counts');
    }
    if (typeof run.in_order !== 'boolean') fail(what + ' does not say whether it is in order');
    if (run.code !== undefined && !(Array.isArray(data.codes) && count(run.code, data.codes.length - 1) &&
        typeof data.codes[run.code].file === 'string' && typeof data.codes[run.code].text === 'string')) {
      fail('the code of ' + what + ' is missing');
    }
  });
  const view = data.view;
  if (typeof view !== 'object' || view === null) fail('its view is missing');
  const n = data.runs.length;
  if (!Array.isArray(view.keys) || !view.keys.every((k) => k && typeof k.key === 'string' &&
      typeof k.action === 'string')) fail('its keys are missing');
  if (!Array.isArray(view.counts) || !view.counts.every((c) => strings(c, 2))) {
    fail('its labels of the counts are missing');
  }
  if (!strings(view.status, 3) || !strings(view.speeds) || view.speeds.length === 0 ||
      !Number.isSafeInteger(view.slowest) || typeof view.unit !== 'string' ||
      !count(view.unit_ms, 1e6) || view.unit_ms < 1 ||
      typeof view.pace_help !== 'string' || !strings(view.results, n)) {
    fail('its view is not whole');
  }
  if (typeof view.marks !== 'object' || view.marks === null || !count(view.marks.compared, 255) ||
      !count(view.marks.stored, 255)) fail('its marks are not attributes');
  const predict = view.predict;
  if (typeof predict !== 'object' || predict === null || typeof predict.words !== 'object' ||
      !Array.isArray(predict.moves) || !Array.isArray(predict.keys) ||
      !predicting.MARKS.every((m) => count(predict.colours && predict.colours[m], 255))) {
    fail('its words of predicting are missing');
  }
  Sound.checkRules(data.sound, n);
}

function startPageOf(data) {
  const start = decodeBase64(data.start);
  if (start.length !== 2 * CELLS) throw new Error('its start page is not ' + 2 * CELLS + ' bytes');
  return start;
}

// The page's runs read from its data: the start page and each run's log
// indexed. Any damage ends in one sentence, "This lesson page is damaged: ...".
async function loadLesson(data) {
  try {
    checkData(data);
    const start = startPageOf(data);
    const runs = [];
    for (const info of data.runs) {
      const bytes = await inflateRaw(decodeBase64(info.data), info.bytes);
      if (bytes.length !== info.bytes) throw new Error('the log of ' + info.name + ' is cut short');
      runs.push(new HeldRun(info, start, bytes));
    }
    return { start, runs };
  } catch (e) {
    throw new Error('This lesson page is damaged: ' + String(e && e.message).replace(/^a damaged run: /, '') +
      '.');
  }
}

if (typeof module !== 'undefined') {
  module.exports = {
    SNAPSHOT, OP, HELD_ASIDE, COMPARISONS, READS, STORES, EXCHANGES, CHECKPOINTS, BUTTONS,
    decodeBase64, inflateRaw, keyInCell, HeldRun, Race, LessonView, marksOf, operationWords,
    clockText, loadLesson,
  };
}

// The page itself.
if (typeof document !== 'undefined') {
  const element = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  const ROWS = CELLS / COLUMNS;
  const pageLayout = typeof require === 'function' ? require('./layout.js') : ravelboxLayout;
  const FONT = '"DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';

  // The attribute a highlighted cell is drawn in, by its mark: 1 compared,
  // 2 stored, as the lab's view says.
  function markAttribute(data, mark) {
    return mark === 1 ? data.view.marks.compared : data.view.marks.stored;
  }
  // Predicting's marks after them, 3 on, in predicting.MARKS' order.
  const predictAttributes = (data) => predicting.MARKS.map((m) => data.view.predict.colours[m]);

  // The font's cell at 100px: its advance and the height of its box, from
  // the top of the highest glyph to the bottom of the lowest, so that a cell
  // as high as the box lets the line-drawing glyphs meet.
  let fontCell = null;
  function measureFont() {
    if (fontCell) return fontCell;
    const context = document.createElement('canvas').getContext('2d');
    context.font = '100px ' + FONT;
    const m = context.measureText('M');
    const ascent = m.fontBoundingBoxAscent ?? 80;
    const descent = m.fontBoundingBoxDescent ?? 20;
    fontCell = { advance: m.width / 100, ascent: ascent / 100, height: (ascent + descent) / 100 };
    return fontCell;
  }

  // The block glyphs drawn as rectangles, so that they fill their cells:
  // [code point, left, top, right, bottom] as parts of the cell.
  const BLOCKS = [
    [0x2588, 0, 0, 1, 1],
    [0x2580, 0, 0, 1, 0.5],
    [0x2584, 0, 0.5, 1, 1],
    [0x258c, 0, 0, 0.5, 1],
    [0x2590, 0.5, 0, 1, 1],
  ];

  // A canvas one cell in size to draw a look on and read it back.
  function scratchFor(cell) {
    const canvas = document.createElement('canvas');
    canvas.width = cell.width;
    canvas.height = cell.height;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.font = cell.font + 'px ' + FONT;
    g.textAlign = 'center';
    g.textBaseline = 'alphabetic';
    return g;
  }

  // A cell `height` CSS pixels high (rounded down, so never larger than
  // asked) in whole device pixels, as wide as the font's advance.
  function cellOf(height) {
    const font = measureFont();
    const h = Math.max(2, Math.floor(height * (window.devicePixelRatio || 1)));
    const px = h / font.height;
    return { width: Math.max(1, Math.floor(font.advance * px)), height: h, font: px,
      baseline: font.ascent * px };
  }

  // A grid of cells on a canvas, in whole device pixels so that every glyph
  // stays sharp. Each look (a number) is drawn once by `drawLook` and kept
  // as pixels; a frame puts only the cells whose look changed, by runs
  // within a row.
  class CellCanvas {
    constructor(drawLook, options) {
      this.drawLook = drawLook;
      this.canvas = element('canvas');
      this.canvas.setAttribute('aria-hidden', 'true');
      this.context = this.canvas.getContext('2d', options);
      this.columns = 0;
      this.rows = 0;
      this.cell = null;
      this.shown = new Int32Array(0);
    }

    // `columns` by `rows` cells `height` CSS pixels high (rounded down, so
    // never larger than asked), as wide as the font's advance.
    size(columns, rows, height) {
      const ratio = window.devicePixelRatio || 1;
      const cell = cellOf(height);
      const w = cell.width;
      const h = cell.height;
      const sameGrid = columns === this.columns && rows === this.rows;
      if (sameGrid && this.cell && this.cell.width === w && this.cell.height === h) return;
      // A new size loses what the canvas held: every cell again.
      const looks = sameGrid ? this.shown : null;
      this.columns = columns;
      this.rows = rows;
      this.cell = cell;
      this.scratch = scratchFor(this.cell);
      this.kept = [];
      this.canvas.width = columns * w;
      this.canvas.height = rows * h;
      this.canvas.style.width = columns * w / ratio + 'px';
      this.canvas.style.height = rows * h / ratio + 'px';
      this.canvas.dataset.columns = columns;
      this.canvas.dataset.rows = rows;
      this.image = this.context.createImageData(this.canvas.width, this.canvas.height);
      this.pixels = new Uint32Array(this.image.data.buffer);
      this.shown = new Int32Array(columns * rows).fill(-1);
      if (looks) this.paint(looks);
    }

    // Looks drawn another way from now on (the text's colour of a new
    // scheme): every cell again at the next paint.
    restyle(drawLook) {
      this.drawLook = drawLook;
      this.kept = [];
      this.shown.fill(-1);
    }

    // The cells whose look differs from what is drawn; a look of -1 is none.
    paint(looks) {
      const { width, height } = this.cell;
      const columns = this.columns;
      for (let i = 0; i < looks.length;) {
        if (looks[i] === this.shown[i] || looks[i] < 0) {
          ++i;
          continue;
        }
        const first = i;
        const end = (Math.floor(i / columns) + 1) * columns;
        for (; i < end && looks[i] !== this.shown[i] && looks[i] >= 0; ++i) {
          this.shown[i] = looks[i];
          this.copy(i, this.pixelsOf(looks[i]));
        }
        this.context.putImageData(this.image, 0, 0, (first % columns) * width,
          Math.floor(first / columns) * height, (i - first) * width, height);
      }
    }

    // A look's pixels, row after row, drawn and read back the first time.
    pixelsOf(look) {
      if (this.kept[look]) return this.kept[look];
      const { width, height } = this.cell;
      this.drawLook(this.scratch, look, this.cell);
      const pixels = new Uint32Array(this.scratch.getImageData(0, 0, width, height).data.buffer);
      this.kept[look] = pixels;
      return pixels;
    }

    // A look's pixels into cell i of the image.
    copy(i, from) {
      const { width, height } = this.cell;
      const stride = this.columns * width;
      let to = Math.floor(i / this.columns) * height * stride + (i % this.columns) * width;
      for (let at = 0; at < from.length; at += width, to += stride) {
        this.pixels.set(from.subarray(at, at + width), to);
      }
    }
  }

  // Draws a page's look, character | attribute << 8, in the page's colours.
  function pageLook(data) {
    return (g, look, cell) => {
      const { width, height } = cell;
      const attribute = look >> 8;
      g.fillStyle = data.palette[attribute >> 4 & 7];
      g.fillRect(0, 0, width, height);
      g.fillStyle = data.palette[attribute & 15];
      const point = data.glyphs[look & 0xff];
      const block = BLOCKS.find((b) => b[0] === point);
      if (block) {
        const [, left, top, right, bottom] = block;
        g.fillRect(Math.round(left * width), Math.round(top * height),
          Math.round((right - left) * width), Math.round((bottom - top) * height));
      } else {
        g.fillText(String.fromCodePoint(point), width / 2, cell.baseline);
      }
    };
  }

  // Draws a character of text, a code point, in `colour` on nothing.
  function textLook(colour) {
    return (g, look, cell) => {
      g.clearRect(0, 0, cell.width, cell.height);
      g.fillStyle = colour;
      g.fillText(String.fromCodePoint(look), cell.width / 2, cell.baseline);
    };
  }

  // `busy` while the player moves on and the text waits.
  function setBusy(e, busy) {
    if (busy === e.hasAttribute('aria-busy')) return;
    if (busy) e.setAttribute('aria-busy', 'true');
    else e.removeAttribute('aria-busy');
  }

  // Written only when it changes: DOM work costs the browser a restyle.
  const setText = (node, property, text) => {
    if (node[property] !== text) node[property] = text;
  };

  // One run's panel: its page and its counts on canvases, drawn cell by
  // cell, only where a cell's look changed; beside them the same as text
  // for a screen reader (and a test), written when the player stands still.
  class Panel {
    constructor(name, data, parent) {
      this.data = data;
      this.root = element('section', 'panel');
      this.root.appendChild(element('h2', 'name', name));
      this.screen = element('div', 'screen');
      this.grid = new CellCanvas(pageLook(data), { alpha: false });
      this.screen.appendChild(this.grid.canvas);
      // Out of sight, read by a screen reader and a test.
      this.text = element('pre', 'page-text hidden-text');
      this.text.setAttribute('role', 'region');
      this.text.setAttribute('aria-label', name + ': the page, ' + ROWS + ' rows of ' +
        COLUMNS + ' characters');
      this.screen.appendChild(this.text);
      this.root.appendChild(this.screen);
      this.counts = element('div', 'counts');
      this.root.appendChild(this.counts);
      this.countsText = element('span', 'counts-text hidden-text');
      this.counts.appendChild(this.countsText);
      this.words = element('div', 'words', '\u00a0');
      this.root.appendChild(this.words);
      parent.appendChild(this.root);
      this.countsGrid = new CellCanvas(textLook(getComputedStyle(this.counts).color));
      this.counts.prepend(this.countsGrid.canvas);
      this.marked = [0, markAttribute(data, 1), markAttribute(data, 2),
        ...predictAttributes(data)];
      this.looks = new Int32Array(CELLS);
      this.countsLooks = new Int32Array(0);
      this.countsColumns = 1;
      this.size = 0;
    }

    // The counts' text in the colour the page's scheme gives it.
    recolour() {
      this.countsGrid.restyle(textLook(getComputedStyle(this.counts).color));
    }

    // Cells `size` CSS pixels high (the font size of old; a cell is 1.2 of
    // it), the counts' 0.8 of that or at least 11.
    resize(size) {
      this.size = size;
      this.grid.size(COLUMNS, ROWS, size * 1.2);
      // The counts wrap to the page's width, never wider.
      this.countsColumns = Math.max(1,
        Math.floor(this.grid.canvas.width / cellOf(this.countsHeight()).width));
      // The counts' grid comes with their first lines.
      const counts = this.countsGrid;
      if (counts.columns > 0) {
        counts.size(Math.min(counts.columns, this.countsColumns), counts.rows, this.countsHeight());
      }
    }

    // The page's width in CSS pixels, which the panel's other parts keep to.
    width() {
      return this.grid.canvas.width / (window.devicePixelRatio || 1);
    }

    countsHeight() {
      return Math.max(11, this.size * 0.8) * 1.2;
    }

    // `playing`: the player moves on within a frame; the text waits until
    // it stops.
    draw(state, marks, countsText, words, focused, playing = false) {
      const page = state.page;
      for (let i = 0; i < CELLS; ++i) {
        const a = marks[i] ? this.marked[marks[i]] : page[2 * i + 1];
        this.looks[i] = page[2 * i] | (a & 0x7f) << 8;
      }
      this.grid.paint(this.looks);
      const wrapped = this.drawCounts(countsText);
      if (!playing) {
        this.write(page, marks);
        setText(this.countsText, 'textContent', wrapped);
      }
      setBusy(this.text, playing);
      setBusy(this.countsText, playing);
      setText(this.words, 'textContent', words || '\u00a0');
      this.root.classList.toggle('focused', focused);
    }

    // The counts' lines as cells, wrapped to the page's width, the grid
    // grown to the longest line; returns the lines as drawn.
    drawCounts(countsText) {
      const wrapped = pageLayout.wrapText(countsText, this.countsColumns);
      const lines = wrapped.map((l) => Array.from(l));
      // One column at the least: a canvas of no width has no pixels to put.
      const columns = Math.max(1, this.countsGrid.columns, ...lines.map((l) => l.length));
      const rows = Math.max(this.countsGrid.rows, lines.length);
      if (columns !== this.countsGrid.columns || rows !== this.countsGrid.rows) {
        this.countsGrid.size(columns, rows, this.countsHeight());
      }
      if (this.countsLooks.length !== columns * rows) this.countsLooks = new Int32Array(columns * rows);
      this.countsLooks.fill(0x20);
      lines.forEach((line, r) => line.forEach((c, k) => {
        this.countsLooks[r * columns + k] = c.codePointAt(0);
      }));
      this.countsGrid.paint(this.countsLooks);
      return wrapped.join('\n');
    }

    // The page as text, its rows as the page shows them; the attributes (in
    // hex) and the marks (one digit a cell) beside it for a test.
    write(page, marks) {
      const glyphs = this.data.glyphs;
      const rows = [];
      for (let row = 0; row < ROWS; ++row) {
        let line = '';
        for (let i = row * COLUMNS; i < (row + 1) * COLUMNS; ++i) {
          line += String.fromCodePoint(glyphs[page[2 * i]]);
        }
        rows.push(line);
      }
      let attributes = '';
      for (let i = 0; i < CELLS; ++i) attributes += page[2 * i + 1].toString(16).padStart(2, '0');
      this.text.textContent = rows.join('\n');
      this.text.dataset.attributes = attributes;
      this.text.dataset.marks = marks.join('');
    }
  }

  // The least share of its size a page keeps beside the notes.
  const NOTES_SHARE = 0.75;

  class Player {
    constructor(data) {
      this.data = data;
      this.start = decodeBase64(data.start);
      this.lesson = null;  // the view, once the runs are read
      this.frame = 0;  // the frame loop's request, while playing
      this.words = [];  // each panel's words as last drawn
      // Every listener outside the player's own elements, ended at once
      // when another page takes its place.
      this.ended = new AbortController();
      this.build();
    }

    build() {
      const main = document.getElementById('player');
      this.root = main;
      main.textContent = '';
      this.panelsBox = element('div', 'panels n' + this.data.runs.length);
      main.appendChild(this.panelsBox);
      this.controls = element('div', 'controls');
      this.controls.setAttribute('role', 'toolbar');
      this.controls.setAttribute('aria-label', 'the player');
      for (const [name, action, label, title] of BUTTONS) {
        const b = element('button', 'b-' + name, label);
        b.type = 'button';
        b.title = title;
        b.setAttribute('aria-label', title);
        b.addEventListener('click', () => this.act(action));
        // A click leaves the focus where it was, so the player's keys go on
        // working; Tab still reaches every button.
        b.addEventListener('mousedown', (e) => e.preventDefault());
        this.controls.appendChild(b);
      }
      this.slider = element('input', 'seek');
      this.slider.type = 'range';
      this.slider.min = '0';
      this.slider.value = '0';
      this.slider.setAttribute('aria-label', 'the race clock');
      this.slider.addEventListener('input', () => {
        if (this.lesson) {
          this.lesson.race.at(Number(this.slider.value));
          this.draw();
        }
      });
      // Dragged, it gives the keys back; reached by Tab, it keeps the focus.
      this.slider.addEventListener('pointerup', () => this.slider.blur());
      this.controls.appendChild(this.slider);
      this.sound = new Sound.Sound(this.data, this.controls, this.ended.signal);
      this.status = element('span', 'status');
      this.controls.appendChild(this.status);
      main.appendChild(this.controls);
      const view = this.data.view;
      const helps = view.keys.concat(view.predict.keys).map((k) => k.help).filter((h) => h)
        .map((h) => h.replace(/ +/, ' '));
      const legend = element('div', 'legend');
      legend.appendChild(element('span', 'c hc', 'compared'));
      legend.appendChild(element('span', 'c hs', 'stored'));
      // Predicting's colours, named as the lab names them.
      for (const m of predicting.MARKS) legend.appendChild(element('span', 'c hp-' + m, view.predict.legends[m]));
      legend.appendChild(element('span', 'keys', helps.join(' \u00b7 ')));
      main.appendChild(legend);
      this.help = element('div', 'help');
      this.help.hidden = true;
      this.help.textContent = 'Keys: ' + helps.join('; ') +
        '. The ' + view.pace_help + ' (slow motion ' + this.data.slow + ').';
      main.appendChild(this.help);
      // What a screen reader says after a step: the words shown.
      this.live = element('div', 'announce hidden-text');
      this.live.setAttribute('aria-live', 'polite');
      this.live.setAttribute('aria-atomic', 'true');
      main.appendChild(this.live);
      this.notes = [];  // the routines' notes above the panels
      this.aside = 0;  // how high the notes stand above a row's pages, as last fitted
      this.panels = this.data.runs.map((info) =>
        new Panel(info.name, this.data, this.panelsBox));
      this.panels.forEach((p, i) => {
        p.grid.canvas.addEventListener('click', (e) => this.click(i, e));
        this.reachable(p, i);
        const block = notes.place(p.root, p.screen, this.data.runs[i], view);
        if (block) this.notes.push(block);
      });
      this.panes = this.data.runs.map((info, i) => {
        if (info.code === undefined) return null;
        const pane = sourcePanes.makePane(document, this.data.codes[info.code]);
        this.panels[i].root.appendChild(pane.root);
        return pane;
      });
      notes.together(this.notes, () => this.fit());
      this.style();
      this.size();
      const signal = this.ended.signal;
      window.addEventListener('resize', () => this.fit(), { signal });
      this.followRatio();
      // A new scheme colours the counts' text anew.
      const scheme = window.matchMedia('(prefers-color-scheme: dark)');
      scheme.addEventListener('change', () => {
        for (const p of this.panels) p.recolour();
        this.redraw();
      }, { signal });
      document.addEventListener('keydown', (e) => this.key(e), { signal });
    }

    // A new ratio of device pixels (a zoom, another screen) draws the
    // canvases again at it, so that they stay sharp.
    followRatio() {
      const ratio = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      ratio.addEventListener('change', () => {
        this.fit();
        this.followRatio();
      }, { once: true, signal: this.ended.signal });
    }

    // A panel reached by Tab or a click is the focused one (Tab goes on from
    // panel to panel and then to the controls, and out of the player); a
    // tap or click on its page plays or pauses, unless a handler on the page
    // (picking cells) has taken it by preventDefault.
    reachable(panel, i) {
      const root = panel.root;
      root.tabIndex = 0;
      root.setAttribute('role', 'group');
      root.setAttribute('aria-label', this.data.runs[i].name +
        ': the player\'s keys act here; a tap on the page plays or pauses');
      root.addEventListener('focus', () => {
        if (!this.lesson || this.lesson.focus === i) return;
        this.lesson.focus = i;
        this.draw();
      });
      panel.screen.addEventListener('click', (e) => {
        if (!e.defaultPrevented) this.act('play_pause');
      });
    }

    // Says `text` once to a screen reader, politely: after a step, never
    // while playing (a predict mode or any other part may call it too).
    announce(text) {
      setText(this.live, 'textContent', text);
    }

    // What a step says: the focused panel's words (named in a race), or
    // the race's position where no operation is done yet; a speed its speed,
    // the keys' help shown its text.
    spoken(action) {
      const lesson = this.lesson;
      if (action === 'faster' || action === 'slower') return lesson.view.speeds[lesson.speed - lesson.slowest];
      if (action === 'keys') return lesson.helpShown ? this.help.textContent : '';
      const words = this.words[lesson.focus];
      const said = words || lesson.positionText();
      return this.panels.length > 1 ? this.data.runs[lesson.focus].name + ': ' + said : said;
    }

    // The legend's swatches in the colours of the cells they name.
    style() {
      const attributes = [markAttribute(this.data, 1), markAttribute(this.data, 2),
        ...predictAttributes(this.data)];
      const names = ['.hc', '.hs', ...predicting.MARKS.map((m) => '.hp-' + m)];
      const rules = names.map((name, i) => {
        const a = attributes[i];
        return '.legend ' + name + '{color:' + this.data.palette[a & 15] + ';background:' +
          this.data.palette[a >> 4 & 7] + '}';
      });
      const sheet = element('style');
      sheet.textContent = rules.join('\n');
      document.head.appendChild(sheet);
      this.sheet = sheet;
    }

    fit() {
      this.size();
      this.redraw();
    }

    // The panels as large as the window lets them be, their notes and all:
    // side by side where they can be read so, stacked on a narrow screen.
    // A note is taller the narrower its page: each pass allows for the notes
    // as the one before found them, from the last fit's (so that a fit
    // that changes nothing sizes nothing anew). The notes take at most a
    // quarter of a page's size: the pages are what a class watches; past
    // that the page scrolls to the notes, or they are folded.
    size() {
      const font = measureFont();
      // The code panes under the pages take no room from them: the page
      // scrolls to the code, as it does to the notes past their share.
      const layout = (aside) => pageLayout.panelLayout(this.panelsBox.clientWidth,
        window.innerHeight, this.data.runs.length, font.advance / font.height * 1.2, aside);
      const least = layout(0).size * NOTES_SHARE;
      let aside = this.aside;
      for (let pass = 0; pass < 3; ++pass) {
        const { columns, size: fitted } = layout(aside);
        const size = Math.max(fitted, least);
        this.panelsBox.classList.toggle('stacked', columns === 1);
        document.documentElement.style.setProperty('--cell', size.toFixed(2) + 'px');
        for (const p of this.panels) p.resize(size);
        for (const p of this.panes || []) if (p) p.metrics = null;
        // Every part of a panel as wide as its page.
        this.panelsBox.style.setProperty('--page-width', this.panels[0].width() + 'px');
        const above = this.level(columns);
        const settled = Math.abs(above - aside) < 1;
        aside = above;
        if (settled) break;
      }
      this.aside = aside;
    }

    // The pages of panels side by side level with each other, however long
    // the notes above them; returns the most any panel has between its name
    // and its page.
    level(columns) {
      const tops = this.panels.map((p) => {
        p.screen.style.marginTop = '';
        return p.screen.getBoundingClientRect().top;
      });
      let most = 0;
      this.panels.forEach((p, i) => {
        const row = tops.slice(i - i % columns, i - i % columns + columns);
        const lower = Math.max(...row) - tops[i];
        if (lower > 0) p.screen.style.marginTop = lower + 'px';
        most = Math.max(most, tops[i] - p.root.querySelector('h2').getBoundingClientRect().bottom);
      });
      return most;
    }

    redraw() {
      if (this.lesson) this.draw();
      else this.drawStart();
    }

    // The first frame: the start pages, before the logs are decoded.
    drawStart() {
      const marks = new Uint8Array(CELLS);
      for (const p of this.panels) {
        p.draw({ page: this.start }, marks, '', '', false);
      }
      this.status.textContent = 'reading the runs\u2026';
    }

    // `loaded`: the runs already read (a page made again is read whole
    // before it takes the old one's place).
    async load(loaded = null) {
      const { runs } = loaded || await loadLesson(this.data);
      this.lesson = new LessonView(this.data, runs);
      this.slider.max = String(this.lesson.race.length);
      document.body.dataset.ready = 'true';
      this.draw();
    }

    act(action) {
      if (!this.lesson) return;
      const before = this.lesson.runs.map((r) => this.lesson.race.doneBy(r));
      this.lesson.act(action);
      this.sound.stepped(this.lesson, before);
      this.help.hidden = !this.lesson.helpShown;
      if (action === 'code') {
        for (const pane of this.panes) if (pane) sourcePanes.show(pane, this.lesson.codeShown);
        this.fit();
      }
      if (this.lesson.playing) this.run();
      this.draw();
      if (!this.lesson.playing) this.announce(this.spoken(action));
    }

    // A click or a tap on the focused panel's page picks its cell in predict mode.
    click(i, e) {
      const lesson = this.lesson;
      if (!lesson || !lesson.predict.on || i !== lesson.focus) return;
      const cell = predicting.cellAt(e.currentTarget.getBoundingClientRect(), e.clientX, e.clientY,
        COLUMNS, ROWS);
      if (cell < 0) return;
      lesson.predict.cursor = cell;
      e.preventDefault();  // a pick, not a tap that plays
      lesson.predict.pickCell(lesson, cell);
      this.draw();
      this.announce(this.spoken('pick'));
    }

    // The player's keys where the focus is in the player (or nowhere), but
    // for those the focused control keeps; Tab is the browser's, moving
    // the focus, so that it never stays caught in the player.
    key(e) {
      if (e.ctrlKey || e.altKey || e.metaKey || !this.lesson || e.defaultPrevented) return;
      if (e.key === 'Tab') return;
      const target = e.target;
      const here = [document, document.body, document.documentElement].includes(target) ||
        this.root.contains(target);
      if (!here || pageLayout.controlKeeps(target, e.key)) return;
      const action = this.lesson.actionOf(e.key);
      if (!action) return;
      e.preventDefault();
      this.act(action);
    }

    // One frame loop at a time: a pause and a play within one frame would
    // otherwise leave two loops running, each adding to the carry.
    run() {
      cancelAnimationFrame(this.frame);
      let last = performance.now();
      const frame = (now) => {
        if (!this.lesson.playing) return;
        const from = this.lesson.race.tick;
        const moved = this.lesson.advance(now - last);
        last = now;
        if (moved) this.sound.frame(this.lesson, from);
        if (moved) this.draw();
        if (this.lesson.playing) this.frame = requestAnimationFrame(frame);
      };
      this.frame = requestAnimationFrame(frame);
    }

    // The player gone: its listeners, its frame loop, its sound, its style.
    end() {
      this.ended.abort();
      cancelAnimationFrame(this.frame);
      if (this.lesson) this.lesson.playing = false;
      this.sound.end();
      this.sheet.remove();
    }

    draw() {
      const lesson = this.lesson;
      const marks = new Uint8Array(CELLS);
      this.panels.forEach((p, i) => {
        const shown = lesson.panel(i);
        marks.fill(0);
        for (const [cell, kind] of shown.marks) marks[cell] = kind === 'compared' ? 1 : 2;
        for (const [cell, mark] of lesson.predict.marks(lesson, i)) {
          marks[cell] = 3 + predicting.MARKS.indexOf(mark);
        }
        // The question and the grade in the focused panel's words.
        const asked = lesson.predict.on && i === lesson.focus ? lesson.predict.line(lesson) : '';
        // Two lines: the counts, then the run's result and time.
        const countsText = shown.counts + '\n' + (shown.result ? shown.result + '  ' : '') + shown.time;
        p.draw(shown.state, marks, countsText, asked || shown.words,
          this.data.runs.length > 1 && i === lesson.focus, lesson.playing);
        this.words[i] = asked || shown.words;
        const pane = this.panes[i];
        if (pane) {
          sourcePanes.show(pane, lesson.codeShown);
          sourcePanes.light(pane, sourcePanes.litLine(shown.state));
        }
      });
      setText(this.slider, 'value', String(lesson.race.tick));
      if (!lesson.playing) this.slider.setAttribute('aria-valuetext', lesson.positionText());
      setText(this.status, 'textContent', lesson.statusText() + '  ' + lesson.positionText());
      setText(this.controls.querySelector('.b-play'), 'textContent', lesson.playing ? '||' : '\u25b6');
    }
  }

  // A damaged page shows its one sentence in place of the player.
  const refuse = (sentence) => {
    document.getElementById('player').textContent = sentence;
    document.body.dataset.damaged = 'true';
  };

  // Why the data cannot be played, in one sentence; null where it can.
  const refusalOf = (data) => {
    if (data && data.version !== 1) {
      return 'This page holds runs of data version ' + data.version +
        ', which this player cannot read.';
    }
    try {
      checkData(data);
      startPageOf(data);
    } catch (e) {
      return 'This lesson page is damaged: ' + e.message + '.';
    }
    return null;
  };

  // A page made again played in place of `old`: read whole first, so that
  // where it cannot be read the old page plays on and the sentence says why.
  const playInstead = async (data, old) => {
    const refusal = refusalOf(data);
    if (refusal) throw new Error(refusal);
    const loaded = await loadLesson(data);
    old.end();
    // The heading and the tab say what plays.
    if (typeof data.title === 'string') {
      const heading = document.querySelector('h1');
      if (heading) heading.textContent = data.title;
      document.title = data.title;
    }
    const player = new Player(data);
    player.drawStart();
    await player.load(loaded);
    return player;
  };

  const start = () => {
    let data;
    try {
      data = JSON.parse(document.getElementById('lesson-data').textContent);
    } catch (e) {
      return refuse('This lesson page is damaged: its data is not JSON.');
    }
    const refusal = refusalOf(data);
    if (refusal) return refuse(refusal);
    let player = new Player(data);
    player.drawStart();
    document.body.dataset.firstFrame = String(performance.now());
    player.load().then(() => ownPage.build(document, {
      data,
      inflate: (text, bytes) => inflateRaw(decodeBase64(text), bytes),
      play: async (next) => { player = await playInstead(next, player); },
      announce: (text) => player.announce(text),
    }), (e) => refuse(e.message));
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
