// The lesson page's player. It plays what the lab recorded, never a routine
// of its own: each run is the lab's own packed log of operations (see
// src/lab/run_log.cpp for the bytes), applied to the start page, with a copy
// of the page, the counts and the marks every SNAPSHOT operations so that a
// seek anywhere replays at most that many. In Node the same file gives its logic
// to the tests.
'use strict';

const SNAPSHOT = 4096;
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
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function inflateRaw(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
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
    default:
      return 0;
  }
}

// An operation as decoded: one shape for every kind, so that the engine
// keeps one.
function newOp() {
  return { kind: 0, a: HELD_ASIDE, b: HELD_ASIDE, markA: HELD_ASIDE, markB: HELD_ASIDE, keyA: 0,
    keyB: 0, relation: 0, result: false, chr: 0 };
}

// The decoder's place in a log: where the next operation starts, and the
// cell the next delta counts from.
function cursorAt(at, previousCell) {
  return { at, previousCell, marked: HELD_ASIDE };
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
  const first = bytes[cursor.at++];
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
    done: 0,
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

// One routine's run: its log decoded once into snapshots and the operation
// count at each checkpoint.
class HeldRun {
  constructor(info, start, bytes) {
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
      throw new Error('a damaged run: ' + this.info.name);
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
      cursor: { ...cursor },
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
    const cursor = { ...s.cursor };
    const from = Math.floor(Math.max(0, done - 1) / SNAPSHOT) * SNAPSHOT;
    for (let n = from; n < done; ++n) {
      noteOp(state, applyOp(this.bytes, cursor, state.page, state.counts, this.key));
    }
    state.done = done;
    state.stack = this.stackAt(done);
    return state;
  }

  // The most ranges held so far; -1 for a routine that keeps none.
  stackAt(done) {
    if (this.info.stack < 0) return -1;
    let most = 0;
    for (const [at, ranges] of this.info.stack_rises) if (at <= done) most = ranges;
    return most;
  }

  // The checkpoint done last after `done` operations.
  checkpointOf(done) {
    let low = 0;
    let high = this.checkpoints;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.boundaries[mid] <= done) low = mid;
      else high = mid - 1;
    }
    return low;
  }
}

// "1st", "2nd", "3rd", "4th".
function ordinal(n) {
  return n + (['th', 'st', 'nd', 'rd'][n] || 'th');
}

// The operations of several runs kept in step. At pace program the clock
// counts checkpoints, and `sub` operations past them (a step by operation);
// at pace operations it counts operations.
class Race {
  constructor(runs, pace) {
    this.runs = runs;
    this.pace = pace;
    this.tick = 0;
    this.sub = 0;
    this.focus = 0;
    this.length = Math.max(...runs.map((r) => this.finish(r)));
  }

  // The tick at which a run is done.
  finish(run) {
    if (this.pace === 'operations') return run.operations;
    const last = run.boundaries[run.checkpoints];
    return run.operations > last ? run.checkpoints + 1 : run.checkpoints;
  }

  // Operations done by `run` at the clock's position.
  doneBy(run, tick = this.tick, sub = this.sub) {
    if (this.pace === 'operations') return Math.min(tick, run.operations);
    if (tick >= this.finish(run)) return run.operations;
    const here = run.boundaries[tick];
    const next = run.boundaries[tick + 1];
    return Math.min(here + sub, Math.max(here, next - 1));
  }

  at(tick, sub = 0) {
    this.tick = Math.max(0, Math.min(this.length, Math.round(tick)));
    this.sub = this.tick >= this.length ? 0 : sub;
  }

  checkpointForward() {
    if (this.pace === 'program') return this.at(this.tick + 1);
    const run = this.runs[this.focus];
    const done = this.doneBy(run);
    const k = run.checkpointOf(done);
    this.at(k < run.checkpoints ? run.boundaries[k + 1] : run.operations);
  }

  checkpointBack() {
    if (this.pace === 'program') return this.sub > 0 ? this.at(this.tick) : this.at(this.tick - 1);
    const run = this.runs[this.focus];
    const done = Math.min(this.tick, run.operations);
    let k = run.checkpointOf(done);
    if (k > 0 && run.boundaries[k] === done) --k;
    this.at(run.boundaries[k]);
  }

  operationForward() {
    if (this.pace === 'operations') return this.at(this.tick + 1);
    const run = this.runs[this.focus];
    if (this.tick >= this.length) return;
    // A focus that has finished leaves the others to step by checkpoint.
    if (this.tick >= this.finish(run)) return this.at(this.tick + 1);
    const next = this.tick + 1 >= this.finish(run) ? run.operations : run.boundaries[this.tick + 1];
    if (run.boundaries[this.tick] + this.sub + 1 >= next) this.at(this.tick + 1);
    else this.at(this.tick, this.sub + 1);
  }

  operationBack() {
    if (this.pace === 'operations') return this.at(this.tick - 1);
    if (this.sub > 0) return this.at(this.tick, this.sub - 1);
    if (this.tick === 0) return;
    const run = this.runs[this.focus];
    const t = Math.min(this.tick - 1, this.finish(run) - 1);
    const span = run.boundaries[t + 1] - run.boundaries[t];
    this.at(this.tick - 1, Math.max(0, span - 1));
  }

  // 1st, 2nd, ... of a finished run: the runs done at an earlier tick come first.
  place(run) {
    const mine = this.finish(run);
    return 1 + this.runs.filter((r) => this.finish(r) < mine).length;
  }
}

// "'A' (65)", with the key where it is not the character's code.
function characterWords(glyphs, code, key = code) {
  const glyph = String.fromCodePoint(glyphs[code & 0xff]);
  return "'" + glyph + "' (" + code + (key !== code ? ', key ' + key : '') + ')';
}

function operandWords(glyphs, cell, key) {
  const where = cell === HELD_ASIDE ? 'the character held aside ' : 'cell ' + cell + ' ';
  return where + characterWords(glyphs, key & 0xff, key);
}

// The operation numbered n as `ravelbox-lab trace --format text` says it.
function operationWords(glyphs, n, op, page, checkpoint) {
  const chr = (cell) => page[2 * cell];
  switch (op.kind) {
    case OP.read:
      return n + ' read cell ' + op.a + ' ' + characterWords(glyphs, chr(op.a));
    case OP.read_cell:
      return n + ' read whole cell ' + op.a + ' ' + characterWords(glyphs, chr(op.a)) +
        ', attribute ' + page[2 * op.a + 1];
    case OP.compare:
      return n + ' compare ' + operandWords(glyphs, op.a, op.keyA) + ' with ' +
        operandWords(glyphs, op.b, op.keyB) + ': ' + RELATION_WORDS[op.relation][op.result ? 0 : 1];
    case OP.store:
      return n + ' store ' + characterWords(glyphs, op.chr) + ' into cell ' + op.a;
    case OP.exchange:
    case OP.exchange_cells:
      return n + (op.kind === OP.exchange ? ' exchange cells ' : ' exchange whole cells ') + op.a +
        ' and ' + op.b + ', now ' + characterWords(glyphs, chr(op.a)) + ' and ' +
        characterWords(glyphs, chr(op.b));
    default:
      return n + ' checkpoint ' + checkpoint;
  }
}

// Speeds as powers of two: x1/16 to x4096.
const SLOWEST = -4;
const FASTEST = 12;
function speedText(power) {
  return power < 0 ? 'x1/' + (1 << -power) : 'x' + (1 << power);
}

// A time in seconds as h:mm:ss.mmm: a checkpoint's pause is a millisecond or more.
function clockText(seconds) {
  const ms = Math.floor(seconds * 1000 + 0.5);
  const s = Math.floor(ms / 1000);
  const pad = (v, n = 2) => String(v).padStart(n, '0');
  return Math.floor(s / 3600) + ':' + pad(Math.floor(s / 60) % 60) + ':' + pad(s % 60) + '.' +
    pad(ms % 1000, 3);
}

// Seconds of the race so far for a run: at pace program each checkpoint
// pauses, at pace operations each operation, as the watch counts them.
function secondsOf(race, run, done, pauseMs) {
  if (race.pace === 'operations') return done * pauseMs / 1000;
  return run.checkpointOf(done) * pauseMs / 1000;
}

// The player's keys: the key as the browser names it, the action, the help.
const KEYS = [
  [' ', 'play', 'Space play/pause'],
  ['ArrowRight', 'checkpointForward', 'Right/Left a checkpoint'],
  ['ArrowLeft', 'checkpointBack', ''],
  ['.', 'operationForward', './, an operation'],
  [',', 'operationBack', ''],
  ['+', 'faster', '+/- speed'],
  ['-', 'slower', ''],
  ['Home', 'home', 'Home/End start/end'],
  ['End', 'end', ''],
  ['PageDown', 'tenthForward', 'PgUp/PgDn a tenth'],
  ['PageUp', 'tenthBack', ''],
  ['Tab', 'focusNext', 'Tab focus'],
  ['?', 'help', '? help'],
];

// The buttons, each an action of the keys' table.
const BUTTONS = [
  ['home', '|\u25c0', 'start (Home)'],
  ['checkpointBack', '\u25c0\u25c0', 'a checkpoint back (Left)'],
  ['operationBack', '\u25c0', 'an operation back (,)'],
  ['play', '\u25b6', 'play or pause (Space)'],
  ['operationForward', '\u25b6', 'an operation forward (.)'],
  ['checkpointForward', '\u25b6\u25b6', 'a checkpoint forward (Right)'],
  ['end', '\u25b6|', 'end (End)'],
  ['slower', '\u2212', 'slower (-)'],
  ['faster', '+', 'faster (+)'],
];

if (typeof module !== 'undefined') {
  module.exports = {
    SNAPSHOT, OP, HELD_ASIDE, ESCAPE, HELD_UNMARKED, HELD_MARKED, COMPARISONS, READS, STORES, EXCHANGES, CHECKPOINTS, KEYS,
    decodeBase64, inflateRaw, keyInCell, applyOp, cursorAt, HeldRun, Race, operationWords,
    speedText, clockText, ordinal, secondsOf, SLOWEST, FASTEST,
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

  class Panel {
    constructor(run, data, parent) {
      this.run = run;
      this.data = data;
      this.root = element('section', 'panel');
      this.root.appendChild(element('h2', 'name', run.info.name));
      this.screen = element('div', 'screen');
      this.cells = [];
      this.shown = new Int32Array(CELLS).fill(-1);
      for (let row = 0; row < CELLS / COLUMNS; ++row) {
        const line = element('div', 'row');
        for (let column = 0; column < COLUMNS; ++column) {
          const cell = element('span', 'c');
          line.appendChild(cell);
          this.cells.push(cell);
        }
        this.screen.appendChild(line);
      }
      this.root.appendChild(this.screen);
      this.counts = element('div', 'counts');
      this.words = element('div', 'words', '\u00a0');
      this.root.appendChild(this.counts);
      this.root.appendChild(this.words);
      parent.appendChild(this.root);
    }

    draw(state, marks, countsText, words, focused) {
      const page = state.page;
      for (let i = 0; i < CELLS; ++i) {
        const c = page[2 * i];
        const a = page[2 * i + 1];
        const look = c | a << 8 | marks[i] << 16;
        if (this.shown[i] === look) continue;
        this.shown[i] = look;
        const span = this.cells[i];
        span.textContent = String.fromCodePoint(this.data.glyphs[c]);
        span.className = 'c f' + (a & 15) + ' b' + (a >> 4 & 7) +
          (marks[i] === 1 ? ' hc' : marks[i] === 2 ? ' hs' : '');
      }
      this.counts.textContent = countsText;
      this.words.textContent = words || '\u00a0';
      this.root.classList.toggle('focused', focused);
    }
  }

  class Player {
    constructor(data) {
      this.data = data;
      this.start = decodeBase64(data.start);
      this.playing = false;
      this.speed = 0;
      this.carry = 0;
      this.frame = 0;  // the frame loop's request, while playing
      this.unitMs = data.pause_ms;
      this.build();
    }

    build() {
      const main = document.getElementById('player');
      main.textContent = '';
      this.panelsBox = element('div', 'panels n' + this.data.runs.length);
      main.appendChild(this.panelsBox);
      this.controls = element('div', 'controls');
      for (const [action, label, title] of BUTTONS) {
        const b = element('button', 'b-' + action, label);
        b.title = title;
        b.setAttribute('aria-label', title);
        b.addEventListener('click', () => this.act(action));
        // Never focused: Space and the arrows stay the player's keys.
        b.tabIndex = -1;
        b.addEventListener('mousedown', (e) => e.preventDefault());
        this.controls.appendChild(b);
      }
      this.slider = element('input', 'seek');
      this.slider.type = 'range';
      this.slider.min = '0';
      this.slider.value = '0';
      this.slider.setAttribute('aria-label', 'position in the longest run');
      this.slider.addEventListener('input', () => {
        if (this.race) {
          this.race.at(Number(this.slider.value));
          this.draw();
        }
      });
      this.slider.addEventListener('change', () => this.slider.blur());
      this.controls.appendChild(this.slider);
      this.status = element('span', 'status');
      this.controls.appendChild(this.status);
      main.appendChild(this.controls);
      const legend = element('div', 'legend');
      legend.appendChild(element('span', 'c hc', 'compared last'));
      legend.appendChild(element('span', 'c hs', 'stored last'));
      legend.appendChild(element('span', 'keys', KEYS.map((k) => k[2]).filter((h) => h).join(' \u00b7 ')));
      main.appendChild(legend);
      this.help = element('div', 'help');
      this.help.hidden = true;
      this.help.textContent = 'Keys: ' + KEYS.map((k) => k[2]).filter((h) => h).join('; ') +
        '. Pace ' + this.data.pace + ', slow motion ' + this.data.slow + ': at x1 every ' +
        (this.data.pace === 'program' ? 'checkpoint' : 'operation') + ' pauses ' +
        this.data.pause_ms + ' ms, as the program\'s slow motion does.';
      main.appendChild(this.help);
      this.panels = this.data.runs.map((info) =>
        new Panel({ info }, this.data, this.panelsBox));
      this.style();
      this.fit();
      window.addEventListener('resize', () => this.fit());
      document.addEventListener('keydown', (e) => this.key(e));
    }

    // The page's colours as classes, from the palette the lab wrote.
    style() {
      const rules = [];
      this.data.palette.forEach((colour, n) => {
        rules.push('.f' + n + '{color:' + colour + '}');
        if (n < 8) rules.push('.b' + n + '{background:' + colour + '}');
      });
      const sheet = element('style');
      sheet.textContent = rules.join('\n');
      document.head.appendChild(sheet);
    }

    // The panels as large as the window lets them be.
    fit() {
      const n = this.data.runs.length;
      const columns = n === 1 ? 1 : 2;
      const rows = Math.ceil(n / columns);
      const width = document.documentElement.clientWidth - 24;
      const height = window.innerHeight - 150;
      const byWidth = width / columns / (COLUMNS * 0.62);
      const byHeight = height / rows / ((CELLS / COLUMNS + 4) * 1.2);
      const size = Math.max(4, Math.min(byWidth, byHeight, 22));
      document.documentElement.style.setProperty('--cell', size.toFixed(2) + 'px');
    }

    // The first frame: the start pages, before the logs are decoded.
    drawStart() {
      const marks = new Uint8Array(CELLS);
      for (const p of this.panels) {
        p.draw({ page: this.start }, marks, 'checkpoints 0 of ' + p.run.info.checkpoints, '', false);
      }
      this.status.textContent = 'reading the runs\u2026';
    }

    async load() {
      const runs = [];
      for (const info of this.data.runs) {
        const bytes = await inflateRaw(decodeBase64(info.data));
        runs.push(new HeldRun(info, this.start, bytes));
      }
      this.panels.forEach((p, i) => { p.run = runs[i]; });
      this.race = new Race(runs, this.data.pace);
      this.slider.max = String(this.race.length);
      document.body.dataset.ready = 'true';
      this.draw();
    }

    act(action) {
      if (!this.race) return;
      const race = this.race;
      const tenth = Math.max(1, Math.ceil(race.length / 10));
      const moves = {
        play: () => {
          if (!this.playing && race.tick >= race.length) race.at(0);
          this.playing = !this.playing;
          if (this.playing) this.run();
        },
        checkpointForward: () => race.checkpointForward(),
        checkpointBack: () => race.checkpointBack(),
        operationForward: () => race.operationForward(),
        operationBack: () => race.operationBack(),
        faster: () => { this.speed = Math.min(FASTEST, this.speed + 1); },
        slower: () => { this.speed = Math.max(SLOWEST, this.speed - 1); },
        home: () => race.at(0),
        end: () => race.at(race.length),
        tenthForward: () => race.at(race.tick + tenth),
        tenthBack: () => race.at(race.tick - tenth),
        focusNext: () => { race.focus = (race.focus + 1) % race.runs.length; },
        help: () => { this.help.hidden = !this.help.hidden; },
      };
      const stepping = action !== 'play' && action !== 'faster' && action !== 'slower' &&
        action !== 'help' && action !== 'focusNext';
      if (stepping) this.playing = false;
      moves[action]();
      this.draw();
    }

    key(e) {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      const row = KEYS.find((k) => k[0] === e.key);
      if (!row) return;
      // The slider and buttons keep their own keys but for ours.
      e.preventDefault();
      this.act(row[1]);
    }

    // One frame loop at a time: a pause and a play within one frame would
    // otherwise leave two loops running, each adding to the carry.
    run() {
      cancelAnimationFrame(this.frame);
      let last = performance.now();
      const frame = (now) => {
        if (!this.playing) return;
        this.carry += (now - last) * Math.pow(2, this.speed) / this.unitMs;
        last = now;
        const whole = Math.floor(this.carry);
        if (whole > 0) {
          this.carry -= whole;
          this.race.at(this.race.tick + whole);
          if (this.race.tick >= this.race.length) this.playing = false;
          this.draw();
        }
        if (this.playing) this.frame = requestAnimationFrame(frame);
      };
      this.frame = requestAnimationFrame(frame);
    }

    draw() {
      const race = this.race;
      const marks = new Uint8Array(CELLS);
      this.panels.forEach((p, i) => {
        const run = p.run;
        const done = race.doneBy(run);
        const state = run.stateAt(done);
        marks.fill(0);
        for (const c of state.compared) if (c >= 0) marks[c] = 1;
        for (const c of state.stored) if (c >= 0) marks[c] = 2;
        const counts = state.counts;
        const finished = done >= run.operations;
        const k = counts[CHECKPOINTS];
        const parts = [
          'comparisons ' + counts[COMPARISONS],
          'reads ' + counts[READS],
          'stores ' + counts[STORES],
          'exchanges ' + counts[EXCHANGES],
          'checkpoints ' + k + ' of ' + run.checkpoints,
          'most ranges ' + (state.stack < 0 ? '-' : state.stack),
          'time ' + clockText(secondsOf(race, run, done, this.data.pause_ms)),
        ];
        if (finished) {
          parts.push((run.info.in_order ? 'in order, ' : 'not in order, ') +
            ordinal(race.place(run)));
        }
        const words = !this.playing && state.last ?
          operationWords(this.data.glyphs, done, state.last, state.page, k) : '';
        // Two lines: the operations, then where the run stands.
        const countsText = parts.slice(0, 4).join('  ') + '\n' + parts.slice(4).join('  ');
        p.draw(state, marks, countsText, words, race.runs.length > 1 && i === race.focus);
      });
      this.slider.value = String(race.tick);
      this.status.textContent = (this.playing ? 'playing ' : 'paused ') +
        speedText(this.speed) + '  ' + race.tick + ' of ' + race.length +
        (race.pace === 'program' ? ' checkpoints' : ' operations');
      this.controls.querySelector('.b-play').textContent = this.playing ? '||' : '\u25b6';
    }
  }

  const start = () => {
    const data = JSON.parse(document.getElementById('lesson-data').textContent);
    if (data.version !== 1) {
      document.getElementById('player').textContent =
        'This page holds runs of data version ' + data.version + ', which this player cannot read.';
      return;
    }
    const player = new Player(data);
    player.drawStart();
    document.body.dataset.firstFrame = String(performance.now());
    player.load().catch((e) => {
      player.status.textContent = 'this page could not read its runs: ' + e.message;
      throw e;
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
