// What a key costs the page as its stored files grow: the page's script
// and task time per key (Chromium's ScriptDuration and TaskDuration
// metrics over KEYS presses of Down and Up), with no stored file, with a
// 10 MB file opened from disk, and with 50 stored files, for each page
// named, the pages taken in turn run after run so that they share the
// machine's load alike.
//   taskset -c 3 node bench/web/stored_files_bench.js build-web/siftsort.html [OTHER.html ...]
// (puppeteer-core from tests/web: run `make test-web` or npm ci there first.)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const RUNS = Number(process.env.RUNS || 5);
const KEYS = Number(process.env.KEYS || 40);
const pages = process.argv.slice(2).map((p) => path.resolve(p));
if (pages.length === 0) {
  console.error('usage: node stored_files_bench.js PAGE.html [OTHER.html ...]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-bench-'));
const big = path.join(work, 'big.ss');
fs.writeFileSync(big, Buffer.alloc(10 * 1024 * 1024, 0x41));
const small = [];
for (let i = 0; i < 50; ++i) {
  small.push(path.join(work, 'file' + i + '.ss'));
  fs.writeFileSync(small[i], Buffer.alloc(1811, i));
}
const stores = { 'no stored file': [], 'a 10 MB file': [big], '50 stored files': small };

const ready = () => window.siftsortPage && window.siftsortPage.idle();
const sorted = (xs) => [...xs].sort((a, b) => a - b);

async function perKey(browser, page, files) {
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.goto('file://' + page);
  await tab.waitForFunction(ready, { timeout: 20000 });
  for (const file of files) {
    await (await tab.$('#open-file')).uploadFile(file);
    await tab.waitForFunction((n) => window.siftsortPage.files().has(n), { timeout: 20000 }, path.basename(file));
  }
  await tab.keyboard.press('Space');
  await tab.keyboard.press('Insert');
  await tab.keyboard.type('One');
  for (let i = 0; i < 3; ++i) await tab.keyboard.press('Enter');
  await tab.keyboard.press('Insert');
  await tab.keyboard.type('Two');
  for (let i = 0; i < 3; ++i) await tab.keyboard.press('Enter');
  await tab.waitForFunction(ready, { timeout: 20000 });
  const cdp = await tab.target().createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => {
    // A task after the key's, so that what the key left queued is counted.
    await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    const { metrics } = await cdp.send('Performance.getMetrics');
    const of = (name) => metrics.find((m) => m.name === name).value * 1000;
    return [of('ScriptDuration'), of('TaskDuration')];
  };
  const before = await metric();
  for (let i = 0; i < KEYS; ++i) {
    await tab.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await tab.waitForFunction(ready, { timeout: 20000 });
  }
  const after = await metric();
  await context.close();
  // What the checks between keys cost is in both columns alike.
  return [(after[0] - before[0]) / KEYS, (after[1] - before[1]) / KEYS];
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--allow-file-access-from-files'],
  });
  const got = {};
  for (let run = 0; run < RUNS; ++run) {
    for (const [what, files] of Object.entries(stores)) {
      for (const page of pages) {
        const [script, task] = await perKey(browser, page, files);
        const key = page + '\t' + what;
        (got[key] = got[key] || { script: [], task: [] }).script.push(script);
        got[key].task.push(task);
      }
    }
  }
  await browser.close();
  fs.rmSync(work, { recursive: true });
  console.log('ms per key, min / median / max of ' + RUNS + ' runs of ' + KEYS + ' keys');
  for (const [key, { script, task }] of Object.entries(got)) {
    const [page, what] = key.split('\t');
    const line = (xs) => sorted(xs).map((x) => x.toFixed(2)).filter((_, i, a) => i === 0 || i === a.length >> 1 || i === a.length - 1).join(' / ');
    console.log(path.relative(process.cwd(), page).padEnd(36) + what.padEnd(18) + 'script ' + line(script).padEnd(22) + 'task ' + line(task));
  }
})();
