// Real key presses on the page in a headed Chromium (see real_keys.sh):
// each combination in the table either reaches the program and does what
// it does on a terminal, or stays the browser's and leaves the program's
// screen as it was. Ctrl-C is the browser's copy: the program goes on.
//   DISPLAY=:N node tests/web/real_keys.js PAGE.html
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const WAIT_MS = 10000;
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function cells(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen .row')].map((row) =>
    [...row.children].map((c) => c.textContent + c.className).join('')).join('\n'));
}

const rowText = (page, row) => page.evaluate((r) => document.querySelectorAll('#screen .row')[r].textContent, row);

async function idle(page) {
  await page.waitForFunction(() => window.siftsortPage && window.siftsortPage.idle(), { timeout: WAIT_MS });
}

// What a combination must do, from a fresh main screen with no criteria.
const addsACriterion = async (page) => {
  xdotool('type', '--delay', '30', 'Qz');
  await page.waitForFunction(() => document.querySelectorAll('#screen .row')[9].textContent.slice(10, 12) === 'Qz',
    { timeout: WAIT_MS }).catch(async () => {
    throw new Error('no new criterion took the typing: ' + await rowText(page, 9));
  });
};
const opensTheMenu = async (page, before) => {
  await idle(page);
  assert.notStrictEqual(await cells(page), before, 'the menu did not open');
};

const TABLE = [
  { keys: 'Insert', reaches: true, check: addsACriterion },
  { keys: 'ctrl+o', reaches: true, check: addsACriterion, why: 'the Insert alternative' },
  { keys: 'F10', reaches: true, check: opensTheMenu },
  { keys: 'ctrl+f', reaches: true, check: opensTheMenu, why: 'the F10 alternative' },
  { keys: 'F1', reaches: true, check: async () => {}, why: 'the page keeps it from the browser: no help tab' },
  { keys: 'ctrl+c', reaches: false, why: 'copies; the program must go on' },
  { keys: 'ctrl+Tab', reaches: false, why: 'the browser keeps it: the next tab' },
  { keys: 'ctrl+Next', reaches: false, why: 'the browser keeps it: Ctrl-PgDn, the next tab' },
  { keys: 'ctrl+n', reaches: false, opensWindow: true, why: 'the browser keeps it: a new window' },
  { keys: 'ctrl+t', reaches: false, opensWindow: true, why: 'the browser keeps it: a new tab' },
];

(async () => {
  const page_url = 'file://' + path.resolve(process.argv[2]);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: false,
    args: ['--no-sandbox', '--no-first-run', '--window-position=0,0', '--window-size=1300,950', '--password-store=basic'],
    env: { ...process.env },
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport(null);
  // Going to a fresh page after adding a criterion asks "Leave site?".
  page.on('dialog', (dialog) => dialog.accept());
  // Real key events go to the window with the X focus: a click on the
  // screen gives it.
  const window = xdotool('search', '--sync', '--onlyvisible', '--class', 'chromium').split('\n').pop();
  const focusThePage = async () => {
    const [x, y] = await page.$eval('#screen', (s) => { const r = s.getBoundingClientRect(); return [r.x + 50, r.y + 200]; });
    const top = await page.evaluate(() => window.outerHeight - window.innerHeight);
    xdotool('mousemove', '--window', window, String(Math.round(x)), String(Math.round(y + top)), 'click', '1');
    await pause(200);
  };
  // Each combination from the same start: a fresh main screen.
  const freshMainScreen = async () => {
    await page.goto(page_url);
    await page.waitForFunction(() => document.body.classList.contains('started'), { timeout: WAIT_MS });
    await idle(page);
    await focusThePage();
    xdotool('key', 'space');
    await page.waitForFunction(() => !document.querySelector('#screen').textContent.includes('<Press any key>'),
      { timeout: WAIT_MS });
  };

  let failed = 0;
  for (const row of TABLE) {
    const what = row.keys + (row.why ? ' (' + row.why + ')' : '');
    try {
      await freshMainScreen();
      await idle(page);
      const before = await cells(page);
      const targets = browser.targets().filter((t) => t.type() === 'page').length;
      xdotool('key', row.keys);
      await pause(400);
      if (row.reaches) {
        await row.check(page, before);
      } else {
        await idle(page);
        assert.strictEqual(await cells(page), before, 'the program\'s screen changed');
        assert.ok(await page.evaluate(() => window.siftsortPage.running()), 'the program ended');
      }
      const opened = browser.targets().filter((t) => t.type() === 'page' && t !== page.target());
      assert.strictEqual(opened.length + 1 > targets, Boolean(row.opensWindow),
        row.opensWindow ? 'no new window or tab opened' : 'a window or tab opened');
      if (row.opensWindow) {
        for (const target of opened) {
          const other = await target.page();
          if (other) await other.close();
        }
      }
      await idle(page);
      console.log('ok   ' + what + (row.reaches ? ': reaches the program' : ': the browser\'s'));
    } catch (error) {
      ++failed;
      console.log('FAIL ' + what + '\n' + (error.stack || error));
    }
  }
  await browser.close();
  process.exit(failed ? 1 : 0);
})();
