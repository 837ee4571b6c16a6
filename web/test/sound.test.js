// The page's notes against the lab's: the lab's sound_notes driver
// (RAVELBOX_SOUND_NOTES) lists every note of a race from the description;
// the player's sound, fed the race frame by frame as the page plays it,
// must hear the same operations at the same onsets and pitches.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const p = require('../player.js');
const sound = require('../sound.js');
const { lab, tempDir, makePage, pageData } = require('./lesson.js');

const driver = process.env.RAVELBOX_SOUND_NOTES;
const skip = !lab ? 'RAVELBOX_LAB names no lab' :
  !driver ? 'RAVELBOX_SOUND_NOTES names no driver' : false;

function labNotes(args, speed) {
  const speedArgs = speed === 0 ? [] : ['--speed', 'x' + (speed < 0 ? '1/' + (1 << -speed) : 1 << speed)];
  return execFileSync(driver, [...args, ...speedArgs], { encoding: 'utf8' })
    .split('\n').filter((l) => l.length > 0).map((l) => JSON.parse(l));
}

// The race played in frames of `steps` ticks in turn, as uneven as a
// browser's, each frame's notes as the sound would schedule them.
async function pageNotes(args, speed, steps) {
  const data = pageData(makePage(tempDir(), 'race.html', args));
  const view = new p.LessonView(data, (await p.loadLesson(data)).runs);
  const race = view.race;
  const notes = [];
  for (let k = 0; race.tick < race.length; ++k) {
    const from = race.tick;
    race.at(Math.min(race.length, from + steps[k % steps.length]));
    notes.push(...sound.notesBetween(race, view.runs, from, race.tick, speed, data.view.unit_ms,
      data.sound));
  }
  return notes;
}

// [what, the lab's arguments, speed, frames' ticks]
const races = [
  ['one run of 16 cells at pace operations', ['heap_sort', '--count', '16', '--pace', 'operations'],
    0, [1, 3, 17, 2]],
  ['a race of three at pace program, one without a key',
    ['quicksort', 'heap_sort', 'your_sort', '--page', '3', '--count', '300', '--pace', 'program'],
    0, [5, 1, 40]],
  ['a race of two at pace comparisons, slow 8, x1/4',
    ['shell_sort_1', 'bubble_sort', '--count', '64', '--pace', 'comparisons', '--slow', '8'],
    -2, [1, 2, 7]],
  ['a race of four at x64', ['bubble_sort', 'shuttle_sort', 'shell_sort_1', 'quicksort', '--count',
    '200'], 6, [700, 3000, 64]],
];

for (const [what, args, speed, steps] of races) {
  test('the page hears the lab\'s notes: ' + what, { skip }, async () => {
    const expected = labNotes(args, speed);
    const heard = (await pageNotes(args, speed, steps))
      .sort((a, b) => a.onset_ms - b.onset_ms || a.panel - b.panel);
    assert.ok(expected.length > 3, 'the race sounds');
    assert.strictEqual(heard.length, expected.length);
    heard.forEach((note, i) => {
      const want = expected[i];
      const where = 'note ' + i;
      assert.deepStrictEqual([note.panel, note.operation, note.onset_ms, note.key],
        [want.panel, want.operation, want.onset_ms, want.key], where);
      assert.ok(Math.abs(note.hz - want.hz) < 1e-9 * want.hz, where + ': ' + note.hz + ' Hz');
    });
  });
}

test('a key\'s pitch: the page\'s lowest key 120 Hz, its highest 1300, even steps of pitch', () => {
  const rules = { low_hz: 120, high_hz: 1300 };
  const panel = { low: 32, high: 126 };
  const cases = [[32, 120], [126, 1300], [79, Math.sqrt(120 * 1300)], [0, 120], [200, 1300]];
  for (const [key, hz] of cases) {
    assert.ok(Math.abs(sound.pitchHz(key, panel, rules) - hz) < 1e-9, 'key ' + key);
  }
  assert.ok(Math.abs(sound.pitchHz(7, { low: 7, high: 7 }, rules) - Math.sqrt(120 * 1300)) < 1e-9,
    'one key only: the middle');
});

test('a slot\'s note is among its first look_ahead operations, the first of them that sounds',
  { skip: lab ? false : 'RAVELBOX_LAB names no lab' }, async () => {
    const data = pageData(makePage(tempDir(), 'fast.html', ['shuttle_sort', '--count', '400',
      '--pace', 'operations']));
    const view = new p.LessonView(data, (await p.loadLesson(data)).runs);
    const [run] = view.runs;
    const race = view.race;
    const speed = 4;
    const slotAt = (n) => sound.slotOf(sound.onsetMs(race, run, 1, speed, n), data.sound);
    for (const lookAhead of [1, 2, 16]) {
      const rules = { ...data.sound, look_ahead: lookAhead };
      const notes = sound.notesBetween(race, view.runs, 0, race.length, speed, 1, rules);
      assert.ok(notes.length > 20, 'look_ahead ' + lookAhead);
      for (const note of notes) {
        // The slot's opener: the first operation with its slot.
        let opener = note.operation;
        while (opener > 1 && slotAt(opener - 1) === slotAt(note.operation)) --opener;
        assert.ok(note.operation - opener < lookAhead, 'operation ' + note.operation);
        // Those before it in the slot make no sound.
        run.visitFrom(opener - 1, (op, page, k) => {
          if (k >= note.operation) return false;
          assert.ok(op.kind > 2, 'operation ' + k + ' sounds before the note');
          return true;
        });
      }
    }
  });
