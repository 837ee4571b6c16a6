// The lesson page on every screen and for every reader, in a real browser:
// a phone, a small and a large window (nothing wider than the window, the
// counts whole, the controls in reach), the keyboard alone (every control
// reached by Tab and then out of the player, the player's keys where it has
// focus and nowhere they belong to another control), a screen reader's live
// region, a tap, and the dark scheme.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { lab, tempDir, makePage } = require('./lesson.js');
const { missing, launch, openPage } = require('./browser.js');

const lacking = missing() || (lab ? '' : 'RAVELBOX_LAB names no lab');
const skip = lacking || false;
if (lacking) console.log('skipped: ' + lacking);

const four = ['quicksort', 'heap_sort', 'shell_sort_1', 'bubble_sort'];
const args = ['--count', '300'];
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const screens = [
  ['a phone', phone],
  ['a small window', { width: 800, height: 600 }],
  ['a large window', { width: 1600, height: 900 }],
];

async function status(page) {
  return page.$eval('.status', (s) => s.textContent);
}

async function tickOf(page) {
  return Number((await status(page)).match(/(\d+) of \d+/)[1]);
}

// What of the page would not fit the window: each a sentence.
async function misfits(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const out = [];
    if (document.documentElement.scrollWidth > window.innerWidth || window.innerWidth !== width) {
      out.push('the page scrolls sideways: ' + document.documentElement.scrollWidth + ' in ' +
        window.innerWidth);
    }
    const name = (e) => e.getAttribute('aria-label') || e.className || e.tagName;
    for (const e of document.querySelectorAll('button, input, select, .panel, pre.compare, .plot svg')) {
      const box = e.getBoundingClientRect();
      if (box.left < 0 || box.right > width) out.push(name(e) + ' spans ' + box.left + ' to ' + box.right);
    }
    for (const e of document.querySelectorAll('.counts')) {
      if (e.scrollWidth > e.clientWidth) out.push('counts cut: ' + e.scrollWidth + ' in ' + e.clientWidth);
      const canvas = e.querySelector('canvas');
      if (canvas.getBoundingClientRect().right > e.getBoundingClientRect().right) out.push('counts past their box');
    }
    // A note's tables: each formula and figure whole on one line, the
    // tables inside their panel or scrolling in their own box.
    for (const f of document.querySelectorAll('.notes-figures')) {
      if (f.scrollWidth > f.clientWidth && getComputedStyle(f).overflowX !== 'auto') {
        out.push('a note\'s tables past their panel: ' + f.scrollWidth + ' in ' + f.clientWidth);
      }
    }
    for (const cell of document.querySelectorAll('.notes td, .notes th[scope="col"]')) {
      const range = document.createRange();
      range.selectNodeContents(cell);
      if (range.getClientRects().length > 1) out.push('a note\'s "' + cell.textContent + '" broken');
    }
    // The controls' bar wrapped cleanly: no control over another.
    const bar = [...document.querySelectorAll('.controls button, .controls input, .controls .status')]
      .map((e) => [name(e), e.getBoundingClientRect()]);
    bar.forEach(([a, p], i) => bar.slice(i + 1).forEach(([b, q]) => {
      if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom) {
        out.push(a + ' over ' + b);
      }
    }));
    // Each canvas as many device pixels as it shows, so none is blurred.
    const ratio = window.devicePixelRatio;
    for (const c of document.querySelectorAll('.screen canvas, .counts canvas')) {
      const box = c.getBoundingClientRect();
      if (Math.abs(box.width * ratio - c.width) > 0.5 || Math.abs(box.height * ratio - c.height) > 0.5) {
        out.push('a canvas of ' + c.width + 'x' + c.height + ' shown ' + box.width + 'x' + box.height);
      }
    }
    return out;
  });
}

test('a race of four on a phone, a small and a large window: nothing wider than the window',
  { skip }, async () => {
  const dir = tempDir();
  const file = makePage(dir, 'four.html', [...four, ...args]);
  const { browser, close } = await launch();
  try {
    for (const [what, viewport] of screens) {
      const { page, faults } = await openPage(browser, file, viewport);
      for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
      await page.keyboard.press('.');
      assert.deepStrictEqual(await misfits(page), [], what);
      await page.screenshot({ path: path.join(dir, 'four-' + viewport.width + '.png'), fullPage: true });
      // At the end the counts are at their longest: still whole.
      await page.keyboard.press('End');
      assert.deepStrictEqual(await misfits(page), [], what + ', at the end');
      const counts = await page.$$eval('.counts-text', (all) => all.map((e) => e.textContent));
      for (const c of counts) assert.match(c.replace(/\n/g, ' '), /cmp \d+ .*stack \S+ in order/, what);
      // Stacked on the phone, two by two on the windows.
      const lefts = await page.$$eval('.panel', (all) => all.map((p) => p.getBoundingClientRect().left));
      assert.strictEqual(new Set(lefts).size, viewport === phone ? 1 : 2, what + ': ' + lefts);
      // A finger's width for every button on the phone, and each page as
      // wide as the screen lets it be.
      if (viewport === phone) {
        const [page0, box] = await page.evaluate(() => [
          document.querySelector('.screen canvas').getBoundingClientRect().width,
          document.querySelector('.panels').clientWidth]);
        assert.ok(page0 > 0.9 * box, what + ': a page ' + page0 + ' wide in ' + box);
        const sizes = await page.$$eval('.controls button, .controls input, .notes summary',
          (all) => all.map((b) => [b.className || b.type, b.getBoundingClientRect().width,
            b.getBoundingClientRect().height]));
        assert.ok(sizes.some(([c]) => c === 'b-sound') && sizes.some(([c]) => c === 'range'));
        for (const [c, w, h] of sizes) assert.ok(w >= 44 && h >= 44, what + ': ' + c + ' of ' + w + 'x' + h);
        // On a phone's page a note's tables fit whole, with no box to scroll.
        const figures = await page.$$eval('.notes-figures', (all) => all.map((f) => f.scrollWidth - f.clientWidth));
        assert.deepStrictEqual(figures, [0, 0, 0, 0], what);
      }
      assert.deepStrictEqual(faults, [], what);
      await page.close();
    }
  } finally {
    await close();
  }
});

// The focus's place, for a message.
const describeFocus = () => {
  const e = document.activeElement;
  const inPlayer = document.getElementById('player').contains(e);
  return { inPlayer, name: e.getAttribute('aria-label') || e.className || e.tagName };
};

test('by keyboard alone: every control named and reached by Tab, which then leaves the player; ' +
  'the keys act where the player has focus, and no key of another control is taken', { skip },
  async () => {
  const file = makePage(tempDir(), 'keys.html', ['quicksort', 'heap_sort', ...args, '--pace', 'program']);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file, { width: 1000, height: 800 });
    // Every control has a name a screen reader says.
    const unnamed = await page.$$eval('button, input, select, textarea', (all) => all.filter((e) => {
      const labelled = e.labels && Array.from(e.labels).some((l) => l.textContent.trim());
      return !(e.getAttribute('aria-label') || '').trim() && !labelled && !e.textContent.trim() &&
        !e.getAttribute('aria-labelledby');
    }).map((e) => e.outerHTML));
    assert.deepStrictEqual(unnamed, []);
    // The page's text keeps its role.
    assert.deepStrictEqual(await page.$$eval('pre.page-text', (all) => all.map((e) => e.getAttribute('role'))),
      ['region', 'region']);

    // Tab from the top: the panels, then every control, then out.
    const controls = await page.$$eval(
      '#player button, #player input, #player select, #player .panel, #player summary',
      (all) => all.length);
    const reached = [];
    for (let i = 0; i < controls + 1; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(describeFocus));
    }
    const inside = reached.filter((r) => r.inPlayer);
    assert.strictEqual(new Set(inside.map((r) => r.name)).size, controls, JSON.stringify(reached));
    assert.deepStrictEqual(reached.map((r) => r.inPlayer),
      [...new Array(controls).fill(true), false], JSON.stringify(reached));
    // And back in by Shift-Tab, with a clear ring on what it reached.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    const ring = await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      return { inPlayer: document.getElementById('player').contains(e), outline: style.outlineStyle,
        width: parseFloat(style.outlineWidth) };
    });
    assert.ok(ring.inPlayer && ring.outline !== 'none' && ring.width >= 2, JSON.stringify(ring));

    // On the second panel: it is the focused one, and the keys act.
    await page.focus('.panel:nth-of-type(2)');
    await page.waitForFunction(() => document.querySelectorAll('.panel')[1].classList.contains('focused'));
    await page.keyboard.press('ArrowRight');
    assert.strictEqual(await tickOf(page), 1);
    // A focused button keeps Space (it presses the button: faster, not
    // play); the player's other keys still act.
    await page.focus('.b-faster');
    await page.keyboard.press(' ');
    assert.match(await status(page), /^paused  pace: program, x2 /);
    await page.keyboard.press('ArrowRight');
    assert.strictEqual(await tickOf(page), 2);

    // A text field and a select in the player (as another part of the
    // page may add) take every key typed into them.
    await page.evaluate(() => {
      const controls = document.querySelector('.controls');
      const field = document.createElement('input');
      field.id = 'field';
      field.setAttribute('aria-label', 'a field');
      const select = document.createElement('select');
      select.id = 'choice';
      select.setAttribute('aria-label', 'a choice');
      for (const v of ['a', 'b', 'c']) select.add(new Option(v, v));
      controls.append(field, select);
    });
    await page.focus('#field');
    await page.keyboard.type(' .,+-?');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('End');
    assert.strictEqual(await page.$eval('#field', (f) => f.value), ' .,+-?');
    await page.focus('#choice');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Home');
    assert.strictEqual(await tickOf(page), 2);
    assert.match(await status(page), /^paused  pace: program, x2 /);
    assert.ok(await page.$eval('.help', (h) => h.hidden));
    // Outside the player the keys are the page's own: the table scrolls.
    await page.focus('pre.compare');
    await page.keyboard.press('ArrowRight');
    assert.strictEqual(await tickOf(page), 2);
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

test('a screen reader hears the words of each step, and nothing while playing', { skip }, async () => {
  const file = makePage(tempDir(), 'live.html', ['quicksort', 'heap_sort', ...args, '--pace', 'program']);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    const live = () => page.$eval('[aria-live="polite"]', (e) => e.textContent);
    const focusedWords = () => page.$eval('.panel.focused', (p) =>
      p.querySelector('h2').textContent + ': ' + p.querySelector('.words').textContent);
    assert.strictEqual(await page.$$eval('[aria-live="polite"]', (all) => all.length), 1);
    // Keys and buttons: each step says the focused panel's words.
    await page.keyboard.press('ArrowRight');
    assert.match(await live(), /^quicksort: \d+ checkpoint 1$/);
    await page.keyboard.press('.');
    assert.strictEqual(await live(), await focusedWords());
    await page.click('.b-checkpointForward');
    assert.strictEqual(await live(), await focusedWords());
    await page.focus('.panel:nth-of-type(2)');
    await page.keyboard.press('ArrowLeft');
    assert.match(await live(), /^heapsort: \d+ checkpoint 1$/);

    // The keys' help said when shown, and nothing more when hidden.
    await page.keyboard.press('?');
    assert.match(await live(), /^Keys: Space pause, play on/);
    await page.keyboard.press('?');
    assert.strictEqual(await live(), '');
    // Slower: each speed said.
    for (let i = 0; i < 4; ++i) await page.keyboard.press('-');
    assert.strictEqual(await live(), 'x1/16');
    // Played: not a word until it pauses.
    await page.evaluate(() => {
      window.spoken = 0;
      new MutationObserver((list) => { window.spoken += list.length; })
        .observe(document.querySelector('[aria-live="polite"]'),
          { childList: true, characterData: true, subtree: true });
    });
    const before = await tickOf(page);
    await page.keyboard.press(' ');
    await page.waitForFunction((t) =>
      Number(document.querySelector('.status').textContent.match(/(\d+) of/)[1]) > t + 1, {}, before);
    assert.strictEqual(await page.evaluate(() => window.spoken), 0);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.spoken > 0);
    assert.strictEqual(await live(), await focusedWords());
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

test('a tap on a panel plays and pauses on a touch screen', { skip }, async () => {
  const file = makePage(tempDir(), 'tap.html', [...four, ...args]);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file, phone);
    await page.emulate({ viewport: phone, userAgent: await browser.userAgent() + ' Mobile' });
    for (let i = 0; i < 6; ++i) await page.keyboard.press('-');
    const tapPanel = async (n) => {
      const box = await (await page.$$('.screen'))[n].boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    await tapPanel(0);
    await page.waitForFunction(() => /^playing /.test(document.querySelector('.status').textContent));
    await tapPanel(0);
    await page.waitForFunction(() => /^paused /.test(document.querySelector('.status').textContent));
    // Any panel's page: the third, scrolled to.
    await page.$eval('.panel:nth-of-type(3) .screen', (e) => e.scrollIntoView());
    await tapPanel(2);
    await page.waitForFunction(() => /^playing /.test(document.querySelector('.status').textContent));
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

test('the dark scheme darkens the page and keeps the cells\' colours', { skip }, async () => {
  const file = makePage(tempDir(), 'dark.html', ['quicksort', ...args]);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, file);
    await page.keyboard.press('ArrowRight');
    // How light the page, its text and the counts' ink are (the sum of
    // their red, green and blue), and the page's cells as drawn.
    const look = () => page.evaluate(() => {
      const pixels = (c) => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const light = (colour) => colour.match(/\d+/g).slice(0, 3).reduce((a, v) => a + Number(v), 0);
      const counts = pixels(document.querySelector('.counts canvas'));
      let ink = 0;
      let inked = 0;
      for (let i = 0; i < counts.length; i += 4) {
        if (counts[i + 3] < 255) continue;
        ink += counts[i] + counts[i + 1] + counts[i + 2];
        ++inked;
      }
      return {
        background: light(getComputedStyle(document.body).backgroundColor),
        text: light(getComputedStyle(document.body).color),
        ink: ink / inked,
        cells: pixels(document.querySelector('.screen canvas')).join(','),
      };
    });
    const day = await look();
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    // The counts drawn anew in the dark scheme's text colour.
    await page.waitForFunction((was) => {
      const c = document.querySelector('.counts canvas');
      const p = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < p.length; i += 4) if (p[i + 3] === 255 && p[i] + p[i + 1] + p[i + 2] > was + 200) return true;
      return false;
    }, {}, day.ink);
    const night = await look();
    assert.ok(night.background < day.background && night.text > day.text && night.ink > day.ink,
      JSON.stringify({ day: [day.background, day.text, day.ink], night: [night.background, night.text, night.ink] }));
    assert.ok(night.cells === day.cells, 'the page\'s cells as the PC has them');
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

// Where each panel's page starts and what the page's parts reach down to.
async function pagesPlaced(page) {
  return page.evaluate(() => ({
    tops: [...document.querySelectorAll('.screen')].map((s) => s.getBoundingClientRect().top),
    bottom: document.querySelector('.controls').getBoundingClientRect().bottom,
    height: window.innerHeight,
    cell: parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--cell')),
    open: [...document.querySelectorAll('.notes')].map((n) => n.open),
  }));
}

// The tops of the pages side by side, two by two, each the same.
const level = (tops) => tops.every((t, i) => i % 2 === 0 || Math.abs(t - tops[i - 1]) < 0.5);

test('the notes above the pages: the pages of a row level however long their notes, a race of ' +
  'two whole in a large window notes and all, and one note folded folds all, the pages larger',
  { skip }, async () => {
  const dir = tempDir();
  const two = makePage(dir, 'two.html', ['quicksort', 'heap_sort', ...args]);
  const fourFile = makePage(dir, 'four.html', [...four, ...args]);
  const { browser, close } = await launch();
  try {
    const large = { width: 1600, height: 900 };
    // The code under the pages hidden (c), as a class watching the race would.
    const codeHidden = async (p) => {
      await p.keyboard.press('c');
      await p.waitForFunction(() => [...document.querySelectorAll('.source-pane')].every((e) => e.hidden));
    };
    let { page, faults } = await openPage(browser, two, large);
    await codeHidden(page);
    const open = await pagesPlaced(page);
    assert.deepStrictEqual(open.open, [true, true]);
    assert.ok(level(open.tops), JSON.stringify(open));
    assert.ok(open.bottom <= open.height, JSON.stringify(open));
    await page.close();
    for (const viewport of [large, { width: 800, height: 600 }]) {
      ({ page, faults } = await openPage(browser, fourFile, viewport));
      await codeHidden(page);
      const before = await pagesPlaced(page);
      assert.ok(level(before.tops), JSON.stringify(before));
      // The notes differ in length: without the levelling the pages would not be.
      const heights = await page.$$eval('.notes', (all) => all.map((n) => n.getBoundingClientRect().height));
      assert.ok(new Set(heights).size > 1, JSON.stringify(heights));
      await page.click('.panel:nth-of-type(4) summary');
      await page.waitForFunction(() => [...document.querySelectorAll('.notes')].every((n) => !n.open));
      const folded = await pagesPlaced(page);
      assert.ok(level(folded.tops) && folded.cell > before.cell, JSON.stringify([before, folded]));
      if (viewport === large) assert.ok(folded.bottom <= folded.height, JSON.stringify(folded));
      // And open again, all of them, as they were.
      await page.keyboard.press('Tab');
      await page.focus('.panel:nth-of-type(1) summary');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => [...document.querySelectorAll('.notes')].every((n) => n.open));
      assert.deepStrictEqual(await pagesPlaced(page), before);
      assert.deepStrictEqual(faults, []);
      await page.close();
    }
  } finally {
    await close();
  }
});
