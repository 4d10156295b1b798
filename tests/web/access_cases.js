// The page for a screen reader, a keyboard alone, forced colours and zoom:
// the live region after each key of a walk, axe-core on eight screens in
// four looks, the bar's cells in forced colours, the key that takes the
// focus out of the screen and back, and the screen's size at 200 % zoom.
// page_test.js runs these cases with its own helpers.
'use strict';

const assert = require('assert');
const AXE = require.resolve('axe-core/axe.min.js');

// Keys (page key names; a word in quotes is typed) and the line the live
// region then holds; a line ending in "..." is a beginning.
const WALK = [
  [[], 'About: Sift & Sort Version 1.a (c) Sift & Sort Team 2026 ...'],
  [['Escape'], 'Criteria: none'],
  [['Insert'], 'Criterion name: blank, at 1, insert'],
  [['"Price'], 'Criterion name: Price, at 6, insert'],
  [['Home', 'ArrowLeft', 'ArrowLeft'], 'Criterion name: Price, at 4, insert'],
  [['Enter'], 'Sign: Price, plus'],
  [['"-'], 'Sign: Price, minus'],
  [['Enter'], 'Priority: Price, minus, priority 5'],
  [['ArrowLeft', 'ArrowLeft'], 'Priority: Price, minus, priority 3'],
  [['Enter'], 'Criteria: Price, 1 of 1, minus, priority 3'],
  [['F10'], 'Menu: List, 1 of 6'],
  [['ArrowRight', 'ArrowRight'], 'Menu: Save, 3 of 6'],
  [['Enter'], 'Enter file name: blank, at 1, insert'],
  [['"a.ss'], 'Enter file name: a.ss, at 5, insert'],
  [['Escape'], 'Criteria: Price, 1 of 1, minus, priority 3'],
  [['F10', 'Enter'], 'List: no objects'],
  [['Insert'], 'Object name: blank, at 1, insert'],
  [['"Alpha', 'Enter'], 'Rating: Price, Medium, 1 of 1'],
  [['ArrowRight'], 'Rating: Price, High, 1 of 1'],
  [['Enter'], 'List: Alpha, ranking 1 of 1, score -12'],
  [['Escape'], 'Criteria: Price, 1 of 1, minus, priority 3'],
  [['F10', '"h', 'Enter'], 'Help: To ADD criteria/objects: Press the INSERT key. ...'],
  [['Space'], 'Criteria: Price, 1 of 1, minus, priority 3'],
  [['F10', '"w', 'Enter'], 'Notice: About to erase data! Proceed? (y/N)'],
  [['"n'], 'Criteria: Price, 1 of 1, minus, priority 3'],
];

// Eight screens, by the walk's steps that reach them from the start.
const SCREENS = [
  ['the about page', 1],
  ['the criteria list', 2],
  ['the criterion editor', 4],
  ['the menu', 11],
  ['the file prompt', 14],
  ['the object screen', 16],
  ['the help page', 22],
  ['a notice', 24],
];

// Forced colours as Windows high contrast turns them on; puppeteer's own
// call does not know the feature, the protocol does.
async function forceColours(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), 'forced colours are not on');
}

function spoken(page) {
  return page.$eval('#spoken', (e) => e.textContent);
}

async function pressKeys(page, keys, typists) {
  for (const key of keys) {
    if (key.startsWith('"')) await typists.keys(page, key.slice(1));
    else await page.keyboard.press(key);
  }
}

function lineMatches(line, expected) {
  return expected.endsWith('...') ? line.startsWith(expected.slice(0, -3)) : line === expected;
}

// After each key of the walk the live region holds the line; keys that
// change nothing announce nothing, and no key's name is echoed.
async function liveRegionFollowsTheWalk(browser, h) {
  const context = await browser.createBrowserContext();
  const page = await h.open(context, h.FILE_URL);
  const region = await page.$eval('#spoken', (e) => [e.getAttribute('aria-live') || e.getAttribute('role'),
    e.getAttribute('aria-atomic')]);
  assert.deepStrictEqual(region, ['polite', 'true'], 'the live region');
  await page.evaluate(() => {
    window.announcements = [];
    new MutationObserver(() => window.announcements.push(document.getElementById('spoken').textContent))
      .observe(document.getElementById('spoken'), { childList: true, characterData: true, subtree: true });
  });
  for (const [keys, expected] of WALK) {
    await pressKeys(page, keys, h.typists);
    await h.idle(page);
    await page.waitForFunction((e) => {
      const line = document.getElementById('spoken').textContent;
      return e.endsWith('...') ? line.startsWith(e.slice(0, -3)) : line === e;
    }, { timeout: h.WAIT_MS }, expected).catch(() => {});
    const line = await spoken(page);
    assert.ok(lineMatches(line, expected), 'after ' + JSON.stringify(keys) + ': "' + line + '", expected "' + expected + '"');
  }
  const before = await page.evaluate(() => window.announcements.length);
  await pressKeys(page, ['ArrowUp', 'ArrowDown', '"x', '"q'], h.typists);
  await h.idle(page);
  await new Promise((r) => setTimeout(r, 100));
  const after = await page.evaluate(() => window.announcements);
  assert.strictEqual(after.length, before, 'keys that change nothing announced: ' + JSON.stringify(after.slice(before)));
  // Each change is announced once: no line repeats the one before it.
  after.forEach((line, i) => assert.ok(i === 0 || line !== after[i - 1], 'announced twice: ' + line));
  await context.close();
}

async function axeFindings(page, screenContrast) {
  await page.addScriptTag({ path: AXE });
  return page.evaluate(async (inside) => {
    const all = await window.axe.run(document, { rules: { 'color-contrast': { enabled: false } } });
    const contrast = await window.axe.run(inside ? document : { exclude: [['#screen']] },
      { runOnly: { type: 'rule', values: ['color-contrast'] } });
    return [...all.violations, ...contrast.violations].map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  }, screenContrast);
}

const LOOKS = [
  ['colour', '', null, false],
  ['mono', '?mono', null, false],
  ['forced colours', '', true, false],
  ['high contrast', '', null, true],
];

// axe-core finds nothing on eight screens in each look. The PC's own
// palette keeps its contrast inside the screen; the high-contrast look is
// checked there too.
async function axeFindsNothing(browser, h) {
  for (const [look, query, forced, high] of LOOKS) {
    const context = await browser.createBrowserContext();
    const page = await h.open(context, h.FILE_URL + query);
    if (forced) await forceColours(page);
    if (high) {
      await page.click('#high-contrast');
      await page.focus('#typing');
    }
    let done = 0;
    for (const [what, steps] of SCREENS) {
      await walkOn(page, done, steps, h);
      done = steps;
      assert.ok(lineMatches(await spoken(page), WALK[steps - 1][1]), look + ', ' + what + ': not reached');
      const found = await axeFindings(page, high);
      assert.deepStrictEqual(found, [], look + ', ' + what + ': axe-core found');
    }
    await context.close();
  }
}

// The walk's steps from `from` up to `to`.
async function walkOn(page, from, to, h) {
  for (const [keys] of WALK.slice(from, to)) {
    await pressKeys(page, keys, h.typists);
    await h.idle(page);
  }
}

// The look of the cell at a row and column: the run that holds it.
function cellLook(page, row, col) {
  return page.evaluate((r, c) => {
    let at = 0;
    for (const run of document.querySelectorAll('#screen .row')[r].children) {
      at += [...run.textContent].length;
      if (at > c) {
        const s = getComputedStyle(run);
        return s.color + ' on ' + s.backgroundColor + (s.textDecorationLine === 'none' ? '' : ' ' + s.textDecorationLine);
      }
    }
    return null;
  }, row, col);
}

// In forced colours the bar, the slider's marker, the editing cursor and
// a hot letter each look different from the cells beside them.
async function forcedColoursKeepTheBar(browser, h) {
  for (const high of [false, true]) {
    const context = await browser.createBrowserContext();
    const page = await h.open(context, h.FILE_URL);
    await forceColours(page);
    if (high) {
      await page.click('#high-contrast');
      await page.focus('#typing');
    }
    const what = high ? 'forced colours, high contrast: ' : 'forced colours: ';
    const differ = async (name, [r1, c1], [r2, c2]) => {
      const a = await cellLook(page, r1, c1);
      const b = await cellLook(page, r2, c2);
      assert.notStrictEqual(a, b, what + name + ' looks like its neighbour (' + a + ')');
    };
    await walkOn(page, 0, 10, h);  // the list, Price on its first row, priority 3
    await differ('the bar', [9, 12], [10, 12]);
    await differ('the slider marker', [9, 58], [9, 57]);
    await walkOn(page, 10, 11, h);  // the menu
    await differ('a hot letter', [0, 3], [0, 4]);
    await differ('the menu bar', [0, 4], [0, 10]);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');  // the name field, the cursor on its first cell
    await h.idle(page);
    await differ('the editing cursor', [9, 10], [9, 11]);
    await context.close();
  }
}

// Alt-O takes the focus from the screen to the key bar, Tab goes on among
// the page's controls without reaching the program, and Alt-O brings the
// focus back, where keys reach the program again. The hint says so. The
// box that has the focus stands on the focused cell.
async function focusKeyOutAndBack(browser, h) {
  const context = await browser.createBrowserContext();
  const page = await h.open(context, h.FILE_URL);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  const hint = await page.$eval('#focus-hint', (e) => (e.offsetParent !== null ? e.textContent : ''));
  assert.match(hint, /Alt-O/, 'the visible hint');
  await page.keyboard.press('Escape');
  await h.idle(page);
  assert.strictEqual(await focused(), 'typing', 'the screen has the focus at start');
  // The focused box stands on the focused cell: the bar's first.
  const onCell = (row, col) => page.evaluate((r, c) => {
    const box = document.getElementById('typing').getBoundingClientRect();
    const rowBox = document.querySelectorAll('#screen .row')[r].getBoundingClientRect();
    const cell = rowBox.width / 80;
    return Math.abs(box.top - rowBox.top) < 1 && Math.abs(box.left - (rowBox.left + c * cell)) < 1;
  }, row, col);
  assert.ok(await onCell(9, 10), 'the typing box is not on the bar\'s first cell');
  const lineBefore = await spoken(page);
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyO');
  await page.keyboard.up('Alt');
  assert.strictEqual(await focused(), 'Esc', 'Alt-O took the focus to');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(), 'Ins', 'Tab among the key bar reached');
  await h.idle(page);
  assert.strictEqual(await spoken(page), lineBefore, 'Tab out of the screen reached the program');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyO');
  await page.keyboard.up('Alt');
  assert.strictEqual(await focused(), 'typing', 'Alt-O brought the focus back to');
  await page.keyboard.press('F10');
  await h.idle(page);
  assert.strictEqual(await spoken(page), 'Menu: List, 1 of 6', 'keys after coming back');
  assert.ok(await onCell(0, 2), 'the typing box is not on the menu item');
  await context.close();
}

// At 200 % zoom (half the CSS pixels, two device pixels to each) the
// screen is no smaller in device pixels than at 100 %: a 1366 x 768
// screen, less the browser's own bars.
async function zoomGrowsTheScreen(browser, h) {
  const context = await browser.createBrowserContext();
  const page = await h.open(context, h.FILE_URL);
  const widths = [];
  for (const [zoom, view] of [[1, { width: 1366, height: 657 }], [2, { width: 683, height: 328, deviceScaleFactor: 2 }]]) {
    await page.setViewport(view);
    await page.waitForFunction((w, d) => innerWidth === w && devicePixelRatio === d, { timeout: h.WAIT_MS }, view.width, zoom);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    widths.push(await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio));
  }
  assert.ok(widths[1] >= widths[0], 'the screen at 200 % is ' + widths[1] + ' device pixels wide, at 100 % ' + widths[0]);
  await context.close();
}

module.exports = [
  ['the live region follows a walk of keys, once per change', liveRegionFollowsTheWalk],
  ['axe-core finds nothing on eight screens in colour, mono, forced colours and high contrast', axeFindsNothing],
  ['forced colours keep the bar, the marker, the cursor and the hot letters', forcedColoursKeepTheBar],
  ['Alt-O takes the focus out of the screen and back; the focus stands on the focused cell', focusKeyOutAndBack],
  ['200 % zoom does not shrink the screen', zoomGrowsTheScreen],
];
