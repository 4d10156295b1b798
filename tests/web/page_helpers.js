// What the page's browser tests share: opening the page, waiting for the
// screen, typing, Load, the stored files, and a server for the site.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const WAIT_MS = 10000;
const pageErrors = [];  // errors thrown in any page, checked after each case

async function idle(page) {
  await page.waitForFunction(() => window.siftsortPage && window.siftsortPage.idle(), { timeout: WAIT_MS });
}

async function open(context, url, viewport = { width: 1280, height: 800 }) {
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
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

module.exports = { WAIT_MS, pageErrors, idle, open, rowsOf, waitFor, waitCells, typists, storedFile, loadFile, serve };
