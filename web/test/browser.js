// Test support: Debian's chromium, headless, driven over the DevTools
// protocol by puppeteer-core; every request but file: and data: refused, and
// each refusal, console error and page error kept for the test to fail on.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The browser: /usr/bin/chromium, or chromium on PATH; null when none.
function findChromium() {
  const places = ['/usr/bin/chromium',
    ...(process.env.PATH || '').split(':').map((d) => path.join(d, 'chromium'))];
  return places.find((p) => { try { fs.accessSync(p, fs.constants.X_OK); return true; } catch { return false; } }) || null;
}

function findPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch {
    return null;
  }
}

// What a browser test lacks, in one line; empty when nothing.
function missing() {
  if (!findChromium()) return 'no chromium installed (Debian package chromium)';
  if (!findPuppeteer()) return 'no puppeteer-core in web/node_modules (npm ci in web/)';
  return '';
}

async function launch() {
  const puppeteer = findPuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ravelbox-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, userDataDir: profile,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A tab on `file` with the network refused; `faults` gathers what went wrong.
// `before`, when given, runs in the tab before the page's own scripts.
async function openPage(browser, file, viewport = { width: 1600, height: 1000 },
  ready = 'body[data-ready="true"]', before = null) {
  const page = await browser.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport(viewport);
  const faults = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file:') || url.startsWith('data:')) return request.continue();
    faults.push('a request for ' + url);
    return request.abort();
  });
  page.on('console', (m) => { if (m.type() === 'error') faults.push('console error: ' + m.text()); });
  page.on('pageerror', (e) => faults.push('page error: ' + e.message));
  await page.goto('file://' + file);
  await page.waitForSelector(ready, { timeout: 30000 });
  return { page, faults };
}

module.exports = { findChromium, missing, launch, openPage };
