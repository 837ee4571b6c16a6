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
        words: s.words, marks: s.marks,
      };
    }),
  };
}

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
async function bothSides(args) {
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
    for (const [when, page, watch] of await bothSides(args)) {
      assert.deepStrictEqual(page, watch, when);
    }
  });
}
