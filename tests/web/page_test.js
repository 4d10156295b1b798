// The page end to end in Debian's Chromium (headless), from file:// and
// from a server on localhost: the same-bytes session through key events
// and through text input events, the cells against the memory backend's
// for the same keys, the files kept in the browser, the address's
// parameters, Exit, and unsaved work kept when the page goes.
//   node tests/web/page_test.js PAGE.html SITE_DIR NATIVE.ss SCREEN_DUMP
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {
  WAIT_MS, pageErrors, idle, open, waitFor, waitCells, typists, storedFile, loadFile, runSuite,
} = require('./page_helpers');
const accessCases = require('./access_cases');

const [pageFile, siteDir, nativeFile, screenDump] = process.argv.slice(2);
if (!screenDump) {
  console.error('usage: node page_test.js PAGE.html SITE_DIR NATIVE.ss SCREEN_DUMP');
  process.exit(2);
}
const nativeBytes = fs.readFileSync(nativeFile);
const FILE_URL = 'file://' + path.resolve(pageFile);

// --- The page ------------------------------------------------------------------

// The screen read from the DOM, as the memory backend's snapshots write
// it: 25 rows of glyphs, a blank line, 25 rows of attributes in hex. A row
// is runs of cells with one attribute each: a run's class stands for each
// of its characters. Text outside a run would have no attribute: "??".
function domSnapshot(page) {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('#screen .row')];
    const text = rows.map((row) => row.textContent);
    const looks = rows.map((row) => [...row.childNodes].map((run) => {
      const look = run.nodeType === Node.ELEMENT_NODE && /^a[0-9A-F]{2}$/.test(run.className) ? run.className.slice(1) : '??';
      return look.repeat([...run.textContent].length);
    }).join(''));
    return text.join('\n') + '\n\n' + looks.join('\n') + '\n';
  });
}

// The session of tests/e2e/same_bytes_session.sh, saving under `name`.
// `insert` is the key that adds a row: Insert, or its stand-in Ctrl-O.
async function sameBytesSession(page, type, insert, name) {
  const press = async (key) => {
    const [modifier, plain] = key.includes('+') ? key.split('+') : [null, key];
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(plain);
    if (modifier) await page.keyboard.up(modifier);
  };
  const steps = async (n) => {
    for (; n > 0; --n) await press('ArrowRight');
    for (; n < 0; ++n) await press('ArrowLeft');
    await press('Enter');
  };
  await waitFor(page, '<Press any key>');
  await press('Space');
  await waitFor(page, '╡ Press <F10> For Menu ╞');
  const criteria = [[9, 'Größe', '+', 2], [10, 'Prix à payer', '-', -1], [11, 'Lärm', '-', 4], [12, 'Ruhe', '+', -4]];
  for (const [row, criterion, sign, priority] of criteria) {
    await press(insert);
    await type(page, criterion);
    await waitCells(page, row, 10, criterion);
    await press('Enter');
    if (sign === '-') await type(page, '-');
    await press('Enter');
    await steps(priority);
    await waitCells(page, row, 52, sign);
  }
  await press('ArrowDown');
  await press('Delete');
  await waitCells(page, 10, 10, 'Lärm');
  await waitCells(page, 11, 10, 'Ruhe');
  await press('F10');
  await type(page, 'i');
  await press('Enter');
  await waitFor(page, '╡ Press <ESC> To Return ╞');
  for (const [object, ...ratings] of [['Café Noir', 5, 2, 3], ['Thé', 1, 4, 4], ['Zebra ½', 3, 3, 1]]) {
    await press(insert);
    await type(page, object);
    await waitCells(page, 6, 12, object);
    await press('Enter');
    for (const r of ratings) await steps(r - 3);
  }
  await waitFor(page, 'Ranking :');
  await press('Escape');
  await waitFor(page, '╡ Press <F10> For Menu ╞');
  await press('F10');
  await type(page, 's');
  await press('Enter');
  await waitFor(page, 'Enter file name');
  await type(page, name);
  await waitFor(page, name);
  await press('Enter');
  await waitCells(page, 5, 9, name);
  await idle(page);
}

async function expectNativeBytes(page, name, what) {
  const saved = await storedFile(page, name);
  assert.ok(saved, what + ': nothing was saved under ' + name);
  assert.strictEqual(saved.length, 1811, what + ': the file is ' + saved.length + ' bytes');
  assert.ok(saved.equals(nativeBytes), what + ': the saved bytes differ from the native build\'s');
}

// --- Cases ------------------------------------------------------------------------

// The screens whose cells must equal the memory backend's: the keys, as
// the page presses them and as the dump program takes them.
const KEYS = {
  Space: 'c20', F10: 'x44', Enter: 'c0d', Escape: 'c1b', ArrowDown: 'x50', i: 'c69', h: 'c68', l: 'c6c', x: 'c78',
};
// The first two are also the unit tests' stored snapshots (in colour).
const SCREENS = [
  ['the start notice', [], 'about_page'],
  ['the main screen', ['Space'], 'main_screen'],
  ['the menu', ['Space', 'F10']],
  ['the object screen', ['Space', 'F10', 'i', 'Enter']],
  ['the help page', ['Space', 'F10', 'h', 'Enter']],
  ['a file notice', ['Space', 'F10', 'l', 'Enter', 'x', 'Enter']],
];

async function screensEqualMemoryBackend(browser) {
  for (const mode of ['colour', 'mono']) {
    const context = await browser.createBrowserContext();
    for (const [what, keys, stored] of SCREENS) {
      const page = await open(context, FILE_URL + (mode === 'mono' ? '?mono' : ''));
      for (const key of keys) await page.keyboard.press(key);
      await idle(page);
      const expected = execFileSync(screenDump, [mode, ...keys.map((k) => KEYS[k])], { encoding: 'utf8' });
      const shown = await domSnapshot(page);
      assert.strictEqual(shown, expected, what + ' in ' + mode + ': the page\'s cells differ from the memory backend\'s');
      if (stored && mode === 'colour') {
        const snapshot = fs.readFileSync(path.join(__dirname, '..', 'snapshots', stored + '.txt'), 'utf8');
        assert.strictEqual(shown, snapshot, what + ': the page\'s cells differ from tests/snapshots/' + stored + '.txt');
      }
      await page.close();
    }
    await context.close();
  }
}

async function sameBytesThroughKeyEvents(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await open(context, url);
  await sameBytesSession(page, typists.keys, 'Insert', 'café.ss');
  await expectNativeBytes(page, 'café.ss', 'key events at ' + url);

  // Kept across a reload, and Load reads it back.
  await page.reload();
  await page.waitForFunction(() => document.body.classList.contains('started'), { timeout: WAIT_MS });
  await idle(page);
  const listed = await page.$$eval('#file-list a', (links) => links.map((a) => a.textContent));
  assert.deepStrictEqual(listed, ['café.ss'], 'the file list after a reload');
  await page.keyboard.press('Space');
  await loadFile(page, 'café.ss');
  await waitCells(page, 9, 10, 'Größe');
  await waitCells(page, 5, 9, 'café.ss');
  await context.close();
}

async function sameBytesThroughTextInput(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  await sameBytesSession(page, typists.text, 'Control+o', 'café.ss');
  await expectNativeBytes(page, 'café.ss', 'text input with Ctrl-O for Insert');

  // Download gives the same bytes.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  await page.click('#file-list a');
  const downloaded = path.join(downloads, 'café.ss');
  for (let waited = 0; !fs.existsSync(downloaded) && waited < WAIT_MS; waited += 100) await new Promise((r) => setTimeout(r, 100));
  assert.ok(fs.existsSync(downloaded), 'the download gave no café.ss: ' + fs.readdirSync(downloads));
  assert.ok(fs.readFileSync(downloaded).equals(nativeBytes), 'the downloaded file differs from the native build\'s');
  fs.rmSync(downloads, { recursive: true });
  await context.close();
}

async function fileFromComputerAndAddress(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const upload = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-upload-')), 'brought.ss');
  fs.writeFileSync(upload, nativeBytes);
  const input = await page.$('#open-file');
  await input.uploadFile(upload);
  await page.waitForFunction(() => window.siftsortPage.files().has('brought.ss'), { timeout: WAIT_MS });
  await page.keyboard.press('Space');
  await loadFile(page, 'brought.ss');
  await waitCells(page, 9, 10, 'Größe');
  fs.rmSync(path.dirname(upload), { recursive: true });

  // ?file= loads at start, as `siftsort FILE` does; with ?mono, in mono.
  const started = await open(context, FILE_URL + '?file=brought.ss&mono');
  await started.keyboard.press('Space');
  await idle(started);
  await waitCells(started, 5, 9, 'brought.ss');
  await waitCells(started, 9, 10, 'Größe');
  assert.ok(await started.evaluate(() => document.body.classList.contains('mono')), '?mono did not give mono');
  await context.close();
}

// "Save to a file on this computer" writes through the browser's own file
// writer. Only the picker, a dialog no headless browser answers, is
// replaced: it hands over a real file handle in the page's private file
// system, which the test then reads back.
async function saveToComputer(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await open(context, url);
  const upload = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'siftsort-upload-')), 'kept.ss');
  fs.writeFileSync(upload, nativeBytes);
  await (await page.$('#open-file')).uploadFile(upload);
  // Removed once the page has read it: the page reads it only as the
  // input's change event comes, which a loaded machine may hold up.
  await page.waitForSelector('#file-list .save-to-disk', { timeout: WAIT_MS });
  fs.rmSync(path.dirname(upload), { recursive: true });
  await page.evaluate(() => {
    window.pickerAsked = [];
    window.showSaveFilePicker = async (options) => {
      window.pickerAsked.push(options.suggestedName);
      if (window.pickerAnswer === 'cancel') throw new DOMException('The user aborted a request.', 'AbortError');
      const folder = await navigator.storage.getDirectory();
      return folder.getFileHandle('picked.ss', { create: true });
    };
  });
  await page.click('#file-list .save-to-disk');
  await page.waitForFunction(() => /saved to "picked.ss"/.test(document.getElementById('note').textContent), { timeout: WAIT_MS });
  const written = await page.evaluate(async () => {
    const file = await (await (await navigator.storage.getDirectory()).getFileHandle('picked.ss')).getFile();
    return [...new Uint8Array(await file.arrayBuffer())];
  });
  assert.deepStrictEqual(await page.evaluate(() => window.pickerAsked), ['kept.ss'], 'the picker was not offered the file\'s name');
  assert.ok(Buffer.from(written).equals(nativeBytes), 'the file saved on this computer differs: ' + written.length + ' bytes');

  // Cancelled, the picker leaves the note as it was and writes nothing.
  await page.evaluate(() => { window.pickerAnswer = 'cancel'; document.getElementById('note').textContent = 'before'; });
  await page.click('#file-list .save-to-disk');
  await page.waitForFunction(() => window.pickerAsked.length === 2, { timeout: WAIT_MS });
  await new Promise((r) => setTimeout(r, 200));
  assert.strictEqual(await page.evaluate(() => document.getElementById('note').textContent), 'before', 'a cancelled save changed the note');
  await context.close();
}

async function exitAndStartAgain(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  await page.keyboard.press('Space');
  await page.keyboard.press('F10');
  await typists.keys(page, 'e');
  await page.keyboard.press('Enter');
  await waitFor(page, 'Enter file name');
  await typists.keys(page, 'left.ss');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: WAIT_MS });
  assert.strictEqual(await page.evaluate(() => window.siftsortPage.running()), false, 'Exit left the program running');
  assert.ok(await storedFile(page, 'left.ss'), 'Exit did not save left.ss');
  await page.click('#restart');
  await page.waitForFunction(() => window.siftsortPage.idle(), { timeout: WAIT_MS });
  await waitFor(page, '<Press any key>');
  await context.close();
}

async function unsavedWorkComesBack(browser) {
  const context = await browser.createBrowserContext();
  let page = await open(context, FILE_URL);
  let dialogs = 0;
  const countDialogs = (p) => p.on('dialog', async (dialog) => { ++dialogs; await dialog.accept(); });

  // Nothing unsaved: closing asks nothing.
  countDialogs(page);
  await page.keyboard.press('Space');
  await idle(page);
  await page.close({ runBeforeUnload: true });
  await new Promise((r) => setTimeout(r, 500));
  assert.strictEqual(dialogs, 0, 'the page asked before closing with nothing unsaved');

  // A criterion not saved, then the tab closed: asked once, and the next
  // visit has it as the rescue file.
  page = await open(context, FILE_URL);
  countDialogs(page);
  await page.keyboard.press('Space');
  await page.keyboard.press('Insert');
  await typists.keys(page, 'Unsaved');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await waitCells(page, 9, 10, 'Unsaved');
  await idle(page);
  await page.close({ runBeforeUnload: true });
  for (let waited = 0; dialogs === 0 && waited < WAIT_MS; waited += 100) await new Promise((r) => setTimeout(r, 100));
  assert.strictEqual(dialogs, 1, 'closing with unsaved work did not ask once');

  page = await open(context, FILE_URL);
  const noteText = await page.$eval('#note', (n) => n.textContent);
  assert.match(noteText, /siftsort\.save/, 'no note of the kept work: ' + noteText);
  await page.keyboard.press('Space');
  await loadFile(page, 'siftsort.save');
  await waitCells(page, 9, 10, 'Unsaved');
  await context.close();
}

// The first frame the browser paints shows the cells' text in the screen
// font: the font is there when the first cells are (a font the style sheet
// names is fetched only at the first layout, and the frame painted then
// shows colours without text). Looked at as the first cells arrive, before
// any rendering, and again once the page marks its first frame.
async function firstFrameHasTheFont(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    const fontNow = () => ({
      status: [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Sift Screen').map((f) => f.status).join(),
      family: getComputedStyle(document.querySelector('#screen .row')).fontFamily,
    });
    const watcher = new MutationObserver(() => {
      if (!document.querySelector('#screen .row')) return;
      watcher.disconnect();
      window.fontAtFirstCells = fontNow();
      window.fontAtFirstCells.painted = performance.getEntriesByName('siftsort-first-frame').length;
    });
    watcher.observe(document, { childList: true, subtree: true });
  });
  await page.goto(FILE_URL);
  await page.waitForFunction(() => performance.getEntriesByName('siftsort-first-frame').length > 0, { timeout: WAIT_MS });
  const first = await page.evaluate(() => window.fontAtFirstCells);
  assert.ok(first, 'no cells were seen arriving');
  assert.strictEqual(first.status, 'loaded', 'the screen font when the first cells arrive: ' + JSON.stringify(first));
  assert.match(first.family, /^"?Sift Screen"?,/, 'the rows\' font');
  assert.strictEqual(first.painted, 0, 'the first frame was marked before its cells were there');
  await context.close();
}

// The key bar, for touch screens: Ins adds a criterion, Y and N show
// only while a question waits, and Y answers it.
async function keyBar(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const visible = (selector) => page.$eval(selector, (e) => e.offsetParent !== null);
  await page.click('#keybar [data-key="Escape"]');  // any key ends the start notice
  await waitFor(page, '╡ Press <F10> For Menu ╞');
  await page.click('#keybar [data-key="Insert"]');
  await typists.text(page, 'Tapped');
  await page.click('#keybar [data-key="Enter"]');
  await page.click('#keybar [data-key="Enter"]');
  await page.click('#keybar [data-key="Enter"]');
  await waitCells(page, 9, 10, 'Tapped');
  await idle(page);
  assert.strictEqual(await visible('#keybar [data-key="y"]'), false, 'Y shows with no question');
  await page.click('#keybar [data-key="F10"]');
  await typists.keys(page, 'w');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.strictEqual(await visible('#keybar [data-key="y"]'), true, 'no Y while Wipe asks');
  await page.click('#keybar [data-key="y"]');
  await page.waitForFunction(() => !document.querySelectorAll('#screen .row')[9].textContent.includes('Tapped'),
    { timeout: WAIT_MS });
  await idle(page);
  assert.strictEqual(await visible('#keybar [data-key="y"]'), false, 'Y stays after the question');
  await context.close();
}

// The whole screen fits a window of 640 pixels and a phone held sideways;
// a narrower window says so instead.
async function screenFitsTheWindow(browser) {
  const context = await browser.createBrowserContext();
  const page = await open(context, FILE_URL);
  const sizes = [
    [{ width: 640, height: 480 }, false],
    [{ width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true }, false],
    [{ width: 390, height: 844, isMobile: true, hasTouch: true }, true],
  ];
  for (const [view, narrow] of sizes) {
    await page.setViewport(view);
    // The window has its new size, and a frame has passed since: the
    // page's resize handler, which runs before the frame, has fitted the
    // screen to it.
    await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, { timeout: WAIT_MS },
                               view.width, view.height);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    await page.waitForFunction((n) => document.body.classList.contains('narrow') === n, { timeout: WAIT_MS }, narrow);
    const fit = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      const note = document.getElementById('narrow-note');
      return { right: box.right, bottom: box.bottom, note: note.offsetParent !== null, w: innerWidth, h: innerHeight };
    });
    const where = view.width + ' x ' + view.height;
    assert.strictEqual(fit.note, narrow, where + ': the narrow-window note');
    if (!narrow) assert.ok(fit.right <= fit.w && fit.bottom <= fit.h, where + ': the screen does not fit: ' + JSON.stringify(fit));
  }
  await context.close();
}

// --- Running ----------------------------------------------------------------------

runSuite(siteDir, (browser, served) => [
  ['the cells equal the memory backend\'s, colour and mono', () => screensEqualMemoryBackend(browser)],
  ['key events from file:// save the native bytes; kept across a reload', () => sameBytesThroughKeyEvents(browser, FILE_URL)],
  ['key events from localhost save the native bytes; kept across a reload', () => sameBytesThroughKeyEvents(browser, served)],
  ['text input saves the native bytes; download gives them', () => sameBytesThroughTextInput(browser)],
  ['a file from this computer loads; ?file and ?mono', () => fileFromComputerAndAddress(browser)],
  ['"Save to a file on this computer" writes the same bytes; cancelled, nothing', () => saveToComputer(browser, served)],
  ['Exit saves and ends; the page starts it again', () => exitAndStartAgain(browser)],
  ['unsaved work closed with the tab comes back; no prompt without', () => unsavedWorkComesBack(browser)],
  ['the first frame is painted in the screen font', () => firstFrameHasTheFont(browser)],
  ['the key bar: Ins, Enter, and Y while a question waits', () => keyBar(browser)],
  ['the screen fits 640 pixels and a phone sideways; narrower says so', () => screenFitsTheWindow(browser)],
  ...accessCases.map(([what, run]) => [what, () => run(browser, { open, idle, typists, FILE_URL, WAIT_MS })]),
]);
