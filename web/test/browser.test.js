// The lesson page in a real browser, offline: a race of two routines stepped
// by keys and buttons, sought at random, played and ended; what the page
// shows (read from the DOM) against the trace replayed by the test.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { execFileSync } = require('node:child_process');
const { lab, tempDir, makePage, pageData, replayTrace, traceLines } = require('./lesson.js');
const { missing, launch, openPage } = require('./browser.js');

const lacking = missing() || (lab ? '' : 'RAVELBOX_LAB names no lab');
const skip = lacking || false;

const routines = ['quicksort', 'heap_sort'];
const args = ['--count', '300', '--page', '4'];
// Each checkpoint a tick, whatever the default pace of a race.
const pace = ['--pace', 'program'];

// What the panels show: per panel its cells' glyphs and classes, its counts
// and its words.
async function shown(page) {
  return page.$$eval('.panel', (panels) => panels.map((p) => ({
    glyphs: Array.from(p.querySelectorAll('.screen .c'), (c) => c.textContent),
    classes: Array.from(p.querySelectorAll('.screen .c'), (c) => c.className),
    counts: p.querySelector('.counts').textContent,
    words: p.querySelector('.words').textContent,
  })));
}

// The panels equal the routines' pages after `k` checkpoints each (or
// their ends): the glyphs of the sorted cells, and every cell's colours.
function assertAt(panels, traces, glyphs, k, what) {
  panels.forEach((panel, i) => {
    const t = traces[i];
    // The last checkpoint's tick shows the run over.
    const want = k < t.at.length - 1 ? t.at[k].chars : t.end.chars;
    const got = panel.glyphs.slice(0, want.length);
    assert.deepStrictEqual(got, want.map((c) => String.fromCodePoint(glyphs[c])),
      routines[i] + ' ' + what);
    for (const c of panel.classes) assert.match(c, /^c f0 b7( h[cs])?$/, what);
  });
}

// The counts line in the view's labels, as the watch has them.
function countsOf(text) {
  const n = (name) => Number(text.match(new RegExp(name + ' (\\d+)'))[1]);
  return {
    comparisons: n('cmp'), reads: n('reads'), stores: n('stores'),
    exchanges: n('exch'), checkpoints: n('ck'),
  };
}

async function tickOf(page) {
  const status = await page.$eval('.status', (s) => s.textContent);
  return Number(status.match(/(\d+) of \d+/)[1]);
}

if (lacking) console.log('skipped: ' + lacking);

test('a race of two routines, offline, played, stepped and sought', { skip }, async () => {
  const dir = tempDir();
  const file = makePage(dir, 'race.html', [...routines, ...args, ...pace]);
  const text = fs.readFileSync(file, 'utf8');
  // No network address anywhere in the file.
  assert.doesNotMatch(text, /:\/\/|\bwww\./i);
  const data = pageData(file);
  const traces = routines.map((r) => replayTrace(r, args));
  const longest = Math.max(...traces.map((t) => t.at.length));
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    const glyphs = data.glyphs;
    assertAt(await shown(page), traces, glyphs, 0, 'at the start');

    // Right five times, Left twice: the 5th, then the 3rd checkpoint.
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
    assertAt(await shown(page), traces, glyphs, 5, 'after Right x5');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    const third = await shown(page);
    assertAt(third, traces, glyphs, 3, 'after Left x2');
    third.forEach((p, i) => assert.strictEqual(countsOf(p.counts).checkpoints, 3, routines[i]));
    // Paused, each panel says its last operation: the checkpoint.
    third.forEach((p, i) => assert.strictEqual(p.words,
      traces[i].at[3].operations + ' checkpoint 3'));

    // '.' one operation on: each panel says the operation after its 3rd
    // checkpoint as the text trace does; ',' back.
    await page.keyboard.press('.');
    const after = await shown(page);
    after.forEach((p, i) => {
      const n = traces[i].at[3].operations + 1;
      const lines = traceLines(routines[i], args, 'text');
      const first = lines.indexOf('then one line per operation, numbered from 1:') + 1;
      assert.strictEqual(p.words, lines[first + n - 1], routines[i]);
    });
    await page.keyboard.press(',');
    assertAt(await shown(page), traces, glyphs, 3, 'after . and ,');

    // Buttons: three checkpoints on, then the start.
    for (let i = 0; i < 3; ++i) await page.click('.b-checkpointForward');
    assertAt(await shown(page), traces, glyphs, 6, 'after the button x3');
    await page.click('.b-checkpointBack');
    assertAt(await shown(page), traces, glyphs, 5, 'after the back button');
    await page.click('.b-home');
    assertAt(await shown(page), traces, glyphs, 0, 'after the start button');

    // Random positions through the slider, each page at its checkpoint.
    let seed = 20;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let i = 0; i < 8; ++i) {
      const k = Math.floor(random() * longest);
      await page.$eval('.seek', (s, v) => {
        s.value = String(v);
        s.dispatchEvent(new Event('input'));
      }, k);
      assertAt(await shown(page), traces, glyphs, k, 'sought to ' + k);
    }

    // The slider to the middle and back: the start page.
    for (const v of [Math.floor(longest / 2), 0]) {
      await page.$eval('.seek', (s, value) => {
        s.value = String(value);
        s.dispatchEvent(new Event('input'));
      }, v);
    }
    assertAt(await shown(page), traces, glyphs, 0, 'slider to the middle and back');

    // '-' and '+': the speed shown, down to the slowest and up again.
    for (let i = 0; i < 8; ++i) await page.keyboard.press('-');
    assert.match(await page.$eval('.status', (s) => s.textContent), / x1\/16 /);
    for (let i = 0; i < 7; ++i) await page.keyboard.press('+');
    assert.match(await page.$eval('.status', (s) => s.textContent), / x8 /);
    for (let i = 0; i < 7; ++i) await page.keyboard.press('-');

    // Played until it moves at x1/16, then paused: the pages of the tick it
    // stopped at. At x1 the whole race is well under a second, which a
    // loaded machine can spend between two steps of the test: the race
    // would end and the click start it again.
    await page.keyboard.press(' ');
    // Until the first checkpoint is shown, however late the frames come.
    await page.waitForFunction(() =>
      Number(document.querySelector('.status').textContent.match(/(\d+) of/)[1]) > 0);
    await page.click('.b-play');
    assert.match(await page.$eval('.status', (s) => s.textContent), /^paused  pace: program, x1\/16 /);
    const tick = await tickOf(page);
    assert.ok(tick > 0 && tick < longest, 'it played and has not ended: ' + tick);
    assertAt(await shown(page), traces, glyphs, tick, 'paused at ' + tick);

    // End: the finished pages, in order, and compare's counts.
    await page.keyboard.press('End');
    const end = await shown(page);
    assertAt(end, traces, glyphs, longest + 1, 'at the end');
    const figures = JSON.parse(execFileSync(lab, ['compare', ...routines.map((r) => ['--routine', r]).flat(),
      ...args, '--format', 'json'], { encoding: 'utf8' })).routines;
    end.forEach((p, i) => {
      const f = figures[i];
      assert.deepStrictEqual(countsOf(p.counts), {
        comparisons: f.comparisons, reads: f.reads, stores: f.stores, exchanges: f.exchanges,
        checkpoints: f.checkpoints,
      });
      assert.match(p.counts, /in order, (1st|2nd)/);
    });
    // The race's length is the most checkpoints, which status and panel both say.
    const most = longest - 1;
    assert.match(await page.$eval('.status', (s) => s.textContent),
      new RegExp('^finished  pace: program, x1/16  .*  ' + most + ' of ' + most + ' checkpoints$'));
    // Home: the start again; PgDn: a tenth of the race.
    await page.keyboard.press('Home');
    await page.keyboard.press('PageDown');
    assert.strictEqual(await tickOf(page), Math.ceil(most / 10));

    // ? shows the help, which names the keys.
    assert.ok(await page.$eval('.help', (h) => h.hidden));
    await page.keyboard.press('?');
    assert.ok(!(await page.$eval('.help', (h) => h.hidden)));
    assert.match(await page.$eval('.help', (h) => h.textContent), /Space pause, play on/);

    // The table and the plot below the panels.
    assert.match(await page.$eval('pre.compare', (e) => e.textContent), /quicksort/);
    assert.ok(await page.$('.plot svg polyline, .plot svg path'));
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

test('the panels fit the window, wide or narrow', { skip }, async () => {
  const file = makePage(tempDir(), 'fit.html', [...routines, ...args]);
  const { browser, close } = await launch();
  try {
    for (const viewport of [{ width: 1600, height: 1000 }, { width: 800, height: 600 }]) {
      const { page, faults } = await openPage(browser, file, viewport);
      const box = await page.$eval('.panels', (e) => e.getBoundingClientRect().right);
      assert.ok(box <= viewport.width, 'panels end at ' + box + ' in ' + viewport.width);
      assert.deepStrictEqual(faults, []);
      await page.close();
    }
  } finally {
    await close();
  }
});

// Space pressed three times within one frame (play, pause, play): one frame
// loop runs, not two adding their time to the carry.
test('play, pause and play within a frame run one frame loop', { skip }, async () => {
  const file = makePage(tempDir(), 'loop.html', ['quicksort', ...args]);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    const most = await page.evaluate(() => new Promise((done) => {
      const request = window.requestAnimationFrame.bind(window);
      const cancel = window.cancelAnimationFrame.bind(window);
      const pending = new Set();
      let mostPending = 0;
      window.requestAnimationFrame = (f) => {
        const id = request((t) => { pending.delete(id); f(t); });
        pending.add(id);
        mostPending = Math.max(mostPending, pending.size);
        return id;
      };
      window.cancelAnimationFrame = (id) => { pending.delete(id); cancel(id); };
      const space = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: ' ' }));
      space();
      space();
      space();
      request(() => request(() => done(mostPending)));
    }));
    assert.strictEqual(most, 1);
    assert.match(await page.$eval('.status', (s) => s.textContent), /^playing /);
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});
