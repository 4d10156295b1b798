// The page against a plain reference page (reference.html: the same grid
// of spans and a highlight the arrow keys move), measured in the same run
// in Debian's headless Chromium:
//   - the page's size gzipped (target: under 150 KB, font included),
//   - the time from navigation to the first frame painted: each page
//     marks it once the frame that holds its first screen has been laid
//     out and painted (a message posted from the animation frame before
//     that rendering, handled after it), the page's font in use; beside
//     it the browser's own first-contentful-paint time, which also counts
//     the frame's way to the screen,
//   - key-to-screen latency: from the keydown event to the screen's cells
//     changed in the DOM (median and 95th percentile),
//   - memory: the JavaScript heap in use after start, and the page's own
//     estimate of all it uses (performance.measureUserAgentSpecificMemory
//     where offered).
// Targets: first frame and latency at most 1.5 times the reference's.
//   node bench/web/web_bench.js build-web/siftsort.html
// (puppeteer-core from tests/web: run `make test-web` or npm ci there first.)
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const RUNS = Number(process.env.RUNS || 15);
const KEYS = Number(process.env.KEYS || 60);
const page = path.resolve(process.argv[2] || 'build-web/siftsort.html');
const reference = path.join(__dirname, 'reference.html');
const key = (name, code, text) => ({ key: name, code: name === ' ' ? 'Space' : name, windowsVirtualKeyCode: code, ...(text ? { text } : {}) });

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

// The page's mark and the browser's first contentful paint, in ms from
// navigation.
async function firstFrame(browser, url) {
  const tab = await browser.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => performance.getEntriesByName('siftsort-first-frame').length > 0 &&
    performance.getEntriesByName('first-contentful-paint').length > 0, { timeout: 10000 });
  const ms = await tab.evaluate(() => [performance.getEntriesByName('siftsort-first-frame')[0].startTime,
    performance.getEntriesByName('first-contentful-paint')[0].startTime]);
  await tab.close();
  return ms;
}

// Down and Up in turn move the bar between two criteria on both.
async function latencies(browser, url, keys, ready, first) {
  const tab = await browser.newPage();
  await tab.goto(url);
  await tab.waitForFunction(ready, { timeout: 10000 });
  const cdp = await tab.target().createCDPSession();
  for (const pressed of first) {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...pressed });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...pressed });
    await tab.waitForFunction(ready, { timeout: 10000 });
  }
  const got = [];
  for (let i = 0; i < KEYS; ++i) {
    await tab.evaluate(() => {
      window.benchLatency = new Promise((resolve) => {
        let pressed = 0;
        // On the window, so that it runs before the page's own listener
        // (on the document), whose key the program may draw before the
        // next listener runs.
        window.addEventListener('keydown', (e) => { pressed = e.timeStamp; }, { capture: true, once: true });
        setTimeout(() => resolve(NaN), 3000);  // a key that changed nothing
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve(performance.now() - pressed);
        });
        observer.observe(document.getElementById('screen'), { subtree: true, childList: true, attributes: true, characterData: true });
      });
    });
    const pressed = keys[i % keys.length];
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...pressed });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...pressed });
    got.push(await tab.evaluate(() => window.benchLatency));
    await tab.waitForFunction(ready, { timeout: 10000 });
  }
  const metrics = await cdp.send('Performance.enable').then(() => cdp.send('Performance.getMetrics'));
  const heap = metrics.metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  await tab.close();
  return { got, heap };
}

function gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--allow-file-access-from-files'],
  });
  const pageUrl = 'file://' + page;
  const referenceUrl = 'file://' + reference;
  // One visit of each first, so that both start from a warm disk cache.
  await firstFrame(browser, pageUrl);
  await firstFrame(browser, referenceUrl);
  const frames = { page: [], reference: [] };
  const paints = { page: [], reference: [] };
  for (let i = 0; i < RUNS; ++i) {
    for (const [which, url] of [['page', pageUrl], ['reference', referenceUrl]]) {
      const [frame, paint] = await firstFrame(browser, url);
      frames[which].push(frame);
      paints[which].push(paint);
    }
  }
  const DOWN = key('ArrowDown', 40);
  const UP = key('ArrowUp', 38);
  const pageReady = () => window.siftsortPage && window.siftsortPage.idle();
  // On the page, first (not measured) the start notice goes and two
  // criteria are made: Insert, Enter, Enter, Enter, twice.
  const SPACE = key(' ', 32, ' ');
  const INSERT = key('Insert', 45);
  const ENTER = key('Enter', 13, '\r');
  const setup = [SPACE, INSERT, ENTER, ENTER, ENTER, INSERT, ENTER, ENTER, ENTER];
  const onPage = await latencies(browser, pageUrl, [DOWN, UP], pageReady, setup);
  const onReference = await latencies(browser, referenceUrl, [DOWN, UP], () => window.benchIdle && window.benchIdle(), []);
  for (const run of [onPage, onReference]) {
    if (run.got.some(Number.isNaN)) throw new Error('a key changed nothing on the screen: ' + run.got.slice(0, 6));
  }
  await browser.close();

  const size = gzipped(page);
  const sizeRef = gzipped(reference);
  const ff = median(frames.page);
  const ffRef = median(frames.reference);
  const lat = median(onPage.got);
  const latRef = median(onReference.got);
  const line = (what, a, b, unit, digits = 2) =>
    console.log(what.padEnd(32) + (a.toFixed(digits) + ' ' + unit).padStart(14) + (b.toFixed(digits) + ' ' + unit).padStart(14) +
      ('x' + (a / b).toFixed(2)).padStart(9));
  const load = require('os').loadavg().map((x) => x.toFixed(2)).join(' ');
  console.log('Chromium, ' + RUNS + ' starts and ' + KEYS + ' keys each; load average after: ' + load);
  console.log(''.padEnd(32) + 'page'.padStart(14) + 'reference'.padStart(14) + 'ratio'.padStart(9));
  line('gzipped size', size / 1024, sizeRef / 1024, 'KB', 1);
  line('first frame (min)', Math.min(...frames.page), Math.min(...frames.reference), 'ms', 1);
  line('first frame (median)', ff, ffRef, 'ms', 1);
  line('first frame (max)', Math.max(...frames.page), Math.max(...frames.reference), 'ms', 1);
  line('first contentful paint (median)', median(paints.page), median(paints.reference), 'ms', 1);
  line('key to screen (median)', lat, latRef, 'ms');
  line('key to screen (95th pct)', percentile(onPage.got, 0.95), percentile(onReference.got, 0.95), 'ms');
  line('JS heap after the keys', onPage.heap / 1048576, onReference.heap / 1048576, 'MiB');
  const pass = size < 150 * 1024 && ff <= 1.5 * ffRef && median(paints.page) <= 1.5 * median(paints.reference) &&
    lat <= 1.5 * latRef;
  console.log('targets (size < 150 KB, first frame by both counts and latency <= 1.5x): ' + (pass ? 'met' : 'NOT met'));
})();
