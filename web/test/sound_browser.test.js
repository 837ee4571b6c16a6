// The page's sound in a real browser: no AudioContext before the learner
// asks for sound (the browsers' autoplay rule), one made by "Sound on",
// notes scheduled while the race plays, m muting and unmuting, a step
// sounding the operation it shows, and no error on the console.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { lab, tempDir, makePage } = require('./lesson.js');
const { missing, launch, openPage } = require('./browser.js');

const lacking = missing() || (lab ? '' : 'RAVELBOX_LAB names no lab');
const skip = lacking || false;

// Counts the AudioContexts the page makes, before any of its scripts run.
function countContexts() {
  window.contextsMade = 0;
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      ++window.contextsMade;
    }
  };
}

const made = (page) => page.evaluate(() => window.contextsMade);
const button = (page) => page.$eval('.b-sound', (b) => ({
  text: b.textContent, pressed: b.getAttribute('aria-pressed'), notes: Number(b.dataset.notes),
}));
// The race clock's tick, from the status line.
const tick = (page) => page.$eval('.status', (s) => Number(/ (\d+) of \d+ /.exec(s.textContent)[1]));

test('sound only on a gesture: none before, one context on "Sound on", notes while playing, ' +
  'm mutes and unmutes, a step sounds its operation', { skip }, async () => {
  // Long enough to be playing throughout: millions of operations at x1.
  const file = makePage(tempDir(), 'sound.html', ['bubble_sort', '--pace', 'operations']);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file, undefined, undefined, countContexts);
    assert.deepStrictEqual(await button(page), { text: 'Sound on', pressed: 'false', notes: 0 });
    const volume = await page.$eval('label.volume', (l) => ({
      label: l.textContent.trim(), type: l.querySelector('input').type,
    }));
    assert.deepStrictEqual(volume, { label: 'Volume', type: 'range' });
    // Playing, a gesture of its own, makes no sound.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => / [1-9]\d* of /.test(document.querySelector('.status').textContent));
    assert.strictEqual(await made(page), 0);

    await page.click('.b-sound');
    assert.strictEqual(await made(page), 1);
    assert.strictEqual((await button(page)).text, 'Sound off');
    await page.waitForFunction(() => Number(document.querySelector('.b-sound').dataset.notes) > 5);

    await page.keyboard.press('m');
    const muted = await button(page);
    assert.deepStrictEqual([muted.text, muted.pressed], ['Sound on', 'false']);
    // Muted while the clock plays on a thousand operations: not a note more.
    const from = await tick(page);
    await page.waitForFunction((t) => Number(/ (\d+) of \d+ /.exec(
      document.querySelector('.status').textContent)[1]) > t + 1000, {}, from);
    assert.strictEqual((await button(page)).notes, muted.notes);

    await page.keyboard.press('m');
    assert.strictEqual((await button(page)).text, 'Sound off');
    await page.waitForFunction((n) => Number(document.querySelector('.b-sound').dataset.notes) > n,
      {}, muted.notes);
    assert.strictEqual(await made(page), 1, 'one context, made once');

    // Paused, a step of one operation sounds it if it is a comparison or a
    // read, and nothing else.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => /^paused/.test(document.querySelector('.status').textContent));
    const kinds = new Set();
    for (let i = 0; i < 12; ++i) {
      const was = (await button(page)).notes;
      await page.keyboard.press('.');
      const words = await page.$eval('.panel .words', (w) => w.textContent);
      const sounds = /^\d+ (compare|read) /.test(words);
      kinds.add(sounds);
      assert.strictEqual((await button(page)).notes, was + (sounds ? 1 : 0), words);
    }
    assert.deepStrictEqual([...kinds].sort(), [false, true], 'steps of both kinds');
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});
