// What each routine does and costs, as the page carries and says it, and
// the words of an operation on a whole cell, as the page says them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const p = require('../player.js');
const notes = require('../notes.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const skip = lab ? false : 'RAVELBOX_LAB names no lab';

const COLOURS = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'white', 'dark gray',
  'light blue', 'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'bright white'];

test('an attribute in the colour menu\'s words, as the lab says it', () => {
  const cases = [[0x70, 'black on white'], [0x1e, 'yellow on blue'], [0x4f, 'bright white on red'],
    [0xf8, 'dark gray on white, blinking']];
  for (const [a, words] of cases) assert.strictEqual(notes.attributeWords(COLOURS, a), words);
});

test('a run without a whole note shows nothing', () => {
  const view = { measured: [['comparisons', 'compared']] };
  const whole = { source: 's', seen: 'w', comparisons: ['a', 'b', 'c'], moved: 'm',
    moves: ['d', 'e', 'f'], why: 'y' };
  const runs = [{ name: 'mine' }, { name: 'mine', notes: null },
    { name: 'mine', notes: { ...whole, moves: ['d', 'e'] } },
    { name: 'mine', notes: { ...whole, why: 3 } }];
  for (const info of runs) assert.deepStrictEqual(notes.notesText(info, view), [], JSON.stringify(info));
  assert.strictEqual(notes.notesText({ name: 'mine', notes: whole, comparisons: 7 }, view).length, 6);
});

// The page's data: each run's note, its figures as compare counts them on
// the same page, named as compare's legend names them.
test('each run of a page carries its note and compare\'s figures', { skip }, async () => {
  const routines = ['quicksort', 'heap_sort', 'straight_insertion', 'your_sort'];
  const args = ['--shape', 'organ-pipe', '--count', '200'];
  const data = pageData(makePage(tempDir(), 'notes.html', [...routines, ...args]));
  const figures = JSON.parse(execFileSync(lab, ['compare', ...routines.flatMap((r) => ['--routine', r]),
    ...args, '--format', 'json'], { encoding: 'utf8' })).routines;
  assert.deepStrictEqual(data.view.colours, COLOURS);
  data.runs.forEach((info, i) => {
    const lines = notes.notesText(info, data.view);
    assert.strictEqual(lines.length, 6, info.name);
    for (const line of lines) assert.ok(line.length > 12, line);
    assert.ok(lines[0].startsWith(info.name + '. '), lines[0]);
    const measured = lines[5];
    const row = figures[i];
    assert.strictEqual(row.routine, info.name);
    const stack = row.stack === null || row.stack < 0 ? '-' : String(row.stack);
    assert.strictEqual(measured, 'On this page, as compare counts: compared ' + row.comparisons +
      ', reads ' + row.reads + ', stores ' + row.stores + ', exchanges ' + row.exchanges +
      ', checkpoints ' + row.checkpoints + ', stack ' + stack, info.name);
  });
  const [quick, heap, selection, yours] = data.runs.map((info) => notes.notesText(info, data.view));
  assert.match(quick[0], /^quicksort\. C\. A\. R\. Hoare, 1961\./);
  assert.match(heap[1], /^What you see: First the page is built into a heap/);
  assert.strictEqual(selection[2], 'Comparisons (best / average / worst): n^2/2 / n^2/2 / n^2/2');
  assert.match(yours[1], /I know your sort\./);
});

// Quicksort orders by the whole cell: its reads and comparisons say each
// cell as its character and colours, as the watch does.
test('a whole cell read, compared and exchanged, in the page\'s words', { skip }, async () => {
  const data = pageData(makePage(tempDir(), 'quick.html', ['quicksort', '--count', '40']));
  const { runs } = await p.loadLesson(data);
  const view = new p.LessonView(data, runs);
  const said = [];
  for (let i = 0; i < 40; ++i) {
    view.act('operation_on');
    said.push(view.panel(0).words);
  }
  const first = execFileSync(lab, ['trace', 'quicksort', '--count', '40', '--format', 'text'],
    { encoding: 'utf8' }).split('\n');
  const ops = first.slice(first.indexOf('then one line per operation, numbered from 1:') + 1);
  const glyph = (code) => String.fromCodePoint(data.glyphs[code]);
  said.forEach((words, n) => {
    const trace = ops[n];
    const read = trace.match(/^(\d+) read whole cell (\d+) '.*' \((\d+)\), attribute 112$/);
    if (read) {
      assert.strictEqual(words, read[1] + ' read whole cell ' + read[2] + ': \'' + glyph(+read[3]) +
        '\' black on white');
      return;
    }
    if (trace.includes(' compare ')) {
      assert.doesNotMatch(words, /key/);
      assert.match(words, /^\d+ compare (cell \d+|the character held aside) '.' black on white with (cell \d+|the character held aside) '.' black on white: /);
      assert.strictEqual(words.replace(/ '.' black on white/g, ''),
        trace.replace(/ '.' \(\d+, key \d+\)/g, ''));
      return;
    }
    if (trace.includes(' exchange whole cells ')) {
      assert.match(words, /, now '.' black on white and '.' black on white$/);
      return;
    }
    assert.strictEqual(words, trace);
  });
  assert.ok(said.some((w) => / compare /.test(w)) && said.some((w) => / read whole cell /.test(w)));
});
