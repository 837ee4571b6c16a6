// The lesson page's figures: file size, the first frame after load (drawn,
// and painted), the time to read the runs, a seek anywhere, frames a second
// while playing, and the CPU the whole browser spends while playing and
// while paused.
// node web/bench/lesson_page.js LAB [SCREENSHOT.png] [--player PLAYER.js]
// --player plays the pages with another player.js (an older one, to compare).
// Not a test: the figures depend on the machine.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launch, openPage, missing } = require('../test/browser.js');
const { tempDir } = require('../test/lesson.js');

const argv = process.argv.slice(2);
const playerAt = argv.indexOf('--player');
const otherPlayer = playerAt >= 0 ? fs.readFileSync(argv.splice(playerAt, 2)[1], 'utf8') : null;
const [lab, screenshot] = argv;
const viewport = { width: 1600, height: 900 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// [what, the routines raced, the rest of the command line]
const pages = [
  ['bubble sort, 1920 cells', ['bubble_sort'], []],
  ['a race of two short runs, their table', ['quicksort', 'heap_sort'], ['--count', '200']],
  ['one short run, the table of all fourteen', [], ['--count', '200']],
];

// [what, the routines raced, speed steps from x1 (each doubles), seconds
// measured, playing, sound on, the code panes hidden, the window if not the
// large one]: every run long enough to still be moving at the end.
const four = ['bubble_sort', 'shuttle_sort', 'shell_sort_1', 'quicksort'];
const loads = [
  ['a race of two at x1', ['shell_sort_1', 'bubble_sort'], 0, 3, true, false, false],
  ['a race of four at x64', four, 6, 2, true, false, false],
  ['a race of four at x64, sound on', four, 6, 2, true, true, false],
  ['a race of four at x64, the code hidden', four, 6, 2, true, false, true],
  ['a race of four paused', four, 0, 3, false, false, false],
  ['a race of four at x64 on a phone', four, 6, 2, true, false, false, phone],
];

// A page written by the lab, with the other player put in if asked for.
function writePage(file, race, args) {
  execFileSync(lab, ['html', ...race, ...args, '-o', file]);
  if (otherPlayer === null) return;
  const html = fs.readFileSync(file, 'utf8');
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)];
  const player = scripts.find((m) => m[1].includes('class Player'));
  if (!player) throw new Error('no player found in ' + file);
  const at = player.index + '<script>'.length;
  fs.writeFileSync(file, html.slice(0, at) + otherPlayer.replace(/<\/script/g, '<\\/script') +
    html.slice(at + player[1].length));
}

// Clock ticks (user and system) of `pid` and all its descendants.
function treeTicks(pid) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8'); } catch { continue; }
    // After the command's closing parenthesis: state, ppid, ... utime is the 14th field.
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(f[1]));
    ticks.set(Number(name), Number(f[11]) + Number(f[12]));
  }
  let sum = 0;
  for (const [p] of ticks) {
    let q = p;
    while (q > 1 && q !== pid) q = parent.get(q) ?? 0;
    if (q === pid) sum += ticks.get(p);
  }
  return sum;
}

const CLOCK_TICKS = 100;

// The share of one core the browser spends over `seconds`, by the process
// tree and by the renderer's own task time.
async function cpuOver(browser, page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const task = async () => (await session.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  const t0 = process.hrtime.bigint();
  const ticks0 = treeTicks(pid);
  const task0 = await task();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const task1 = await task();
  const ticks1 = treeTicks(pid);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  await session.detach();
  return { tree: (ticks1 - ticks0) / CLOCK_TICKS / wall, renderer: (task1 - task0) / wall };
}

async function load(browser, file, steps, seconds, playing, sound, codeHidden, window) {
  const { page, faults } = await openPage(browser, file, window);
  // The click scrolls the button into view; every case is measured at the
  // top of the page, since what is in view is what the browser draws.
  if (sound) {
    await page.click('.b-sound');
    await page.evaluate(() => window.scrollTo(0, 0));
  }
  if (codeHidden) await page.keyboard.press('c');
  for (let i = 0; i < steps; ++i) await page.keyboard.press('+');
  if (playing) await page.keyboard.press(' ');
  // Half a second to settle: the first frames draw every cell.
  await new Promise((r) => setTimeout(r, 500));
  // The frames the browser gives the page meanwhile, while playing (paused,
  // counting them would be the only work).
  if (playing) await page.evaluate(() => {
    window.benchFrames = { count: 0, since: performance.now() };
    const frame = () => {
      ++window.benchFrames.count;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const cpu = await cpuOver(browser, page, seconds);
  const fps = playing ? await page.evaluate(() =>
    window.benchFrames.count / ((performance.now() - window.benchFrames.since) / 1000)) : null;
  const status = await page.$eval('.status', (s) => s.textContent);
  const notes = sound ? Number(await page.$eval('.b-sound', (b) => b.dataset.notes)) : 0;
  await page.close();
  return { ...cpu, fps, status, notes, faults };
}

async function measure(browser, file) {
  const started = Date.now();
  const { page, faults } = await openPage(browser, file, viewport);
  const ready = Date.now() - started;
  const first = Number(await page.$eval('body', (b) => b.dataset.firstFrame));
  // The first frame painted: the panels are drawn before it.
  const painted = await page.evaluate(() => new Promise((done) => {
    new PerformanceObserver((list) => {
      const e = list.getEntriesByName('first-contentful-paint')[0];
      if (e) done(e.startTime);
    }).observe({ type: 'paint', buffered: true });
  }));
  const seeks = await page.evaluate(async () => {
    const slider = document.querySelector('.seek');
    const max = Number(slider.max);
    const times = [];
    const drawn = [];
    for (let i = 0; i < 40; ++i) {
      const k = Math.floor(Math.random() * max);
      const t0 = performance.now();
      slider.value = String(k);
      slider.dispatchEvent(new Event('input'));
      // The page is drawn within the event; shown at the next frame.
      drawn.push(performance.now() - t0);
      await new Promise((r) => requestAnimationFrame(() => r()));
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    drawn.sort((a, b) => a - b);
    return { median: times[20], slowest: times[39], drawn: drawn[20] };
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
  return { first, painted, ready, seeks, fps, faults };
}

const percent = (share) => (share * 100).toFixed(1) + '%';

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
      writePage(file, race, args);
      const made = Date.now() - t0;
      const bytes = fs.statSync(file).size;
      const m = await measure(browser, file);
      console.log(what + ': ' + (bytes / 1e6).toFixed(2) + ' MB, written in ' + made + ' ms; ' +
        'first frame drawn ' + m.first.toFixed(0) + ' ms after navigation, painted ' +
        m.painted.toFixed(0) + ' ms; runs read ' + m.ready +
        ' ms; seek median ' + m.seeks.median.toFixed(1) + ' ms, slowest ' +
        m.seeks.slowest.toFixed(1) + ' ms (drawn in ' + m.seeks.drawn.toFixed(1) + ' ms); playing ' +
        m.fps.toFixed(0) + ' frames/s' +
        (m.faults.length ? '; FAULTS ' + m.faults.join(', ') : ''));
    }
    for (const [what, race, steps, seconds, playing, sound, codeHidden, window = viewport] of loads) {
      const file = path.join(dir, 'load.html');
      writePage(file, race, []);
      const m = await load(browser, file, steps, seconds, playing, sound, codeHidden, window);
      console.log(what + ' (' + race.join(', ') + ', ' + window.width + 'x' + window.height +
        '): the browser ' + percent(m.tree) + ' of a core, its renderer\'s tasks ' +
        percent(m.renderer) + (m.fps === null ? '' : ', ' + m.fps.toFixed(0) + ' frames/s') +
        '; then "' + m.status + '"' +
        (sound ? ', ' + m.notes + ' notes scheduled' : '') +
        (m.faults.length ? '; FAULTS ' + m.faults.join(', ') : ''));
    }
    if (screenshot) {
      const file = path.join(dir, 'race.html');
      writePage(file, ['quicksort', 'heap_sort'], []);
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
