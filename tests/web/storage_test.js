// The page's files across tabs, storage that fails, offline use, long
// files and phones, in Debian's Chromium (headless): two tabs of one
// profile share one folder and a save over another tab's change keeps
// both; each tab's unsaved work survives the others; the page asks to keep
// its files and shows the answer; with storage blocked
// the page says so and every path works; the hosted folder reloads with
// no network; a file opened from disk keeps what the program reads; a tap
// keeps the focus in the typing box; an empty field's cursor shows.
//   node tests/web/storage_test.js PAGE.html SITE_DIR NATIVE.ss
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {
  WAIT_MS, idle, open, rowsOf, waitFor, waitCells, typists, storedFile, loadFile, serve, runSuite,
} = require('./page_helpers');

const [pageFile, siteDir, nativeFile] = process.argv.slice(2);
if (!nativeFile) {
  console.error('usage: node storage_test.js PAGE.html SITE_DIR NATIVE.ss');
  process.exit(2);
}
const nativeBytes = fs.readFileSync(nativeFile);
const FILE_URL = 'file://' + path.resolve(pageFile);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- Steps ------------------------------------------------------------------------

async function uploadFile(page, name, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-upload-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  await (await page.$('#open-file')).uploadFile(path.join(dir, name));
  await page.waitForFunction((n) => window.siftsortPage.files().has(n), { timeout: WAIT_MS }, name);
  fs.rmSync(dir, { recursive: true });
}

// A criterion added on the main screen, in the row after `rows` others.
async function addCriterion(page, name, row) {
  await page.keyboard.press('Insert');
  await typists.keys(page, name);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await waitCells(page, row, 10, name);
  await idle(page);
}

// Save or Exit (the menu's letter) under the file's own name, answering
// yes to the question over the old file.
async function overTheFile(page, letter) {
  await page.keyboard.press('F10');
  await typists.keys(page, letter);
  await page.keyboard.press('Enter');
  await waitFor(page, 'Enter file name');
  await page.keyboard.press('Enter');
  await waitFor(page, 'Overwrite? (y/N)');
  await typists.keys(page, 'y');
}

async function saveOver(page) {
  await overTheFile(page, 's');
  await idle(page);
}

// The name field holds the file's name when there is one: cleared first.
async function enterName(page, name) {
  await waitFor(page, 'Enter file name');
  for (let i = 0; i < 70; ++i) await page.keyboard.press('Delete');
  await typists.keys(page, name);
  await page.keyboard.press('Enter');
}

async function saveAs(page, name) {
  await page.keyboard.press('F10');
  await typists.keys(page, 's');
  await page.keyboard.press('Enter');
  await enterName(page, name);
  await waitCells(page, 5, 9, name + ' ');
  await idle(page);
}

async function loadAfresh(page, name) {
  await page.keyboard.press('F10');
  await typists.keys(page, 'l');
  await page.keyboard.press('Enter');
  await enterName(page, name);
  await idle(page);
}

// Waits until the stored file holds `text`, as the page stores a save
// just after the screen is drawn.
async function storedWith(page, name, text, what) {
  await page.waitForFunction((n, t) => {
    const bytes = window.siftsortPage.files().get(n);
    return bytes !== undefined && new TextDecoder('latin1').decode(bytes).includes(t);
  }, { timeout: WAIT_MS }, name, text).catch(() => assert.fail(what));
}

// Exit over the file: the program's last screen asks y/N.
async function exitOver(page) {
  await overTheFile(page, 'e');
  await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: WAIT_MS })
    .catch(async () => assert.fail('Exit did not end the program:\n' + (await rowsOf(page)).join('\n')));
}

const holds = (bytes, text) => bytes !== null && bytes.includes(Buffer.from(text, 'latin1'));
const listed = (page) => page.$$eval('#file-list a', (links) => links.map((a) => a.textContent));
const noteOf = (page) => page.$eval('#note', (n) => n.textContent);

// --- Cases ------------------------------------------------------------------------

// Tabs A and B of one profile both load supplier.ss. A's save shows in
// B at once; B's save after it, made from the version B read, keeps A's
// beside it. A file deleted from the list asks first and goes from every tab.
async function tabsShareOneFolder(browser, url) {
  const context = await browser.createBrowserContext();
  const a = await open(context, url);
  const b = await open(context, url);
  await uploadFile(a, 'supplier.ss', nativeBytes);
  await b.waitForFunction(() => window.siftsortPage.files().has('supplier.ss'), { timeout: WAIT_MS })
    .catch(() => assert.fail('a file opened in tab A did not show in tab B'));
  for (const tab of [a, b]) {
    await tab.bringToFront();
    await tab.keyboard.press('Space');
    await loadFile(tab, 'supplier.ss');
    await waitCells(tab, 9, 10, 'Größe');
  }

  await a.bringToFront();
  await addCriterion(a, 'From tab A', 12);
  await saveOver(a);
  await storedWith(a, 'supplier.ss', 'From tab A', 'tab A did not save');
  await storedWith(b, 'supplier.ss', 'From tab A', 'tab B does not have what tab A saved');

  await b.bringToFront();
  await addCriterion(b, 'From tab B', 12);
  await saveOver(b);
  await b.waitForFunction(() => window.siftsortPage.files().size === 2, { timeout: WAIT_MS })
    .catch(async () => assert.fail('tab B\'s save over A\'s change did not keep both: ' + (await listed(b))));
  for (const tab of [a, b]) {
    await tab.waitForFunction(() => window.siftsortPage.files().size === 2, { timeout: WAIT_MS });
    assert.deepStrictEqual(await listed(tab), ['supplier.ss', 'supplier.ss.1'], 'the file lists after the two saves');
    const mine = await storedFile(tab, 'supplier.ss');
    const theirs = await storedFile(tab, 'supplier.ss.1');
    assert.ok(holds(mine, 'From tab B') && !holds(mine, 'From tab A'), 'supplier.ss is not tab B\'s save');
    assert.ok(holds(theirs, 'From tab A') && !holds(theirs, 'From tab B'), 'supplier.ss.1 is not tab A\'s save');
  }
  assert.match(await noteOf(b), /changed in another tab.*"supplier\.ss\.1"/, 'tab B says nothing of the file it kept');
  // What tab A saved is kept in the browser's storage too, not only in the tabs.
  const c = await open(context, url);
  assert.deepStrictEqual(await listed(c), ['supplier.ss', 'supplier.ss.1'], 'a new tab\'s file list');
  await c.close();

  // Deleting asks; "Keep it" keeps, "Delete it" deletes in both tabs and
  // from the program's folder.
  const deleteButton = '#file-list li:nth-child(2) .delete';
  await a.bringToFront();
  await a.click(deleteButton);
  assert.match(await a.$eval('#file-list li:nth-child(2)', (li) => li.textContent), /Delete "supplier\.ss\.1" from this browser\?/);
  await a.click('#file-list .delete-no');
  assert.deepStrictEqual(await listed(a), ['supplier.ss', 'supplier.ss.1'], '"Keep it" deleted the file');
  await a.click(deleteButton);
  await a.click('#file-list .delete-yes');
  assert.deepStrictEqual(await listed(a), ['supplier.ss'], 'the list after Delete');
  await b.waitForFunction(() => !window.siftsortPage.files().has('supplier.ss.1'), { timeout: WAIT_MS })
    .catch(() => assert.fail('the file deleted in tab A is still in tab B'));
  await b.bringToFront();
  await loadAfresh(b, 'supplier.ss.1');
  await waitFor(b, 'File Error!');
  await context.close();
}

// Tabs A and C hold unsaved work, B none. A closes, and B comes to the
// front; then C closes, and B comes to the front again; then B closes.
// The next visit has A's and C's work.
async function rescuesPerTab(browser, url) {
  const context = await browser.createBrowserContext();
  const tabs = [];
  for (const work of ['Kept by A', null, 'Kept by C']) {
    const tab = await open(context, url);
    tab.on('dialog', (dialog) => dialog.accept());
    await tab.keyboard.press('Space');
    if (work) await addCriterion(tab, work, 9);
    tabs.push(tab);
  }
  const [a, b, c] = tabs;
  for (const closing of [a, c]) {
    await closing.bringToFront();
    await closing.close({ runBeforeUnload: true });
    await b.bringToFront();
    await b.waitForFunction(() => document.visibilityState === 'visible', { timeout: WAIT_MS });
    await pause(300);
  }
  await b.close({ runBeforeUnload: true });

  const next = await open(context, url);
  const names = await listed(next);
  const kept = [];
  for (const name of names) {
    const bytes = await storedFile(next, name);
    kept.push(['Kept by A', 'Kept by C'].find((work) => holds(bytes, work)) || name);
  }
  assert.deepStrictEqual(kept.sort(), ['Kept by A', 'Kept by C'], 'the work brought back, from files ' + names);
  assert.match(await noteOf(next), /kept as "siftsort\.save", "siftsort\.save\.1"/, 'no note of the work brought back');
  await next.keyboard.press('Space');
  await loadFile(next, names[0]);
  await waitCells(next, 9, 10, 'Kept by');
  await context.close();
}

// localStorage and indexedDB throw, as with the site's storage blocked:
// the page says files last only this tab, and Save, Load, Exit and
// starting again all work. Exit leaves no key of the key bar working.
async function blockedStorage(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL, { beforeLoad: () => {
    for (const name of ['localStorage', 'indexedDB']) {
      Object.defineProperty(window, name, {
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    }
  } });
  const warning = await page.$eval('#storage-state', (p) => (p.hidden ? '' : p.textContent));
  assert.match(warning, /files are kept only until this tab closes; download them/, 'no warning of blocked storage');

  await page.keyboard.press('Space');
  await addCriterion(page, 'Blocked', 9);
  await saveAs(page, 'blocked.ss');
  assert.deepStrictEqual(await listed(page), ['blocked.ss'], 'the file list with storage blocked');
  await addCriterion(page, 'Unsaved', 10);
  await exitOver(page);
  assert.ok(await page.$eval('#restart', (b) => b.offsetParent !== null), 'no "Start it again" after Exit');
  const bar = await page.$$eval('#keybar button', (buttons) => buttons.map((b) => ({
    key: b.dataset.key, shown: b.offsetParent !== null, disabled: b.disabled })));
  assert.deepStrictEqual(bar.filter((b) => b.shown && !b.disabled).map((b) => b.key), [], 'key bar buttons working after Exit');
  assert.deepStrictEqual(bar.filter((b) => b.key === 'y' || b.key === 'n').filter((b) => b.shown), [], 'Y or N shown after Exit');
  await page.click('#restart');
  await waitFor(page, '<Press any key>');
  await idle(page);
  await page.keyboard.press('Space');
  await loadFile(page, 'blocked.ss');
  await waitCells(page, 9, 10, 'Blocked');
  await page.close({ runBeforeUnload: true });
  await context.close();
}

// The page asks the browser to keep its files and shows what it answered.
async function persistenceAnswered(browser) {
  const answers = [
    [() => { navigator.storage.persisted = async () => false; navigator.storage.persist = async () => true; },
      /^Files are kept in this browser until its data for this page is cleared\.$/],
    [() => { navigator.storage.persisted = async () => false; navigator.storage.persist = async () => false; },
      /^This browser may clear these files when it runs short of space: download those you need\.$/],
    [() => { navigator.storage.persisted = async () => true; navigator.storage.persist = async () => { throw new Error('asked'); }; },
      /^Files are kept in this browser until/],
  ];
  for (const [answer, said] of answers) {
    const context = await browser.createBrowserContext();
    const page = await open(context, FILE_URL, { beforeLoad: answer });
    await page.waitForFunction(() => !document.getElementById('storage-state').hidden, { timeout: WAIT_MS })
      .catch(() => assert.fail('the page shows nothing of how long its files last'));
    assert.match(await page.$eval('#storage-state', (p) => p.textContent), said);
    await context.close();
  }
}

// The site from localhost, then its server gone and the network off with
// the HTTP cache disabled: the reload is answered by the service worker.
async function offlineReload(browser) {
  const server = await serve(path.resolve(siteDir));
  const sockets = new Set();
  server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const context = await browser.createBrowserContext();
  const page = await open(context, url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
    navigator.serviceWorker.ready.then(() => false), { timeout: WAIT_MS }).catch(() => {});
  await page.evaluate(() => navigator.serviceWorker.ready);
  // Controlled from the first reload on; the worker has the page by then.
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: WAIT_MS })
    .catch(() => assert.fail('no service worker controls the hosted page'));
  await new Promise((resolve) => { server.close(resolve); sockets.forEach((s) => s.destroy()); });
  await page.setCacheEnabled(false);
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('started'), { timeout: WAIT_MS });
  await idle(page);
  await waitFor(page, '<Press any key>');
  await context.close();

  // The file:// page registers none.
  const local = await browser.createBrowserContext();
  const filePage = await open(local, FILE_URL);
  assert.strictEqual(await filePage.evaluate(() => document.body.dataset.offline), '', 'the file:// page names a service worker');
  await local.close();
}

// A 10 MB file keeps its first 1811 bytes, which load as the whole file
// does, with a note; keys that write nothing look at no stored file.
async function longFileKeptShort(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const big = Buffer.alloc(10 * 1024 * 1024, 0x41);
  nativeBytes.copy(big);
  await uploadFile(page, 'big.ss', big);
  assert.strictEqual((await storedFile(page, 'big.ss')).length, 1811, 'the stored size of a 10 MB file');
  assert.ok((await storedFile(page, 'big.ss')).equals(nativeBytes), 'the first 1811 bytes were not kept');
  assert.match(await noteOf(page), /10485760 bytes long: only its first 1811/, 'no note of the cut');
  await page.keyboard.press('Space');
  await loadFile(page, 'big.ss');
  await waitCells(page, 9, 10, 'Größe');

  const looks = () => page.evaluate(() => window.siftsortPage.folderLooks());
  const before = await looks();
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
  }
  await idle(page);
  await pause(50);
  assert.strictEqual(await looks(), before, 'keys that write nothing looked through the folder');
  await saveAs(page, 'small.ss');
  // The look follows the save's screen in a task of its own, which may
  // come after the test's next question to the page.
  await page.waitForFunction((n) => window.siftsortPage.folderLooks() > n, { timeout: WAIT_MS }, before)
    .catch(() => assert.fail('a save was not looked for'));
  assert.ok((await storedFile(page, 'small.ss')).equals(nativeBytes), 'the file saved again differs');
  await context.close();
}

// A phone held sideways: a tap on the screen leaves the focus in the
// typing box, and the screen has most of the window's height. The width
// below which the screen gives way to a note is the one the note names.
async function phone(browser) {
  const context = await browser.createBrowserContext();
  const view = { width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true };
  const page = await open(context, FILE_URL, { viewport: view });
  await page.evaluate(() => document.activeElement.blur());
  const box = await page.$eval('#screen', (s) => { const r = s.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
  await page.touchscreen.tap(box.x + box.w / 2, box.y + box.h / 2);
  await pause(300);
  assert.strictEqual(await page.evaluate(() => document.activeElement && document.activeElement.id), 'typing',
    'a tap on the screen left the focus elsewhere');
  await typists.keys(page, ' ');
  await waitFor(page, '╡ Press <F10> For Menu ╞');
  const fit = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { bottom: r.bottom, right: r.right, height: r.height, h: innerHeight, w: innerWidth };
  });
  assert.ok(fit.bottom <= fit.h && fit.right <= fit.w, 'the screen does not fit 844 x 390: ' + JSON.stringify(fit));
  assert.ok(fit.height >= 0.8 * fit.h, 'the screen has ' + fit.height + ' of 390 pixels\' height');

  const figure = Number(await page.$eval('#narrowest', (s) => s.textContent));
  for (const [width, narrow] of [[figure - 1, true], [figure, false]]) {
    await page.setViewport({ width, height: 480 });
    await page.waitForFunction((w) => innerWidth === w, { timeout: WAIT_MS }, width);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    assert.strictEqual(await page.evaluate(() => document.body.classList.contains('narrow')), narrow,
      width + ' pixels against the note\'s ' + figure);
  }
  await context.close();
}

// The cursor of an empty field stands in the frame's look: the page marks
// its cell in that cell's ink, the mark follows the typing, and it goes
// when the field closes.
async function fieldCursorShows(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  await page.keyboard.press('Space');
  await page.keyboard.press('F10');
  await typists.keys(page, 's');
  await page.keyboard.press('Enter');
  await waitFor(page, 'Enter file name');
  await idle(page);
  const mark = () => page.evaluate(() => {
    const caret = document.getElementById('caret');
    if (!caret || caret.hidden) return null;
    const box = caret.getBoundingClientRect();
    const under = document.elementFromPoint(box.x + box.width / 2, box.y - 2);
    return { x: box.x, width: box.width, height: box.height, ink: getComputedStyle(caret).backgroundColor,
      ground: getComputedStyle(under).backgroundColor, next: getComputedStyle(document.elementFromPoint(
        box.x + box.width * 1.5, box.y - 2)).backgroundColor };
  });
  const empty = await mark();
  assert.ok(empty && empty.width > 0 && empty.height > 0, 'no mark on the empty field\'s cursor');
  assert.notStrictEqual(empty.ink, empty.ground, 'the mark is in the colour of the cell it marks');
  assert.notStrictEqual(empty.ground, empty.next, 'the mark is not on the cell beside the field\'s highlight');
  await typists.keys(page, 'ab');
  await idle(page);
  const typed = await mark();
  assert.ok(typed && Math.abs(typed.x - (empty.x + 2 * empty.width)) < 0.5, 'the mark did not follow two characters: ' +
    JSON.stringify([empty, typed]));
  await page.keyboard.press('Escape');
  await idle(page);
  assert.strictEqual(await mark(), null, 'the mark stays after the field closed');
  await context.close();
}

// --- Running ----------------------------------------------------------------------

runSuite(siteDir, (browser, served) => [
  ['two tabs share one folder; a save over another tab\'s change keeps both; Delete asks', () => tabsShareOneFolder(browser, served)],
  ['two tabs share one folder from file:// too', () => tabsShareOneFolder(browser, FILE_URL)],
  ['each tab\'s unsaved work survives the other tabs', () => rescuesPerTab(browser, served)],
  ['storage blocked: the page says so; Save, Load, Exit and starting again work', () => blockedStorage(browser)],
  ['the page asks to keep its files and shows the answer', () => persistenceAnswered(browser)],
  ['the hosted page reloads offline', () => offlineReload(browser)],
  ['a 10 MB file keeps the 1811 bytes read; keys look at no stored file', () => longFileKeptShort(browser)],
  ['a phone sideways: a tap keeps the focus, the screen has the height', () => phone(browser)],
  ['an empty field\'s cursor is marked in its cell\'s ink', () => fieldCursorShows(browser)],
]);
