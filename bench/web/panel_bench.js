// The decision panel on the stability bench's file (ten criteria of 3 to 7
// in size, twenty objects: 9,765,625 settings within 2), in Debian's
// headless Chromium beside the native siftsort-tool, in one run:
//   - panel: from a finished change (the panel asked for the figures of
//     new tables) to the ranking and the within-2 line and bars shown,
//     the count spread over the panel's workers, one per core (target: at
//     most 50 ms),
//   - within 2 on one worker: the stability call's own time in its Web
//     Worker, beside `siftsort-tool stability --jobs 1` (whole run) and
//     the count inside one native process (target: at most 3x native),
//   - the whole space (within 8, 3,486,784,401 settings): the first
//     place over every worker (target: at most 1 s), then Cancel during
//     the full table: the click's own time and the workers left,
//   - sizes: the page and siftsort-tool.js gzipped (the page: under 150 KB).
// The two files alternate, and native and page runs alternate, run after
// run. Pinned to one core with taskset, the one-worker and native figures
// are like for like (and the panel's workers share that core); the panel's
// figure with all its workers wants the run unpinned.
//   taskset -c 3 node bench/web/panel_bench.js build-web build
//   node bench/web/panel_bench.js build-web build
// (puppeteer-core from tests/web: run `make test-web` or npm ci there first.)
'use strict';

const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const RUNS = Number(process.env.RUNS || 11);
const webBuild = path.resolve(process.argv[2] || 'build-web');
const nativeBuild = path.resolve(process.argv[3] || 'build');
const tool = path.join(nativeBuild, 'tool', 'siftsort-tool');

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const spread = (xs) => {
  const s = sorted(xs);
  return s[0].toFixed(1) + ' / ' + s[Math.floor(s.length / 2)].toFixed(1) + ' / ' + s[s.length - 1].toFixed(1);
};
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];

function benchFiles(dir) {
  execFileSync('/usr/bin/python3', ['-c', 'import sys; sys.path.insert(0, sys.argv[1]); import stability_bench as b; ' +
    'b.write_data_file(sys.argv[2]); b.write_contested_file(sys.argv[3])',
  path.join(__dirname, '..'), path.join(dir, 'bench.ss'), path.join(dir, 'contested.ss')]);
  return ['bench.ss', 'contested.ss'].map((name) => [name, fs.readFileSync(path.join(dir, name))]);
}

function nativeWhole(file) {
  const start = process.hrtime.bigint();
  const run = spawnSync(tool, ['stability', file, '--jobs', '1']);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return Number(process.hrtime.bigint() - start) / 1e6;
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-panel-bench-'));
  const files = benchFiles(dir);
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  const page = await browser.newPage();
  await page.goto('file://' + path.join(webBuild, 'siftsort.html'));
  await page.waitForFunction(() => window.siftsortPage && window.siftsortPage.idle(), { timeout: 20000 });
  const panel = [];
  const worker = [];
  const native = [];
  for (let run = 0; run < RUNS + 1; ++run) {
    const [name, bytes] = files[run % 2];
    // The bench file alone is measured; the other makes each a change.
    const ms = await page.evaluate(async (n, b) => {
      performance.clearMeasures();
      window.siftsortPanel.show(n, new Uint8Array(b));
      while (performance.getEntriesByName('siftsort-panel-ranked').length === 0) await new Promise((r) => setTimeout(r, 1));
      const shown = performance.getEntriesByName('siftsort-panel-ranked')[0].duration;
      while (window.siftsortPanel.state() !== 'done') await new Promise((r) => setTimeout(r, 5));
      return [shown, await window.siftsortPanel.countOnOne(n, new Uint8Array(b))];
    }, name, Array.from(bytes));
    const whole = nativeWhole(path.join(dir, name));
    if (run === 0 || name !== 'bench.ss') continue;  // the first run compiles the tool's functions
    panel.push(ms[0]);
    worker.push(ms[1]);
    native.push(whole);
  }
  const firsts = [];
  const cancels = [];
  const [, benchBytes] = files[0];
  for (let run = 0; run < (RUNS >> 1); ++run) {
    await page.evaluate((b) => window.siftsortPanel.show('bench.ss', new Uint8Array(b)), Array.from(benchBytes));
    await page.waitForFunction(() => window.siftsortPanel.state() === 'done', { timeout: 20000 });
    await page.evaluate(() => performance.clearMeasures());
    await page.click('#space-start');
    await page.waitForFunction(() => performance.getEntriesByName('siftsort-space-first').length > 0, { timeout: 60000, polling: 5 });
    firsts.push(await page.evaluate(() => performance.getEntriesByName('siftsort-space-first')[0].duration));
    await page.waitForFunction(() => /full table: \d+ %/.test(document.getElementById('space-state').textContent), { timeout: 60000 });
    cancels.push(await page.evaluate(() => {
      const start = performance.now();
      document.getElementById('space-cancel').click();
      return [performance.now() - start, window.siftsortPanel.counting()];
    }));
  }
  await browser.close();
  const inside = execFileSync('/usr/bin/python3', ['-c', 'import sys; sys.path.insert(0, sys.argv[1]); import stability_bench as b; ' +
    'print("%.1f" % (1000 * b.counted_inside(b.build_kernel_timer(sys.argv[2], sys.argv[4]), sys.argv[3])))',
  path.join(__dirname, '..'), nativeBuild, path.join(dir, 'bench.ss'), dir]).toString().trim();
  const gz = (file) => (zlib.gzipSync(fs.readFileSync(path.join(webBuild, file)), { level: 9 }).length / 1024).toFixed(1);
  console.log('bench file, within 2 (9,765,625 settings), ' + (RUNS >> 1) + ' runs each, min / median / max in ms:');
  console.log('  panel, change to ranking and within-2 shown   ' + spread(panel) + '   (target: at most 50)');
  console.log('  page, stability call in one worker             ' + spread(worker));
  console.log('  native siftsort-tool stability --jobs 1 (run)  ' + spread(native));
  console.log('  native, the count inside one process           ' + inside + ' (one run, after the others)');
  console.log('  worker / native run, medians                   ' + (median(worker) / median(native)).toFixed(2) + ' (target: at most 3)');
  console.log('whole space on ' + (await os.cpus()).length + ' cores, ' + (RUNS >> 1) + ' runs:');
  console.log('  first place over every worker                  ' + spread(firsts) + '   (target: at most 1000)');
  console.log('  Cancel during the full table, the click        ' + spread(cancels.map(([ms]) => ms)) +
    ', workers left ' + cancels.map(([, n]) => n).join(' '));
  console.log('sizes gzipped: siftsort.html ' + gz('siftsort.html') + ' KB (target: under 150), siftsort-tool.js ' + gz('siftsort-tool.js') + ' KB');
  fs.rmSync(dir, { recursive: true });
})();
