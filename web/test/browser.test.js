// The lesson page in a real browser, offline: a race of two routines stepped
// by keys and buttons, sought at random, played and ended; what the page
// shows (read from the text beside each canvas, and from the canvases'
// pixels) against the trace replayed by the test.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { lab, tempDir, makePage, pageData, replayTrace, traceLines, marksOfTrace } =
  require('./lesson.js');
const { missing, launch, openPage } = require('./browser.js');

const lacking = missing() || (lab ? '' : 'RAVELBOX_LAB names no lab');
const skip = lacking || false;

const routines = ['quicksort', 'heap_sort'];
const args = ['--count', '300', '--page', '4'];
// Each checkpoint a tick, whatever the default pace of a race.
const pace = ['--pace', 'program'];

// What the panels show, read from the text each keeps beside its canvas:
// per panel its rows, each cell's glyph, attribute and mark, its counts and
// its words.
async function shown(page) {
  const panels = await page.$$eval('.panel', (all) => all.map((p) => {
    const text = p.querySelector('.page-text');
    return {
      rows: text.textContent.split('\n'),
      attributes: text.dataset.attributes,
      marks: text.dataset.marks,
      busy: text.getAttribute('aria-busy') === 'true',
      counts: p.querySelector('.counts').textContent,
      words: p.querySelector('.words').textContent,
    };
  }));
  return panels.map((p) => {
    assert.strictEqual(p.rows.length, 24);
    for (const row of p.rows) assert.strictEqual(Array.from(row).length, 80, row);
    assert.match(p.marks, /^[012]{1920}$/);
    assert.match(p.attributes, /^[0-9a-f]{3840}$/);
    return {
      ...p,
      glyphs: p.rows.flatMap((row) => Array.from(row)),
      attributes: Array.from({ length: 1920 },
        (_, i) => parseInt(p.attributes.substr(2 * i, 2), 16)),
      marks: Array.from(p.marks, Number),
    };
  });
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
    for (const a of panel.attributes) assert.strictEqual(a, 0x70, what);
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

// The mark attributes a page draws in, by mark.
function markAttributesOf(data) {
  return [0, data.view.marks.compared, data.view.marks.stored];
}

// The whole page after each operation of a routine's trace, from the
// page's own start (all 1920 cells): characters, attributes, and the marks
// the player shows by their rule (marksOfTrace): 1 on the cells compared
// last, which win where both fall, 2 on those stored last.
function replayOperations(routine, start) {
  const page = Uint8Array.from(start);
  const lines = traceLines(routine, args, 'jsonl');
  const marked = marksOfTrace(lines);
  const after = [];
  const keep = () => {
    const [ca, cb, sa, sb] = marked[after.length];
    const marks = new Array(1920).fill(0);
    for (const c of [sa, sb]) if (c >= 0) marks[c] = 2;
    for (const c of [ca, cb]) if (c >= 0) marks[c] = 1;
    after.push({ page: page.slice(), marks });
  };
  keep();
  for (const line of lines.slice(1)) {
    const e = JSON.parse(line);
    if (e.op === 'store') page[2 * e.cell] = e.char;
    if (e.op === 'exchange' || e.op === 'exchange_cells') {
      const [a, b] = e.cells;
      for (let k = 0; k < (e.op === 'exchange' ? 1 : 2); ++k) {
        [page[2 * a + k], page[2 * b + k]] = [page[2 * b + k], page[2 * a + k]];
      }
    }
    keep();
  }
  return after;
}

// Counters in the page: the cells put on each panel's canvas, all canvas
// drawing anywhere, and the player's requests for a frame.
async function spy(page) {
  await page.evaluate(() => {
    const seen = { cells: new Map(), canvas: 0, frames: 0 };
    window.spied = seen;
    const proto = CanvasRenderingContext2D.prototype;
    const names = ['drawImage', 'fillRect', 'fillText', 'putImageData', 'getImageData', 'clearRect'];
    for (const name of names) {
      const real = proto[name];
      proto[name] = function (...a) {
        ++seen.canvas;
        if (name === 'putImageData') {
          const c = this.canvas;
          const area = c.width / c.dataset.columns * c.height / c.dataset.rows;
          const cells = a.length === 7 ? a[5] * a[6] / area : c.dataset.columns * c.dataset.rows;
          seen.cells.set(c, (seen.cells.get(c) || 0) + cells);
        }
        return real.apply(this, a);
      };
    }
    const request = window.requestAnimationFrame.bind(window);
    window.realRequest = request;
    window.requestAnimationFrame = (f) => { ++seen.frames; return request(f); };
  });
}

// The counters since the last call, and zeroed.
async function spied(page) {
  return page.evaluate(() => {
    const s = window.spied;
    const put = (selector) =>
      Array.from(document.querySelectorAll(selector), (c) => s.cells.get(c) || 0);
    const counted = {
      cells: put('.screen canvas'), counts: put('.counts canvas'), canvas: s.canvas, frames: s.frames,
    };
    s.cells.clear();
    s.canvas = 0;
    s.frames = 0;
    return counted;
  });
}

// Characters that differ, place by place, between two texts of lines.
function changedCharacters(before, after) {
  const a = before.split('\n');
  const b = after.split('\n');
  // The counts grow as a run goes on; a grid grown to a longer line is drawn
  // again whole.
  const widest = (lines) => Math.max(...lines.map((l) => Array.from(l).length));
  if (widest(b) > widest(a) || b.length > a.length) return widest(b) * b.length;
  let n = 0;
  for (let r = 0; r < Math.max(a.length, b.length); ++r) {
    const x = Array.from(a[r] || '');
    const y = Array.from(b[r] || '');
    for (let k = 0; k < Math.max(x.length, y.length); ++k) if ((x[k] || ' ') !== (y[k] || ' ')) ++n;
  }
  return n;
}

// Per panel, the counts' canvas as lines, '#' where a cell has ink and ' '
// where it has none.
async function countsInk(page) {
  return page.$$eval('.counts canvas', (canvases) => canvases.map((canvas) => {
    const columns = Number(canvas.dataset.columns);
    const rows = Number(canvas.dataset.rows);
    const width = canvas.width / columns;
    const height = canvas.height / rows;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const lines = [];
    for (let r = 0; r < rows; ++r) {
      let line = '';
      for (let k = 0; k < columns; ++k) {
        let ink = false;
        for (let y = r * height; y < (r + 1) * height && !ink; ++y) {
          for (let x = k * width; x < (k + 1) * width && !ink; ++x) {
            ink = pixels[4 * (y * canvas.width + x) + 3] > 0;
          }
        }
        line += ink ? '#' : ' ';
      }
      lines.push(line.trimEnd());
    }
    return lines.join('\n');
  }));
}

// Glyphs mostly ink, or half: their cells' commonest colour says nothing of
// the background.
const INKED = [0x2588, 0x2593, 0x2592, 0x25d8, 0x25d9, 0x258c, 0x2590, 0x2580, 0x2584];

// Per panel, the commonest colour of each cell as its canvas holds it.
async function cellColours(page) {
  return page.$$eval('.screen canvas', (canvases) => canvases.map((canvas) => {
    const width = canvas.width / 80;
    const height = canvas.height / 24;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const hex = (v) => v.toString(16).padStart(2, '0');
    return Array.from({ length: 1920 }, (_, i) => {
      const seen = new Map();
      for (let y = Math.floor(i / 80) * height; y < (Math.floor(i / 80) + 1) * height; ++y) {
        for (let x = (i % 80) * width; x < (i % 80 + 1) * width; ++x) {
          const at = 4 * (y * canvas.width + x);
          const colour = '#' + hex(pixels[at]) + hex(pixels[at + 1]) + hex(pixels[at + 2]);
          seen.set(colour, (seen.get(colour) || 0) + 1);
        }
      }
      return [...seen].sort((a, b) => b[1] - a[1])[0][0];
    });
  }));
}

// Every cell of each panel on its background as drawn: the page's
// attribute, or the mark's.
function assertColours(colours, panels, data, markAttributes, what) {
  panels.forEach((p, n) => {
    for (let i = 0; i < 1920; ++i) {
      if (INKED.includes(p.glyphs[i].codePointAt(0))) continue;
      const a = p.marks[i] ? markAttributes[p.marks[i]] : p.attributes[i];
      assert.strictEqual(colours[n][i], data.palette[a >> 4 & 7], what + ', cell ' + i);
    }
  });
}

// The cells whose look (glyph, colours as drawn) differs between two reads.
function changedLooks(before, after, markAttributes) {
  let n = 0;
  for (let i = 0; i < 1920; ++i) {
    const look = (p) =>
      p.glyphs[i] + '/' + (p.marks[i] ? markAttributes[p.marks[i]] : p.attributes[i]);
    if (look(before) !== look(after)) ++n;
  }
  return n;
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
    // checkpoint as the text trace does, a whole cell (quicksort's key) as
    // its character and colours; ',' back.
    await page.keyboard.press('.');
    const after = await shown(page);
    after.forEach((p, i) => {
      const n = traces[i].at[3].operations + 1;
      const lines = traceLines(routines[i], args, 'text');
      const first = lines.indexOf('then one line per operation, numbered from 1:') + 1;
      const trace = lines[first + n - 1];
      const coloured = / '.' \(\d+\)/g;
      if (trace.includes(' whole cell')) {
        assert.match(p.words, /^\d+ exchange whole cells \d+ and \d+, now '.' black on white and '.' black on white$/);
        assert.strictEqual(p.words.replace(/ '.' black on white/g, ''), trace.replace(coloured, ''));
      } else {
        assert.strictEqual(p.words, trace, routines[i]);
      }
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

// Above each panel's page, its routine's note: the source under the name,
// what you see, the costs and compare's figures for this page.
test('each panel has its routine\'s note above its page', { skip }, async () => {
  const file = makePage(tempDir(), 'notes.html', [...routines, ...args]);
  const data = pageData(file);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    const panels = await page.$$eval('.panel', (all) => all.map((p) => {
      const notes = p.querySelector('.notes');
      const screen = p.querySelector('.screen');
      const name = p.querySelector('h2');
      return notes && {
        text: notes.textContent,
        source: notes.querySelector('.notes-source').textContent,
        costs: [...notes.querySelectorAll('.notes-costs tr')].map((r) => r.textContent),
        measured: [...notes.querySelectorAll('.notes-measured td')].map((c) => c.textContent),
        below: notes.getBoundingClientRect().top >= name.getBoundingClientRect().bottom,
        above: notes.getBoundingClientRect().bottom <= screen.getBoundingClientRect().top,
        shown: notes.getBoundingClientRect().height > 20,
      };
    }));
    assert.strictEqual(panels.length, 2);
    panels.forEach((n, i) => {
      const info = data.runs[i];
      assert.ok(n, info.name + ' has no note');
      assert.ok(n.below && n.above && n.shown, info.name + ': the note is not between name and page');
      assert.strictEqual(n.source, info.notes.source);
      assert.ok(n.text.includes('What you see: ' + info.notes.seen), info.name);
      assert.ok(n.text.includes('Why: ' + info.notes.why), info.name);
      assert.strictEqual(n.costs.length, 3);
      assert.strictEqual(n.costs[1], 'comparisons' + info.notes.comparisons.join(''));
      assert.deepStrictEqual(n.measured, [info.comparisons, info.reads, info.stores, info.exchanges,
        info.checkpoints, info.stack < 0 ? '-' : info.stack].map(String));
    });
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

test('the panels fit the window, wide or narrow, and are drawn again when it changes', { skip },
  async () => {
  const file = makePage(tempDir(), 'fit.html', [...routines, ...args]);
  const data = pageData(file);
  const { browser, close } = await launch();
  const fits = async (page, viewport) => {
    const box = await page.$eval('.panels', (e) => e.getBoundingClientRect().right);
    assert.ok(box <= viewport.width, 'panels end at ' + box + ' in ' + viewport.width);
  };
  try {
    const wide = { width: 1600, height: 1000 };
    const narrow = { width: 800, height: 600 };
    for (const viewport of [wide, narrow]) {
      const { page, faults } = await openPage(browser, file, viewport);
      await fits(page, viewport);
      assert.deepStrictEqual(faults, []);
      await page.close();
    }
    // Narrowed after a few steps: smaller canvases, every cell drawn again.
    const { page, faults } = await openPage(browser, file, wide);
    for (let i = 0; i < 4; ++i) await page.keyboard.press('.');
    const was = await page.$eval('.screen canvas', (c) => c.width);
    await page.setViewport(narrow);
    await page.waitForFunction((w) => document.querySelector('.screen canvas').width < w, {}, was);
    await fits(page, narrow);
    assertColours(await cellColours(page), await shown(page), data, markAttributesOf(data),
      'narrowed');
    assert.deepStrictEqual(faults, []);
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

test('a stepped panel reads as its page, with marks; only changed cells are drawn, and nothing ' +
  'while paused', { skip }, async () => {
  const file = makePage(tempDir(), 'text.html', [...routines, ...args, ...pace]);
  const data = pageData(file);
  const start = Buffer.from(data.start, 'base64');
  const markAttributes = markAttributesOf(data);
  const operations = routines.map((r) => replayOperations(r, start));
  const traces = routines.map((r) => replayTrace(r, args));
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    await spy(page);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
    let before = await shown(page);
    await spied(page);
    // An operation at a time: at pace program each run moves within its
    // 3rd checkpoint, never past the operation before its 4th.
    for (let step = 1; step <= 14; ++step) {
      await page.keyboard.press('.');
      const now = await shown(page);
      const counted = await spied(page);
      now.forEach((p, i) => {
        const t = traces[i];
        const n = Math.min(t.at[3].operations + step, t.at[4].operations - 1);
        const want = operations[i][n];
        const what = routines[i] + ' after operation ' + n;
        const rows = [];
        for (let r = 0; r < 24; ++r) {
          rows.push(Array.from({ length: 80 },
            (_, c) => String.fromCodePoint(data.glyphs[want.page[2 * (80 * r + c)]])).join(''));
        }
        assert.deepStrictEqual(p.rows, rows, what);
        assert.deepStrictEqual(p.attributes,
          Array.from({ length: 1920 }, (_, c) => want.page[2 * c + 1]), what);
        assert.deepStrictEqual(p.marks, want.marks, what);
        assert.ok(!p.busy, what);
        assert.strictEqual(counted.cells[i], changedLooks(before[i], p, markAttributes), what);
        assert.strictEqual(counted.counts[i], changedCharacters(before[i].counts, p.counts), what);
      });
      assert.strictEqual(counted.frames, 0, 'no frame asked for while stepping');
      before = now;
    }
    // Marks were shown, of both kinds, each in its colours on the canvas.
    assert.ok(before.some((p) => p.marks.includes(1)) && before.some((p) => p.marks.includes(2)));
    assertColours(await cellColours(page), before, data, markAttributes, 'stepped');
    // The counts drawn where their text has a character, and nowhere else.
    assert.deepStrictEqual(await countsInk(page),
      before.map((p) => p.counts.split('\n').map((l) => l.replace(/\S/g, '#').trimEnd())
        .join('\n')));

    // Played: the text waits, marked busy, until the player stops.
    await page.keyboard.press('-');
    await page.keyboard.press('-');
    await page.keyboard.press(' ');
    await page.waitForFunction(() =>
      document.querySelector('.page-text').getAttribute('aria-busy') === 'true');
    await page.waitForFunction((t) =>
      Number(document.querySelector('.status').textContent.match(/(\d+) of/)[1]) > t, {}, 4);
    const playing = await shown(page);
    playing.forEach((p, i) => {
      assert.deepStrictEqual(p.rows, before[i].rows, 'the text while playing');
      assert.strictEqual(p.counts, before[i].counts, 'the counts\' text while playing');
    });
    assert.ok(await page.$$eval('.counts-text',
      (all) => all.every((e) => e.getAttribute('aria-busy') === 'true')));
    await page.keyboard.press(' ');
    const tick = await tickOf(page);
    const paused = await shown(page);
    paused.forEach((p, i) => assert.ok(!p.busy, routines[i]));
    assertAt(paused, traces, data.glyphs, tick, 'paused at ' + tick);

    // Paused: however many frames pass, none asked for and nothing drawn.
    await spied(page);
    await page.evaluate(() => new Promise((done) => {
      let left = 10;
      const frame = () => (--left > 0 ? window.realRequest(frame) : done());
      window.realRequest(frame);
    }));
    assert.deepStrictEqual(await spied(page),
      { cells: [0, 0], counts: [0, 0], canvas: 0, frames: 0 });
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

// A damaged page says so in one sentence in place of the player, with no
// fault in the page and nothing of the player left on it.
test('a damaged page says what is wrong in one sentence', { skip }, async () => {
  const dir = tempDir();
  const whole = fs.readFileSync(makePage(dir, 'whole.html', ['quicksort', '--count', '100']), 'utf8');
  const data = /(<script type="application\/json" id="lesson-data">)([\s\S]*?)(<\/script>)/;
  const cases = [
    ['not JSON', (json) => json.slice(0, json.length / 2), 'its data is not JSON'],
    ['a log cut short', (json) => json.replace(/"data":"([^"]*)"/, (_, d) => '"data":"' + d.slice(0, 40) + '"'),
      ''],
    ['no glyphs', (json) => json.replace(/"glyphs":\[[^\]]*\]/, '"glyphs":[]'), 'its glyphs are not 256 code points'],
    ['a count out of range', (json) => json.replace(/"checkpoints":\d+/, '"checkpoints":1000000000'),
      'do not fit its log'],
  ];
  const { browser, close } = await launch();
  try {
    for (const [what, damage, says] of cases) {
      const file = path.join(dir, 'damaged.html');
      fs.writeFileSync(file, whole.replace(data, (_, a, json, b) => a + damage(json) + b));
      const { page, faults } = await openPage(browser, file, undefined, 'body[data-damaged="true"]');
      const text = await page.$eval('#player', (m) => m.textContent);
      assert.match(text, /^This lesson page is damaged: [^\n]+\.$/, what);
      assert.ok(text.includes(says), what + ': ' + text);
      assert.strictEqual(await page.$$eval('#player canvas, #player button', (e) => e.length), 0, what);
      assert.deepStrictEqual(faults, [], what);
      await page.close();
    }
  } finally {
    await close();
  }
});

// Predicting in the page: p asks; two clicks on cells that do not move
// answer wrong, and the true move is played and shown; the arrows and Enter
// answer the next one right. What the page says and marks is read from the
// focused panel's words and its text's marks; the marks' colours from the
// canvas.
test('predicting: a wrong answer by clicks, a right one by keys', { skip }, async () => {
  const file = makePage(tempDir(), 'predict.html', ['quicksort', ...args]);
  const data = pageData(file);
  const moves = traceLines('quicksort', args, 'jsonl').slice(1).map((l) => JSON.parse(l))
    .filter((e) => data.view.predict.moves.includes(e.op));
  const [first, second] = moves;
  const code = (mark) => 3 + ['cursor', 'picked', 'right', 'wrong', 'truth'].indexOf(mark);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    const words = () => page.$eval('.panel .words', (w) => w.textContent);
    const marks = () => page.$eval('.page-text', (t) => Array.from(t.dataset.marks, Number));
    const waitWords = (pattern) => page.waitForFunction((source) =>
      new RegExp(source).test(document.querySelector('.panel .words').textContent), {},
    pattern.source);
    await page.keyboard.press('p');
    await waitWords(/^0 of 0 {2}Which cells move next\? Enter 2 cells \(exchange\) or 1 twice/);

    const box = await page.$eval('.screen canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const at = (cell) => [box.left + (cell % 80 + 0.5) * box.width / 80,
      box.top + (Math.floor(cell / 80) + 0.5) * box.height / 24];
    const [x, y] = [200, 201].filter((c) => !first.cells.includes(c));
    await page.mouse.click(...at(x));
    await waitWords(/^0 of 0 {2}Cell 200 picked/);
    await page.mouse.click(...at(y));
    await waitWords(new RegExp('^0 of 1  Wrong: it was exchange ' + first.cells.join(' and ') + '\\.'));
    let m = await marks();
    for (const c of first.cells) assert.strictEqual(m[c], code('truth'), 'cell ' + c);
    assert.strictEqual(m[x], code('wrong'));
    assert.strictEqual(m[y], code('cursor'));
    // The true move played: its cells exchanged on the page.
    const glyph = (c) => page.$eval('.page-text', (t, i) =>
      Array.from(t.textContent.replace(/\n/g, ''))[i], c);
    assert.strictEqual(await glyph(first.cells[0]), String.fromCodePoint(data.glyphs[first.chars[0]]));
    // The truth's colour on the canvas: the cell's corner is its background.
    const background = await page.$eval('.screen canvas', (c, cell) => {
      const w = c.width / 80;
      const h = c.height / 24;
      const px = c.getContext('2d').getImageData(Math.floor(cell % 80 * w) + 1,
        Math.floor(Math.floor(cell / 80) * h) + 1, 1, 1).data;
      return '#' + Array.from(px.slice(0, 3), (v) => v.toString(16).padStart(2, '0')).join('');
    }, first.cells[1]);
    assert.strictEqual(background, data.palette[data.view.predict.colours.truth >> 4 & 7]);

    // The next move by keys: from cell y to each of its cells, Enter on each.
    let cursor = y;
    for (const cell of second.cells) {
      const rows = Math.floor(cell / 80) - Math.floor(cursor / 80);
      for (let k = 0; k < Math.abs(rows); ++k) await page.keyboard.press(rows > 0 ? 'ArrowDown' : 'ArrowUp');
      cursor += rows * 80;
      for (; cursor < cell; ++cursor) await page.keyboard.press('ArrowRight');
      for (; cursor > cell; --cursor) await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('Enter');
    }
    await waitWords(new RegExp('^1 of 2  Right: exchange ' + second.cells.join(' and ') + '\\. Next\\?'));
    m = await marks();
    assert.strictEqual(m[second.cells[0]], code('right'));
    assert.strictEqual(m[second.cells[1]], code('cursor'));
    // p again: no marks of predicting, the run's own words back.
    await page.keyboard.press('p');
    await page.waitForFunction(() =>
      /^[012]+$/.test(document.querySelector('.page-text').dataset.marks));
    assert.match(await words(), /exchange whole cells/);
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

// A lab built without Lua runs no routine file.
const withoutLua = !lacking && require('node:child_process').spawnSync(lab, ['trace', 'x.lua'],
  { encoding: 'utf8' }).stderr.includes('built without Lua');

test('the lesson page of routine files plays, stepped and ended, with no fault',
  { skip: skip || (withoutLua && 'this lab was built without Lua') }, async () => {
  const root = path.join(__dirname, '..', '..');
  // Merge sort by the character key, table.sort by the unsigned one.
  const files = [path.join(root, 'examples', 'routines', 'merge_sort.lua'),
    path.join(root, 'tests', 'lab', 'routines', 'table_sort.lua')];
  const fileArgs = ['--count', '200', '--page', '2'];
  const dir = tempDir();
  const file = makePage(dir, 'files.html', [...files, ...fileArgs, ...pace]);
  const data = pageData(file);
  const traces = files.map((r) => replayTrace(r, fileArgs));
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    assertAt(await shown(page), traces, data.glyphs, 0, 'at the start');
    for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowRight');
    assertAt(await shown(page), traces, data.glyphs, 4, 'after Right x4');
    await page.keyboard.press('End');
    const end = await shown(page);
    assertAt(end, traces, data.glyphs, Math.max(...traces.map((t) => t.at.length)) + 1, 'at the end');
    end.forEach((p) => assert.match(p.counts, /in order/));
    assert.match(await page.$eval('pre.compare', (e) => e.textContent), /merge sort/);
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

// The routine's code under its panel: the line that made the operation just
// shown lit, the same as the player's own decoding of the run says, and
// scrolled into view within the pane's box, the page itself unscrolled;
// c hides the pane and shows it again.
test('the code pane lights the line of the operation shown', { skip }, async () => {
  const file = makePage(tempDir(), 'code.html', ['bubble_sort', '--count', '300']);
  const data = pageData(file);
  const { runs } = await require('../player.js').loadLesson(data);
  const text = data.codes[data.runs[0].code].text.split('\n');
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file, { width: 1200, height: 800 });
    const lit = () => page.$eval('.source-pane', (pane) => {
      const line = pane.querySelector('.source-line.lit');
      const box = pane.querySelector('.source-code').getBoundingClientRect();
      const at = line && line.getBoundingClientRect();
      return {
        hidden: pane.hidden,
        file: pane.querySelector('.source-file').textContent,
        line: line ? Number(line.dataset.line) : 0,
        text: line ? line.textContent : '',
        inBox: !!at && at.top >= box.top && at.bottom <= box.bottom,
        pageScrolled: window.scrollY,
      };
    });
    assert.strictEqual((await lit()).file, 'src/sorts/bubble_sort.h');
    for (let n = 1; n <= 5; ++n) {
      await page.keyboard.press('.');
      const want = runs[0].stateAt(n).last.line;
      await page.waitForFunction((w) =>
        Number(document.querySelector('.source-line.lit')?.dataset.line) === w, {}, want);
      const got = await lit();
      assert.ok(want > 0 && got.text.includes(text[want - 1].trim()), 'operation ' + n);
      assert.ok(got.inBox, 'operation ' + n + ' lit out of its box');
      assert.strictEqual(got.pageScrolled, 0);
    }
    // The exchange at operation 4 is made by the exchange's own line.
    assert.match(text[runs[0].stateAt(4).last.line - 1], /page\.swap_read_chars\(/);
    await page.keyboard.press('c');
    await page.waitForFunction(() => document.querySelector('.source-pane').hidden);
    await page.keyboard.press('c');
    await page.waitForFunction(() => !document.querySelector('.source-pane').hidden);
    // Far on, the lit line still in its box.
    await page.keyboard.press('End');
    await page.keyboard.press('Home');
    for (let n = 0; n < 3; ++n) await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.querySelector('.source-line.lit') !== null);
    assert.ok((await lit()).inBox);
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});
