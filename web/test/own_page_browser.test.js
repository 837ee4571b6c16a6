// The learner's own page in a real browser: a text typed into the form, the
// runs made again and played to their end, then the file's own page back.
// With the lab's code for making runs where it embeds it; and with a small
// module of the test's own, which answers one page it was made with, to
// hold the form and the player's hand-over to their word: no form without
// the code, a refusal and damaged data said in the status with the old page
// playing on, the old player's listeners gone, no sideways scroll on a phone.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { lab, tempDir, makePage } = require('./lesson.js');
const { missing, launch, openPage } = require('./browser.js');
const { withFakeRemake } = require('./fake_remake.js');

const lacking = missing() || (lab ? '' : 'RAVELBOX_LAB names no lab');
const skip = lacking || false;
const routines = ['quicksort', 'heap_sort'];
const args = ['--count', '300', '--pace', 'program'];
const TYPED = 'Hello, w\u00f6rld \u2591 sort me';

const dir = lacking ? null : tempDir();
const first = lacking ? null : makePage(dir, 'first.html', [...routines, ...args]);
const embeds = first && fs.readFileSync(first, 'utf8').includes('id="remake-code"');
const skipReal = lacking || (embeds ? false :
  'the lab embeds no code for making runs (built without the WebAssembly)');

const pageTexts = (page) => page.$$eval('.panel .page-text', (all) => all.map((t) => t.textContent));
const status = (page) => page.$eval('.own-status', (s) => s.textContent);
const untilStatus = (page, pattern) => page.waitForFunction((source) =>
  new RegExp(source).test(document.querySelector('.own-status').textContent), { timeout: 60000 },
pattern.source);
// The player's ready page: the runs read and the first frame drawn.
const untilPlayable = (page) => page.waitForFunction(() =>
  document.body.dataset.ready === 'true' && /^paused/.test(document.querySelector('.status').textContent));

async function typeText(page, text) {
  await page.click('.own-from .own-choice:last-child input');
  assert.strictEqual(await page.$eval('.own-text', (t) => t.disabled), false);
  await page.click('.own-text', { clickCount: 3 });
  await page.type('.own-text', text);
}

// End: both runs finish, each in order.
async function playToEnd(page) {
  await page.focus('.panel');
  await page.keyboard.press('End');
  await page.waitForFunction(() => /^finished/.test(document.querySelector('.status').textContent));
  const counts = await page.$$eval('.panel .counts', (all) => all.map((c) => c.textContent));
  assert.strictEqual(counts.length, routines.length);
  for (const c of counts) assert.match(c, /in order/);
}

// "Back to the page of this file": the first page as it was, the figures'
// line gone.
async function goBack(page, before) {
  await page.click('.own-back');
  await untilStatus(page, /^The runs now play random page 1, 300 cells\.$/);
  await untilPlayable(page);
  assert.deepStrictEqual(await pageTexts(page), before);
  assert.strictEqual(await page.$eval('.own-figures-note', (n) => n.hidden), true);
  assert.strictEqual(await page.$eval('.own-back', (b) => b.hidden), true);
}

test('a typed text made into the runs by the lab\'s own code, played, and the page of the file back',
  { skip: skipReal }, async () => {
    const { browser, close } = await launch();
    try {
      const { page, faults } = await openPage(browser, first);
      await page.waitForSelector('#own-page');
      const before = await pageTexts(page);
      const heading = () => page.evaluate(() => [document.querySelector('h1').textContent, document.title]);
      const fileTitle = await heading();
      await typeText(page, TYPED);
      await page.click('.own-make');
      await untilStatus(page, /^The runs now play your text, 300 cells\.$/);
      await untilPlayable(page);
      // The heading and the tab say what plays, as the lab would title it.
      const made = 'Ravelbox lesson: quicksort and heapsort on your text, 300 cells';
      assert.deepStrictEqual(await heading(), [made, made]);
      const said = await status(page);
      assert.notStrictEqual(said, 'The runs now play random page 1, 300 cells.');
      for (const t of await pageTexts(page)) assert.ok(t.startsWith(TYPED), t.slice(0, 40));
      assert.strictEqual(await page.$eval('.announce', (a) => a.textContent), said);
      await playToEnd(page);
      await goBack(page, before);
      assert.deepStrictEqual(await heading(), fileTitle);
      assert.deepStrictEqual(faults, []);
    } finally {
      await close();
    }
  });

test('a page past the random pages made here: a shape made from it, its own page asked for refused ' +
  'in the form\'s words', { skip: skipReal }, async () => {
  const far = makePage(dir, 'far.html', [...routines, ...args, '--page', '20000']);
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, far);
    await page.waitForSelector('#own-page');
    assert.strictEqual(await page.$eval('#own-page-number', (p) => p.value), '20000');
    await page.click('#own-from-1');
    assert.strictEqual(await page.$eval('#own-from-1 + label', (l) => l.textContent), 'ascending');
    await page.click('.own-make');
    await untilStatus(page, /^The runs now play shape ascending, 300 cells\.$/);
    await page.click('#own-from-0');
    await page.click('.own-make');
    await untilStatus(page, /^Random page takes a whole number from 1 to \d+\.$/);
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'own-page-number');
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});

// The listeners of a kind on the document and the window, as DevTools sees them.
async function listeners(page) {
  const client = await page.target().createCDPSession();
  const counts = {};
  for (const on of ['document', 'window']) {
    const { result } = await client.send('Runtime.evaluate', { expression: on });
    const { listeners: all } = await client.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
    for (const l of all) counts[on + ' ' + l.type] = (counts[on + ' ' + l.type] || 0) + 1;
  }
  await client.detach();
  return counts;
}

// The lab's page for the typed text, as the module would answer it: the
// text a file the lab reads.
function answerFor(text) {
  const at = tempDir();
  fs.writeFileSync(path.join(at, 'typed.txt'), Buffer.from(text, 'latin1'));
  execFileSync(path.resolve(lab), ['html', ...routines, ...args, '--file', 'typed.txt', '-o', 'answer.html'],
    { cwd: at, stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(path.join(at, 'answer.html'), 'utf8')
    .match(/<script type="application\/json" id="lesson-data">([\s\S]*?)<\/script>/)[1];
}

const fixture = (name, answer, refused = false) => {
  const file = path.join(dir, name);
  fs.copyFileSync(first, file);
  return withFakeRemake(file, answer, refused);
};

test('the form made from the page\'s choices, the runs handed over whole, the old player gone',
  { skip }, async () => {
    const ascii = 'Hello, world: sort me';
    const file = fixture('fake.html', answerFor(ascii));
    const { browser, close } = await launch();
    try {
      const { page, faults } = await openPage(browser, file);
      await page.waitForSelector('#own-page');
      const form = await page.$eval('#own-page', (s) => ({
        title: s.querySelector('h2').textContent,
        after: s.previousElementSibling.id, before: s.nextElementSibling.id,
        chosen: s.querySelector('.own-from input:checked').nextElementSibling.textContent,
        count: s.querySelector('#own-count').value,
        textOff: s.querySelector('.own-text').disabled,
        // Every control has a label that names it.
        unlabelled: [...s.querySelectorAll('input, select, textarea')].filter((c) =>
          c.labels.length === 0 || c.labels[0].textContent.trim() === '').map((c) => c.id),
      }));
      assert.deepStrictEqual(form, { title: 'Your own page', after: 'player', before: 'figures',
        chosen: 'random', count: '300', textOff: true, unlabelled: [] });
      const before = await pageTexts(page);
      const held = await listeners(page);
      await typeText(page, ascii);
      await page.click('.own-make');
      await untilStatus(page, /^The runs now play file typed\.txt, 300 cells\.$/);
      await untilPlayable(page);
      for (const t of await pageTexts(page)) assert.ok(t.startsWith(ascii), t.slice(0, 40));
      assert.strictEqual(await page.$eval('.own-figures-note', (n) => !n.hidden && n.textContent),
        'The table and the plot below are of random page 1, the page this file was made with.');
      assert.deepStrictEqual(await listeners(page), held, 'one player\'s listeners, not two');
      assert.strictEqual(await page.$$eval('head style', (s) => s.length), 2, 'one legend sheet');
      await playToEnd(page);
      await goBack(page, before);
      assert.deepStrictEqual(await listeners(page), held);
      assert.deepStrictEqual(faults, []);
    } finally {
      await close();
    }
  });

test('a refusal and damaged runs said in the status, the old page playing on; no form without ' +
  'the code', { skip }, async () => {
  const data = JSON.parse(fs.readFileSync(first, 'utf8')
    .match(/<script type="application\/json" id="lesson-data">([\s\S]*?)<\/script>/)[1]);
  const cut = { ...data, runs: data.runs.map((r) => ({ ...r, data: r.data.slice(0, 40) })) };
  const cases = [
    ['refused.html', 'No routine "x" here.', true, /^No routine "x" here\.$/],
    ['damaged.html', JSON.stringify(cut), false, /^This lesson page is damaged: .+\.$/],
    ['notjson.html', '{"version":1,', false, /^The runs made again are damaged: their data is not JSON\.$/],
  ];
  const { browser, close } = await launch();
  try {
    for (const [name, answer, refused, says] of cases) {
      const { page, faults } = await openPage(browser, fixture(name, answer, refused));
      await page.waitForSelector('#own-page');
      const before = await pageTexts(page);
      await page.click('.own-make');
      await untilStatus(page, says);
      assert.deepStrictEqual(await pageTexts(page), before, name);
      // The old page plays on: a step moves it.
      await page.focus('.panel');
      await page.keyboard.press('.');
      await page.waitForFunction(() => /^1 /.test(document.querySelector('.panel .words').textContent));
      assert.strictEqual(await page.$eval('.own-back', (b) => b.hidden), true);
      assert.deepStrictEqual(faults, [], name);
      await page.close();
    }
    // No form where the page holds no code, or says why its runs cannot be
    // made again here (that sentence wins over any code), or is the lab's
    // page of a routine file.
    const absent = path.join(dir, 'absent.html');
    fs.writeFileSync(absent, fs.readFileSync(fixture('absent-base.html', '{}'), 'utf8')
      .replace('<main id="player">', '<p id="own-page-absent">A routine file cannot run here.</p>\n<main id="player">'));
    const pages = embeds ? [absent] : [first, absent];
    const routineFile = path.join(__dirname, '..', '..', 'tests', 'lab', 'routines', 'shuttle_sort.lua');
    try {
      pages.push(makePage(dir, 'routine-file.html', [routineFile, 'quicksort', ...args]));
    } catch {
      // A lab without Lua makes no page of a routine file.
    }
    for (const file of pages) {
      const { page, faults } = await openPage(browser, file);
      assert.strictEqual(await page.$('.own-form'), null, file);
      assert.deepStrictEqual(faults, []);
      await page.close();
    }
  } finally {
    await close();
  }
});

test('the form on a phone: no sideways scroll, controls a finger\'s size', { skip }, async () => {
  const { browser, close } = await launch();
  try {
    const { page, faults } = await openPage(browser, fixture('phone.html', answerFor('abc')),
      { width: 390, height: 844 });
    await page.waitForSelector('#own-page');
    await page.click('.own-make');
    await untilStatus(page, /^The runs now play /);
    await untilPlayable(page);
    const fit = await page.evaluate(() => ({
      wide: document.documentElement.scrollWidth <= window.innerWidth,
      small: [...document.querySelectorAll('#own-page button, #own-page input[type=number], #own-page select')]
        .filter((c) => c.getBoundingClientRect().height < 44).map((c) => c.id || c.className),
    }));
    assert.deepStrictEqual(fit, { wide: true, small: [] });
    assert.deepStrictEqual(faults, []);
  } finally {
    await close();
  }
});
