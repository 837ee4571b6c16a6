// The lesson page's figures: file size, the first frame after load, the
// time to read the runs, a seek anywhere, frames a second while playing.
// node web/bench/lesson_page.js LAB [SCREENSHOT.png]
// Not a test: the figures depend on the machine.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launch, openPage, missing } = require('../test/browser.js');
const { tempDir } = require('../test/lesson.js');

const lab = process.argv[2];
const screenshot = process.argv[3];

// [what, the routines raced, the rest of the command line]
const pages = [
  ['bubble sort, 1920 cells', ['bubble_sort'], []],
  ['a race of two short runs, their table', ['quicksort', 'heap_sort'], ['--count', '200']],
  ['one short run, the table of all fourteen', [], ['--count', '200']],
];

async function measure(browser, file) {
  const started = Date.now();
  const { page, faults } = await openPage(browser, file);
  const ready = Date.now() - started;
  const first = Number(await page.$eval('body', (b) => b.dataset.firstFrame));
  const seeks = await page.evaluate(async () => {
    const slider = document.querySelector('.seek');
    const max = Number(slider.max);
    const times = [];
    for (let i = 0; i < 40; ++i) {
      const k = Math.floor(Math.random() * max);
      const t0 = performance.now();
      slider.value = String(k);
      slider.dispatchEvent(new Event('input'));
      await new Promise((r) => requestAnimationFrame(() => r()));
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { median: times[20], slowest: times[39] };
  });
  // Played at the fastest speed for two seconds.
  const fps = await page.evaluate(async () => {
    document.querySelector('.b-home').click();
    for (let i = 0; i < 12; ++i) document.dispatchEvent(new KeyboardEvent('keydown', { key: '+' }));
    document.querySelector('.b-play').click();
    let frames = 0;
    const t0 = performance.now();
    await new Promise((done) => {
      const frame = () => {
        ++frames;
        if (performance.now() - t0 < 2000) requestAnimationFrame(frame);
        else done();
      };
      requestAnimationFrame(frame);
    });
    document.querySelector('.b-play').click();
    return frames / ((performance.now() - t0) / 1000);
  });
  await page.close();
  return { first, ready, seeks, fps, faults };
}

(async () => {
  const lacking = missing();
  if (lacking) {
    console.log('skipped: ' + lacking);
    return;
  }
  const dir = tempDir();
  const { browser, close } = await launch();
  try {
    for (const [what, race, args] of pages) {
      const file = path.join(dir, 'page.html');
      const t0 = Date.now();
      execFileSync(lab, ['html', ...race, ...args, '-o', file]);
      const made = Date.now() - t0;
      const bytes = fs.statSync(file).size;
      const m = await measure(browser, file);
      console.log(what + ': ' + (bytes / 1e6).toFixed(2) + ' MB, written in ' + made + ' ms; ' +
        'first frame ' + m.first.toFixed(0) + ' ms after navigation, runs read ' + m.ready +
        ' ms; seek median ' + m.seeks.median.toFixed(1) + ' ms, slowest ' +
        m.seeks.slowest.toFixed(1) + ' ms; playing ' + m.fps.toFixed(0) + ' frames/s' +
        (m.faults.length ? '; FAULTS ' + m.faults.join(', ') : ''));
    }
    if (screenshot) {
      const file = path.join(dir, 'race.html');
      execFileSync(lab, ['html', 'quicksort', 'heap_sort', '-o', file]);
      const { page } = await openPage(browser, file, { width: 1400, height: 820 });
      for (let i = 0; i < 30; ++i) await page.keyboard.press('ArrowRight');
      await page.keyboard.press('.');
      await page.screenshot({ path: screenshot });
    }
  } finally {
    await close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
})();
