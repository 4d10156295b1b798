// What the page's browser tests share: opening the page, waiting for the
// screen, typing, Load, the stored files, and a server for the site.
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const WAIT_MS = 10000;
const pageErrors = [];  // errors thrown in any page, checked after each case

async function idle(page) {
  await page.waitForFunction(() => window.siftsortPage && window.siftsortPage.idle(), { timeout: WAIT_MS });
}

// A new tab with the page, started and waiting for a key. `beforeLoad`, a
// function, runs in the page before any of its own scripts.
async function open(context, url, { viewport = { width: 1280, height: 800 }, beforeLoad = null } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => document.body.classList.contains('started'), { timeout: WAIT_MS });
  await idle(page);
  return page;
}

function rowsOf(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen .row')].map((row) => row.textContent));
}

async function waitFor(page, text) {
  try {
    await page.waitForFunction((t) => [...document.querySelectorAll('#screen .row')].some((r) => r.textContent.includes(t)),
      { timeout: WAIT_MS }, text);
  } catch (e) {
    throw new Error('the screen never showed "' + text + '":\n' + (await rowsOf(page)).join('\n'));
  }
}

async function waitCells(page, row, col, text) {
  try {
    await page.waitForFunction((r, c, t) => {
      const shown = document.querySelectorAll('#screen .row')[r].textContent;
      return shown.slice(c, c + t.length) === t;
    }, { timeout: WAIT_MS }, row, col, text);
  } catch (e) {
    throw new Error('row ' + row + ' never showed "' + text + '" at ' + col + ':\n' + (await rowsOf(page)).join('\n'));
  }
}

// Typing: each character as a key event, or all of it as text input
// (what an input method or a phone keyboard sends).
const typists = {
  async keys(page, text) {
    const cdp = await page.target().createCDPSession();
    for (const ch of text) {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
    }
    await cdp.detach();
  },
  async text(page, text) {
    await page.focus('#typing');
    const cdp = await page.target().createCDPSession();
    await cdp.send('Input.insertText', { text });
    await cdp.detach();
  },
};

async function storedFile(page, name) {
  // The page stores what the program wrote just after the screen is drawn.
  await page.waitForFunction((n) => window.siftsortPage.files().has(n), { timeout: WAIT_MS }, name).catch(() => {});
  const bytes = await page.evaluate((n) => {
    const file = window.siftsortPage.files().get(n);
    return file ? Array.from(file) : null;
  }, name);
  return bytes && Buffer.from(bytes);
}

// Load under a name, as the menu's Load does it.
async function loadFile(page, name) {
  await page.keyboard.press('F10');
  await typists.keys(page, 'l');
  await page.keyboard.press('Enter');
  await waitFor(page, 'Enter file name');
  await typists.keys(page, name);
  await page.keyboard.press('Enter');
  await idle(page);
}

// The site's folder over HTTP on localhost.
function serve(dir) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const wanted = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      const file = path.join(dir, wanted.endsWith('/') ? wanted + 'index.html' : wanted);
      if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file)) {
        response.writeHead(404);
        response.end();
        return;
      }
      const type = file.endsWith('.html') ? 'text/html; charset=utf-8'
        : file.endsWith('.js') ? 'text/javascript; charset=utf-8' : 'text/plain';
      response.writeHead(200, { 'Content-Type': type });
      response.end(fs.readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Debian's Chromium, headless.
function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--allow-file-access-from-files'],
    protocolTimeout: 60000,
  });
}

// Runs [name, run] cases one after another, each failing too on an error
// thrown in any page; ONLY=TEXT runs those whose names hold TEXT. Resolves
// to the number that failed.
async function runCases(cases) {
  const chosen = cases.filter(([what]) => !process.env.ONLY || what.includes(process.env.ONLY));
  let failed = 0;
  for (const [what, run] of chosen) {
    try {
      pageErrors.length = 0;
      await run();
      assert.deepStrictEqual(pageErrors, [], 'errors in the page');
      console.log('ok   ' + what);
    } catch (error) {
      ++failed;
      console.log('FAIL ' + what + '\n' + (error.stack || error));
    }
  }
  console.log((chosen.length - failed) + ' passed, ' + failed + ' failed');
  return failed;
}

// The whole of a test file: the site served on localhost, the browser,
// the cases that casesFor(browser, servedUrl) names, then the exit status.
async function runSuite(siteDir, casesFor) {
  const server = await serve(path.resolve(siteDir));
  const served = 'http://127.0.0.1:' + server.address().port + '/';
  const browser = await launch();
  const failed = await runCases(casesFor(browser, served));
  await browser.close();
  server.close();
  process.exit(failed ? 1 : 0);
}

module.exports = {
  WAIT_MS, pageErrors, idle, open, rowsOf, waitFor, waitCells, typists, storedFile, loadFile, serve, runCases, runSuite,
};
