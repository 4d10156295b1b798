// The decision panel in Debian's Chromium (headless), from file://: its
// figures against the native siftsort-tool's output for the same bytes,
// over the README's walk typed into the program and a table of stored
// files; the report and the CSV sheet as downloads; the link that carries
// a decision, whole and damaged; a sheet imported, and refused; the group
// of three stored files.
//   node tests/web/panel_test.js PAGE.html SIFTSORT_TOOL FILES_DIR
// FILES_DIR as tests/web/panel_files.py writes it.
'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { pageErrors, runCases } = require('./page_helpers');

const [pageFile, toolArgument, filesDir] = process.argv.slice(2);
const toolPath = toolArgument && path.resolve(toolArgument);
if (!filesDir) {
  console.error('usage: node panel_test.js PAGE.html SIFTSORT_TOOL FILES_DIR');
  process.exit(2);
}
const FILE_URL = 'file://' + path.resolve(pageFile);
const WAIT_MS = 20000;
const fixture = (name) => fs.readFileSync(path.join(filesDir, name));

// --- The native tool --------------------------------------------------------------

// Runs siftsort-tool in a folder holding only `files` ([name, bytes]), as
// the page's worker does.
function tool(args, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-panel-'));
  for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
  const run = spawnSync(toolPath, args, { cwd: dir });
  fs.rmSync(dir, { recursive: true });
  return { status: run.status, out: run.stdout, err: run.stderr.toString() };
}

function expected(name, bytes) {
  const files = [[name, bytes]];
  const rank = JSON.parse(tool(['rank', name, '--format', 'json'], files).out);
  const stability = tool(['stability', name], files).out.toString();
  const counts = JSON.parse(tool(['stability', name, '--format', 'json'], files).out);
  return {
    rows: rank.objects.map((o) => [o.rank + (o.tied ? '=' : ''), o.name, String(o.score)]),
    stability: stability.split('\n\n')[0].replace(/\s*\n\s*/g, ' ').trim(),
    bars: counts.objects.map((o) => o.rank_settings.map((n, r) => [r + 1, n]).filter(([, n]) => n > 0)),
    why: tool(['why', name], files).out.toString(),
    sensitivity: tool(['sensitivity', name], files).out.toString(),
  };
}

// --- The page ---------------------------------------------------------------------

function toBase64Url(bytes) {
  return Buffer.from(bytes).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

async function open(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url);
  await page.waitForFunction(() => window.siftsortPage && window.siftsortPage.idle(), { timeout: WAIT_MS });
  return page;
}

// The panel once its figures are all in for the decision it shows.
async function settled(page, objects) {
  try {
    await page.waitForFunction((n) => window.siftsortPanel.state() === 'done' &&
      document.querySelectorAll('#decision-ranking tbody tr').length === n, { timeout: WAIT_MS }, objects);
  } catch (e) {
    const state = await page.evaluate(() => window.siftsortPanel.state() + ': ' + document.getElementById('decision').innerText);
    throw new Error('the panel never settled on ' + objects + ' objects; it is ' + state);
  }
}

function panelFigures(page) {
  return page.evaluate(() => ({
    file: document.getElementById('decision-file').textContent,
    rows: [...document.querySelectorAll('#decision-ranking tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent)),
    stability: document.getElementById('decision-stability').textContent,
    bars: [...document.querySelectorAll('#decision-bars .bar')].map((bar) =>
      [...bar.children].map((piece) => [Number(piece.dataset.rank), Number(piece.dataset.settings)])),
    why: document.getElementById('decision-why').textContent,
    sensitivity: document.getElementById('decision-sensitivity').textContent,
    link: document.getElementById('decision-link').value,
  }));
}

async function subjectBytes(page) {
  return Buffer.from(await page.evaluate(() => Array.from(window.siftsortPanel.subject().bytes)));
}

function assertFiguresEqual(figures, name, bytes, what) {
  const want = expected(name, bytes);
  assert.strictEqual(figures.file, name, what + ': the file named');
  assert.deepStrictEqual(figures.rows, want.rows, what + ': the ranking');
  assert.strictEqual(figures.stability, want.stability, what + ': within 2 steps');
  assert.deepStrictEqual(figures.bars, want.bars, what + ': the rank acceptability counts');
  assert.strictEqual(figures.why, want.why, what + ': why');
  assert.strictEqual(figures.sensitivity, want.sensitivity, what + ': sensitivity');
  assert.ok(figures.link.endsWith('#' + toBase64Url(bytes)), what + ': the link carries the bytes');
}

async function storedFiles(page) {
  const entries = await page.evaluate(() => [...window.siftsortPage.files()].map(([n, b]) => [n, Array.from(b)]));
  return new Map(entries.map(([n, b]) => [n, Buffer.from(b)]));
}

async function downloadsOf(browser, context) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  return dir;
}

async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let waited = 0; !fs.existsSync(file) && waited < WAIT_MS; waited += 100) await new Promise((r) => setTimeout(r, 100));
  assert.ok(fs.existsSync(file), 'no download named ' + name + ': ' + fs.readdirSync(dir));
  return fs.readFileSync(file);
}

// --- Cases ------------------------------------------------------------------------

// The README's walk, typed: the panel follows each finished change with no click.
async function readmeWalk(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const press = (key) => page.keyboard.press(key);
  const type = async (text) => { for (const ch of text) await page.keyboard.sendCharacter(ch); };
  const steps = async (n) => {
    for (; n > 0; --n) await press('ArrowRight');
    for (; n < 0; ++n) await press('ArrowLeft');
    await press('Enter');
  };
  await press('Space');
  for (const [criterion, sign, priority] of [['Price', '-', 3], ['Quality', '+', 5], ['Support', '+', 2]]) {
    await press('Insert');
    await type(criterion);
    await press('Enter');
    if (sign === '-') await type('-');
    await press('Enter');
    await steps(priority - 5);
  }
  await press('F10');
  await type('i');
  await press('Enter');
  const ratings = [['Alpha', 4, 3, 2], ['Bravo', 2, 4, 1], ['Charlie', 5, 5, 5], ['Delta', 1, 3, 2]];
  for (const [object, ...rated] of ratings.slice(0, 3)) {
    await press('Insert');
    await type(object);
    await press('Enter');
    for (const r of rated) await steps(r - 3);
  }
  await page.waitForFunction(() => window.siftsortPage.idle(), { timeout: WAIT_MS });
  await settled(page, 3);
  const [object, ...rated] = ratings[3];
  await press('Insert');
  await type(object);
  await press('Enter');
  for (const r of rated) await steps(r - 3);
  await page.waitForFunction(() => window.siftsortPage.idle(), { timeout: WAIT_MS });
  await settled(page, 4);
  const figures = await panelFigures(page);
  assert.deepStrictEqual(figures.rows, [['1', 'Charlie', '20'], ['2=', 'Bravo', '16'], ['2=', 'Delta', '16'], ['4', 'Alpha', '7']],
    'the README\'s ranking');
  assert.strictEqual(figures.stability, 'Charlie is first in 77.0 % of the 100 settings within 2 steps of your priorities.');
  assertFiguresEqual(figures, 'decision.ss', await subjectBytes(page), 'the README\'s walk');
  await context.close();
}

// Each file opened by its link: the panel's figures equal the tool's.
const STORED = [
  ['ties (the README\'s file)', 'supplier.ss', 4],
  ['negative scores, a tie among them', 'negative.ss', 4],
  ['one criterion', 'single.ss', 4],
  ['ten criteria and twenty objects', 'bench.ss', 20],
];

async function storedFilesByLink(browser) {
  for (const [what, name, objects] of STORED) {
    const context = await browser.createBrowserContext();
    const bytes = fixture(name);
    const page = await open(context, FILE_URL + '#' + toBase64Url(bytes));
    await settled(page, objects);
    assertFiguresEqual(await panelFigures(page), 'shared.ss', bytes, what);
    await context.close();
  }
}

// The report: the bytes of siftsort-tool report, named after the file and
// opened in a new tab; the CSV sheet: export's bytes.
async function reportAndSheet(browser) {
  const context = await browser.createBrowserContext();
  const bytes = fixture('supplier.ss');
  const page = await open(context, FILE_URL + '#' + toBase64Url(bytes));
  await settled(page, 4);
  const dir = await downloadsOf(browser, context);
  await page.click('#decision-csv');
  const sheet = await downloaded(dir, 'shared.csv');
  assert.ok(sheet.equals(tool(['export', 'shared.ss'], [['shared.ss', bytes]]).out), 'the sheet differs from export\'s');
  await page.click('#decision-report');
  const report = await downloaded(dir, 'shared.html');
  const want = tool(['report', 'shared.ss'], [['shared.ss', bytes]]);
  assert.strictEqual(want.status, 0, want.err);
  assert.ok(report.equals(want.out), 'the report differs from siftsort-tool report\'s');
  // The report's own tab.
  await context.waitForTarget((t) => t.type() === 'page' && t.url().startsWith('blob:'), { timeout: WAIT_MS });
  fs.rmSync(dir, { recursive: true });
  await context.close();
}

// Copy, open the link in a new tab of another browser: the same bytes,
// stored under a new name beside a different file of the name it would
// take, and once only. Damaged or foreign fragments: a note, nothing stored.
async function linkRoundTrip(browser) {
  const sender = await browser.createBrowserContext();
  const bytes = fixture('supplier.ss');
  const first = await open(sender, FILE_URL + '#' + toBase64Url(bytes));
  await settled(first, 4);
  await first.evaluate(() => {
    window.copied = null;
    navigator.clipboard.writeText = async (t) => { window.copied = t; };
  });
  await first.click('#decision-copy');
  const link = await first.evaluate(() => window.copied);
  assert.strictEqual(link, FILE_URL + '#' + toBase64Url(bytes), 'Copy gave the page\'s address and the bytes');
  await sender.close();

  const receiver = await browser.createBrowserContext();
  const home = await open(receiver, FILE_URL);
  await home.evaluate((b) => window.siftsortPage.store('shared.ss', new Uint8Array(b)), Array.from(fixture('single.ss')));
  const second = await open(receiver, link);
  await settled(second, 4);
  assert.strictEqual(await second.evaluate(() => document.getElementById('decision-file').textContent), 'shared-2.ss');
  let stored = await storedFiles(second);
  assert.deepStrictEqual([...stored.keys()].sort(), ['shared-2.ss', 'shared.ss']);
  assert.ok(stored.get('shared-2.ss').equals(bytes), 'the link\'s bytes stored as shared-2.ss');
  assert.ok(stored.get('shared.ss').equals(fixture('single.ss')), 'shared.ss kept as it was');
  const again = await open(receiver, link);
  await settled(again, 4);
  stored = await storedFiles(again);
  assert.deepStrictEqual([...stored.keys()].sort(), ['shared-2.ss', 'shared.ss'], 'the same link stored twice');

  const damaged = Buffer.from(bytes);
  damaged[5 + 41] = 40;  // the first criterion's priority: 40
  for (const [what, fragment] of [['not base64', '%%%'], ['cut short', toBase64Url(bytes.subarray(0, 900))],
    ['no decision', toBase64Url(Buffer.alloc(1811, 65))], ['a priority of 40', toBase64Url(damaged)]]) {
    const page = await open(receiver, FILE_URL + '#' + fragment);
    await page.waitForFunction(() => /nothing was stored/.test(document.getElementById('note').textContent), { timeout: WAIT_MS })
      .catch(() => { throw new Error(what + ': no note'); });
    const now = await storedFiles(page);
    assert.deepStrictEqual([...now.keys()].sort(), [...stored.keys()].sort(), what + ': the stored files changed');
    await page.close();
  }
  await receiver.close();
}

// A sheet: stored with import's bytes; a faulty one shows import's problems.
async function sheets(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  await page.click('#decision-more summary');
  const input = await page.$('#import-sheet');
  await input.uploadFile(path.join(filesDir, 'bad.csv'));
  await page.waitForFunction(() => !document.getElementById('import-problems').hidden, { timeout: WAIT_MS });
  const shown = await page.evaluate(() => document.getElementById('import-problems').textContent);
  const refused = tool(['import', 'bad.csv', 'bad.ss'], [['bad.csv', fixture('bad.csv')]]);
  assert.notStrictEqual(refused.status, 0);
  assert.strictEqual(shown, refused.err, 'the problems as import prints them');
  assert.deepStrictEqual([...(await storedFiles(page)).keys()], [], 'a refused sheet stored something');

  await input.uploadFile(path.join(filesDir, 'good.csv'));
  await page.waitForFunction(() => window.siftsortPage.files().has('good.ss'), { timeout: WAIT_MS });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-import-'));
  fs.writeFileSync(path.join(dir, 'good.csv'), fixture('good.csv'));
  assert.strictEqual(spawnSync(toolPath, ['import', 'good.csv', 'good.ss'], { cwd: dir }).status, 0);
  assert.ok((await storedFiles(page)).get('good.ss').equals(fs.readFileSync(path.join(dir, 'good.ss'))), 'import\'s bytes');
  fs.rmSync(dir, { recursive: true });
  await context.close();
}

// Three stored members: the group's text and its page as the tool's.
async function threeMembers(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const members = ['finance.ss', 'support.ss', 'ops.ss'];
  for (const name of members) await page.evaluate((n, b) => window.siftsortPage.store(n, new Uint8Array(b)), name, Array.from(fixture(name)));
  await page.click('#decision-more summary');
  await page.click('#group-show');
  await page.waitForFunction(() => /Tick two/.test(document.getElementById('group-result').textContent), { timeout: WAIT_MS });
  for (const name of members) await page.click('#group-members input[value="' + name + '"]');
  await page.click('#group-show');
  await page.waitForFunction(() => /^Group ranking/.test(document.getElementById('group-result').textContent), { timeout: WAIT_MS });
  const shown = await page.evaluate(() => document.getElementById('group-result').textContent);
  // The page lists the ticked files in name order.
  const order = [...members].sort();
  const files = order.map((n) => [n, fixture(n)]);
  const want = tool(['group', ...order], files);
  assert.strictEqual(want.status, 0, want.err);
  assert.strictEqual(shown, want.out.toString(), 'the group as siftsort-tool group prints it');
  const dir = await downloadsOf(browser, context);
  await page.click('#group-page');
  const report = await downloaded(dir, 'group.html');
  assert.ok(report.equals(tool(['report', ...order], files).out), 'the group\'s page as siftsort-tool report\'s');
  fs.rmSync(dir, { recursive: true });
  await context.close();
}

// The whole space, spread over the workers in shares: the first place
// and the full table as the tool counts them at once.
async function wholeSpace(browser) {
  const context = await browser.createBrowserContext();
  for (const name of ['supplier.ss', 'negative.ss']) {
    const bytes = fixture(name);
    const page = await open(context, FILE_URL + '#' + toBase64Url(bytes));
    await settled(page, 4);
    await page.click('#space-start');
    await page.waitForFunction(() => /^Counted over/.test(document.getElementById('space-state').textContent), { timeout: WAIT_MS });
    const shown = await page.evaluate(() => ({
      first: document.getElementById('space-first').textContent,
      bars: [...document.querySelectorAll('#space-bars .bar')].map((bar) =>
        [...bar.children].map((piece) => [Number(piece.dataset.rank), Number(piece.dataset.settings)])),
    }));
    const stored = await page.evaluate(() => window.siftsortPanel.subject().name);
    const files = [[stored, bytes]];
    const paragraph = (out) => out.toString().split('\n\n')[0].replace(/\s*\n\s*/g, ' ').trim();
    assert.strictEqual(shown.first, paragraph(tool(['stability', stored, '--within', '8', '--first'], files).out), name + ': first place');
    assert.strictEqual(paragraph(tool(['stability', stored, '--within', '8'], files).out), shown.first,
      name + ': the full table\'s verdict as the first place\'s');
    const counts = JSON.parse(tool(['stability', stored, '--within', '8', '--format', 'json'], files).out);
    assert.deepStrictEqual(shown.bars, counts.objects.map((o) => o.rank_settings.map((n, r) => [r + 1, n]).filter(([, n]) => n > 0)),
      name + ': the whole space\'s counts');
    await page.close();
  }
  await context.close();
}

// Cancel during the bench file's whole space ends every worker at once;
// no progress comes after it, a key still reaches the program and the
// panel counts again.
async function cancelWholeSpace(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL + '#' + toBase64Url(fixture('bench.ss')));
  await settled(page, 20);
  await page.click('#space-start');
  await page.waitForFunction(() => /\d+ %/.test(document.getElementById('space-state').textContent), { timeout: WAIT_MS });
  const left = await page.evaluate(() => {
    document.getElementById('space-cancel').click();
    return window.siftsortPanel.counting();
  });
  assert.strictEqual(left, 0, 'workers left counting after Cancel');
  const after = await page.evaluate(() => document.getElementById('space-state').textContent);
  assert.strictEqual(after, 'Cancelled.');
  await new Promise((r) => setTimeout(r, 500));
  assert.strictEqual(await page.evaluate(() => document.getElementById('space-state').textContent), 'Cancelled.',
    'progress came after Cancel');
  assert.ok(await page.evaluate(() => document.getElementById('screen').textContent.includes('<Press any key>')));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !document.getElementById('screen').textContent.includes('<Press any key>'), { timeout: WAIT_MS });
  await page.evaluate((b) => window.siftsortPanel.show('again.ss', new Uint8Array(b)), Array.from(fixture('single.ss')));
  await settled(page, 4);
  assert.deepStrictEqual((await panelFigures(page)).rows[0], ['1', 'Fast', '20']);
  await context.close();
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox'],
  });
  const cases = [
    ['the README\'s walk: the panel follows each finished change, as the tool', () => readmeWalk(browser)],
    ['stored files by link: ties, negative scores, one criterion, 10 x 20', () => storedFilesByLink(browser)],
    ['the report and the CSV sheet: the tool\'s bytes, named after the file', () => reportAndSheet(browser)],
    ['the link: Copy, a new tab, a new name; damaged fragments store nothing', () => linkRoundTrip(browser)],
    ['a sheet imported with import\'s bytes; a faulty one shows its problems', () => sheets(browser)],
    ['three members: the group and its page as the tool\'s', () => threeMembers(browser)],
    ['the whole space in shares over the workers: the tool\'s counts', () => wholeSpace(browser)],
    ['Cancel ends the whole space\'s workers; the page goes on', () => cancelWholeSpace(browser)],
  ];
  const failed = await runCases(cases);
  await browser.close();
  process.exit(failed ? 1 : 0);
})();
