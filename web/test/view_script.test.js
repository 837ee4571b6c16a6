// One script of keys through the watch's model (the lab's view_script,
// RAVELBOX_VIEW_SCRIPT) and through the player's view under Node, compared
// after every key: the clock, the status, each panel's position, page,
// counts, result, time, words and marks.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const p = require('../player.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const driver = process.env.RAVELBOX_VIEW_SCRIPT;
const skip = !lab ? 'RAVELBOX_LAB names no lab' :
  !driver ? 'RAVELBOX_VIEW_SCRIPT names no driver' : false;

// Steps both ways by operation and by checkpoint, the tenths, Home, End, the
// speeds, playing time, Space at the end (a replay), Tab.
const script = [
  'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft', '.', '.', '.', ',', 'ArrowLeft',
  'ArrowLeft', 'ArrowLeft', ',', 'PageDown', '.', 'ArrowRight', 'PageDown', 'PageUp', '+', '+',
  '-', 'Space', 'advance 37.5', 'advance 16.7', 'Space', 'Tab', '.', '.', 'ArrowRight', ',',
  'ArrowLeft', 'Tab', 'ArrowRight', 'End', 'ArrowRight', '.', ',', 'ArrowLeft', 'Space',
  'advance 16.7', 'Space', 'Home', '-', '-', '-', '-', '-', '-', 'Space', 'advance 400',
  'advance 400', 'PageDown', 'Tab', 'End', ',', ',', 'ArrowLeft', 'Tab', 'PageUp', '=', '+',
  '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', 'Space',
  'advance 1000', 'Space', 'advance 3', 'Tab', 'Tab', 'End', '.', 'Home', ',', 'ArrowLeft',
];

// FNV-1a, as the driver hashes a page.
function fnv(page) {
  let h = 2166136261;
  for (const b of page) h = Math.imul(h ^ b, 16777619) >>> 0;
  return h;
}

// The player's state in the driver's words.
function stateOf(view) {
  return {
    tick: view.race.tick,
    sub: view.race.sub,
    status: view.statusText(),
    position: view.positionText(),
    panels: view.runs.map((_, i) => {
      const s = view.panel(i);
      return {
        done: s.done, page: fnv(s.state.page), counts: s.counts, result: s.result, time: s.time,
        words: s.words, marks: s.marks, predict_marks: view.predict.marks(view, i),
      };
    }),
    predict: view.predict.on ? view.predict.line(view) : '',
  };
}

// Predicting: in and out, the cursor each way and off the page's edge, a
// wrong answer, a right one (the cursor walked onto the cells the watch's
// first move names is the script's own: see predictScript), a store's
// answer, steps and a play that end a question, Tab to the next routine.
const predictKeys = [
  'ArrowRight', 'p', 'ArrowUp', 'ArrowLeft', 'ArrowDown', 'ArrowRight', 'ArrowRight', 'Enter',
  'ArrowDown', 'Enter', 'Enter', 'Enter', 'ArrowLeft', 'Enter', 'ArrowRight', 'Enter', '.',
  'Enter', 'Tab', 'Enter', 'Enter', 'ArrowRight', 'Enter', 'Enter', 'p', 'ArrowDown', 'Enter',
  'p', 'End', 'Enter', 'Enter', 'Home', 'Enter', 'Space', 'Enter', 'p', 'Enter', 'Enter', 'p',
];

async function lessonView(file) {
  const data = pageData(file);
  return new p.LessonView(data, (await p.loadLesson(data)).runs);
}

const races = [
  ['two on a random page at pace operations',
    ['quicksort', 'heap_sort', '--page', '3', '--pace', 'operations', '--slow', '2']],
  ['two on a random page at pace comparisons',
    ['heap_sort', 'quicksort', '--page', '5', '--pace', 'comparisons', '--slow', '4']],
  ['four on a shaped page at pace program, one without a key',
    ['radix_exchange', 'quicksort', 'your_sort', 'shell_sort_2', '--shape', 'descending',
      '--pace', 'program', '--slow', '2']],
  ['four on a shaped page at pace operations',
    ['singleton_sort', 'quicksort', 'median_of_3_quicksort', 'heap_sort', '--shape',
      'nearly-sorted', '--pace', 'operations', '--slow', '8']],
];

// Both sides after every key of the script, as [what, page, watch].
async function bothSides(args, script) {
  const view = await lessonView(makePage(tempDir(), 'race.html', args));
  const lines = execFileSync(driver, args, { input: script.join('\n') + '\n', encoding: 'utf8' })
    .split('\n').filter((l) => l.length > 0).map((l) => JSON.parse(l));
  assert.strictEqual(lines.length, script.length + 1);
  const steps = [['at the start', stateOf(view), lines[0]]];
  script.forEach((key, n) => {
    if (key.startsWith('advance ')) view.advance(Number(key.slice(8)));
    else view.act(view.actionOf(key === 'Space' ? ' ' : key));
    steps.push(['after key ' + (n + 1) + ', ' + key, stateOf(view), lines[n + 1]]);
  });
  return steps;
}

for (const [what, args] of races) {
  test('the watch and the page after every key: ' + what, { skip }, async () => {
    for (const [when, page, watch] of await bothSides(args, script)) {
      assert.deepStrictEqual(page, watch, when);
    }
  });
}

// The script's right answers: the cursor walked to the next move's cells
// by the arrows, found from the page's side and then checked on both.
function toCell(from, cell) {
  const keys = [];
  const rows = Math.floor(cell / 80) - Math.floor(from / 80);
  for (let k = 0; k < Math.abs(rows); ++k) keys.push(rows > 0 ? 'ArrowDown' : 'ArrowUp');
  const at = from + rows * 80;
  for (let k = 0; k < Math.abs(cell - at); ++k) keys.push(cell > at ? 'ArrowRight' : 'ArrowLeft');
  return keys;
}

async function rightAnswers(args) {
  const view = await lessonView(makePage(tempDir(), 'predict.html', args));
  const keys = [...predictKeys];
  for (const k of keys) view.act(view.actionOf(k === 'Space' ? ' ' : k));
  // Then predicting again: two right answers by the keys, the first with
  // its cells the other way round.
  const more = ['p'];
  view.act('predict');
  for (let n = 0; n < 2; ++n) {
    const move = view.predict.next(view);
    const cells = n === 0 ? [move.cells[1], move.cells[0]] : move.cells;
    for (const [i, cell] of cells.entries()) {
      const walk = toCell(view.predict.cursor, cell);
      for (const k of walk) view.act(view.actionOf(k));
      more.push(...walk, 'Enter');
      view.act('pick');
      assert.strictEqual(i === 0 || view.predict.right, true);
    }
  }
  return keys.concat(more);
}

test('the watch and the page after every key of predicting, a right and a wrong answer',
  { skip }, async () => {
    for (const [what, args] of races.slice(0, 3)) {
      const keys = await rightAnswers(args);
      const steps = await bothSides(args, keys);
      for (const [when, page, watch] of steps) assert.deepStrictEqual(page, watch, what + ', ' + when);
      const last = steps[steps.length - 1][1];
      assert.match(last.predict, /Right: /, what);
    }
  });
