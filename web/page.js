// The page around the program: the 80 x 25 cells as rows of text, keys and typed
// text turned into the PC's key bytes, the key bar, and the working folder,
// shared with the page's other tabs and kept through page_store.js.
// The program itself (siftsort.js, built from the same sources as the
// terminal program) calls Module.page: start, show, say, takeKey,
// waitForKey, ended and write. What it says goes to access.js.
(function () {
  'use strict';

  const ROWS = 25;
  const COLS = 80;
  const CELL_BYTES = ROWS * COLS * 2;
  const FOLDER = '/files';
  const FILE_BYTES = 1811;  // all of a data file the program reads
  const TYPE_AHEAD = 64;
  const EXTENDED = 256;  // a key number at or above: an extended key's scan code + 256
  // Line height and advance of DejaVu Sans Mono, in ems.
  const LINE_EM = (1901 + 483) / 2048;
  const ADVANCE_EM = 1233 / 2048;
  const NARROWEST = 640;  // CSS pixels: below this the screen is not shown
  const LOW_WINDOW = '(orientation: landscape) and (max-height: 500px)';  // as in the style sheet
  const BLINK_MS = 1070;  // the blink's period, as in the style sheet below

  // Keys without a character: their byte or their PC scan code (+ 256).
  const NAMED_KEYS = {
    ArrowUp: EXTENDED + 0x48, ArrowDown: EXTENDED + 0x50, ArrowLeft: EXTENDED + 0x4B,
    ArrowRight: EXTENDED + 0x4D, Home: EXTENDED + 0x47, End: EXTENDED + 0x4F,
    PageUp: EXTENDED + 0x49, PageDown: EXTENDED + 0x51, Insert: EXTENDED + 0x52,
    Delete: EXTENDED + 0x53, F11: EXTENDED + 0x85, F12: EXTENDED + 0x86,
    Escape: 0x1B, Enter: 0x0D, Backspace: 0x08, Tab: 0x09,
  };
  for (let n = 1; n <= 10; ++n) NAMED_KEYS['F' + n] = EXTENDED + 0x3A + n;

  const params = new URLSearchParams(location.search);
  const monoAsked = params.has('mono') && params.get('mono') !== '0';
  const fileAsked = params.get('file');

  const $ = (id) => document.getElementById(id);
  const access = window.siftsortAccess;
  const screenBox = $('screen');
  const typing = $('typing');

  let program = null;     // the running module, or null
  let running = false;    // between start and ended
  let glyphs = [];
  let rowBoxes = [];
  let blinks = [];  // per attribute: whether it blinks
  let programLooks = null;  // as the backend made them, for the look chosen later
  const shown = new Uint8Array(CELL_BYTES);
  let drawnOnce = false;
  let syncPending = false;
  const lookClasses = Array.from({ length: 256 }, (_, a) => 'a' + hex2(a));
  const keys = [];
  let waiter = null;
  const files = new Map();  // name in the working folder -> bytes, as stored
  // Name -> the bytes the program last read or this tab stored: a save
  // over a file that another tab changed since then keeps both.
  const known = new Map();
  const store = window.SiftSortStore;
  const { fromBase64 } = store;
  let folderKept = false;  // false: files last as long as this tab
  let folderDirty = false;  // the program wrote, renamed or removed in the folder
  let folderLooks = 0;
  let pageAtWork = false;  // the page's own calls on the folder, not the program's
  let storageReady = false;
  let folderMade = false;  // the running program's folder exists
  const heldKeys = [];

  // The screen's font, made from its bytes: the browser has it at once,
  // so the first paint shows the cells' text. Named in a style sheet as a
  // file, even inline, it would be fetched after the first layout, and
  // that paint would show the cells' colours with no text on them.
  document.fonts.add(new FontFace('Sift Screen', fromBase64(document.getElementById('siftsort-font').textContent.trim())));

  // The program, compiled once as the page loads; every start
  // instantiates it afresh. Both at once, not awaited: its functions are
  // compiled as they are first called, so this takes well under a
  // millisecond, and the program draws its first screen in the same task
  // as the page's script rather than a task or two later.
  const compiledProgram = new WebAssembly.Module(fromBase64(document.getElementById('siftsort-wasm').textContent.trim()));

  // --- Storage ----------------------------------------------------------------

  function storePut(name, bytes) {
    files.set(name, bytes);
    known.set(name, bytes);
    store.tell({ put: name, bytes });
    return store.put(name, bytes);
  }

  function storeDelete(name) {
    files.delete(name);
    known.delete(name);
    store.tell({ removed: name });
    return store.remove(name);
  }

  // What another tab stored or removed: in this tab's folder at once, so
  // that Load finds it and the file list shows it.
  store.onNews((news) => {
    if (typeof news.put === 'string' && news.bytes instanceof Uint8Array) {
      files.set(news.put, news.bytes);
      if (program && folderMade) asPage(() => writeIntoFolder(program.FS, news.put, news.bytes));
    } else if (typeof news.removed === 'string') {
      files.delete(news.removed);
      if (program && folderMade) asPage(() => removeFromFolder(program.FS, news.removed));
    } else {
      return;
    }
    listFiles();
  });

  // --- The working folder in the program's file system -------------------------

  // Every file under the folder, by name relative to it.
  function folderFiles(FS) {
    const found = [];
    const walk = (dir, prefix) => {
      for (const entry of FS.readdir(dir)) {
        if (entry === '.' || entry === '..') continue;
        const path = dir + '/' + entry;
        const mode = FS.lstat(path).mode;
        if (FS.isDir(mode)) walk(path, prefix + entry + '/');
        else if (FS.isFile(mode)) found.push(prefix + entry);
      }
    };
    try {
      walk(FOLDER, '');
    } catch (e) {
      // a folder the program made unreadable: what was found is kept
    }
    return found;
  }

  function asPage(work) {
    pageAtWork = true;
    try {
      return work();
    } finally {
      pageAtWork = false;
    }
  }

  function writeIntoFolder(FS, name, bytes) {
    const parts = name.split('/');
    let dir = FOLDER;
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      try { FS.mkdir(dir); } catch (e) { /* there already */ }
    }
    try {
      FS.writeFile(FOLDER + '/' + name, bytes);
    } catch (e) {
      // a folder of that name, or one the program made read-only: the file stays stored
    }
  }

  function removeFromFolder(FS, name) {
    try { FS.unlink(FOLDER + '/' + name); } catch (e) { /* not there */ }
  }

  function inFolder(path) {
    return typeof path === 'string' && path.startsWith(FOLDER + '/') ? path.slice(FOLDER.length + 1) : null;
  }

  // The program's calls on its folder, seen as it makes them: the page
  // looks for changes only after a write, a rename or a removal, so a key
  // costs the same however many files are stored; and a read marks which
  // version of a file this tab's program has.
  const programRemoved = new Set();

  function watchFolder(FS) {
    const O_ACCMODE = 3;
    const open = FS.open;
    FS.open = function (path, flags, ...rest) {
      const stream = open.call(this, path, flags, ...rest);
      if (!pageAtWork) {
        const name = inFolder(stream.path);
        const reading = typeof flags === 'string' ? flags === 'r' : (flags & O_ACCMODE) === 0 && (flags & 0x240) === 0;
        if (!reading) folderDirty = true;
        else if (name !== null && files.has(name) && FS.isFile(stream.node.mode)) known.set(name, files.get(name));
      }
      return stream;
    };
    for (const call of ['rename', 'unlink', 'rmdir', 'mkdir', 'truncate', 'symlink']) {
      const original = FS[call];
      FS[call] = function (path, ...rest) {
        const result = original.call(this, path, ...rest);
        if (!pageAtWork) {
          folderDirty = true;
          const name = inFolder(path);
          if (name !== null && (call === 'rename' || call === 'unlink')) programRemoved.add(name);
        }
        return result;
      };
    }
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function freeName(name) {
    let free = name;
    for (let n = 1; files.has(free); ++n) free = name + '.' + n;
    return free;
  }

  // Another tab saved this file after this tab's program read it: what
  // that tab saved stays, under a name of its own, beside this tab's save.
  function keepTheOtherTabs(FS, name, theirs) {
    const kept = freeName(name);
    storePut(kept, theirs);
    asPage(() => writeIntoFolder(FS, kept, theirs));
    note('"' + name + '" was changed in another tab after this tab read it. Both are kept: this tab\'s save as "' +
         name + '", the other tab\'s as "' + kept + '".');
  }

  // Stores what the program changed in the folder since the last look.
  function syncFolder(always) {
    if (!program || !folderMade || !(folderDirty || always)) return;
    folderDirty = false;
    ++folderLooks;
    const FS = program.FS;
    const now = new Set();
    let changed = false;
    for (const name of asPage(() => folderFiles(FS))) {
      if (name.startsWith('.siftsort-') || name.includes('/.siftsort-')) continue;  // a save under way
      now.add(name);
      let bytes;
      try { bytes = asPage(() => FS.readFile(FOLDER + '/' + name)); } catch (e) { continue; }
      const stored = files.get(name);
      if (sameBytes(bytes, stored)) continue;
      if (stored && known.has(name) && !sameBytes(known.get(name), stored)) keepTheOtherTabs(FS, name, stored);
      storePut(name, bytes);
      changed = true;
    }
    for (const name of programRemoved) {
      if (!now.has(name) && files.has(name)) {
        storeDelete(name);
        changed = true;
      }
    }
    programRemoved.clear();
    if (changed) listFiles();
  }

  // --- The file list ---------------------------------------------------------------

  let downloadUrls = [];

  function listButton(text, className, then) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = className;
    button.textContent = text;
    button.addEventListener('click', then);
    return button;
  }

  function listFiles() {
    const list = $('file-list');
    downloadUrls.forEach((url) => URL.revokeObjectURL(url));
    downloadUrls = [];
    list.textContent = '';
    const names = [...files.keys()].sort();
    $('no-files').hidden = names.length > 0;
    for (const name of names) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      const url = URL.createObjectURL(new Blob([files.get(name)], { type: 'application/octet-stream' }));
      downloadUrls.push(url);
      link.href = url;
      link.download = name.split('/').pop();
      link.textContent = name;
      link.title = 'Download ' + name + ' (' + files.get(name).length + ' bytes)';
      item.appendChild(link);
      if (typeof window.showSaveFilePicker === 'function') {
        item.append(' ', listButton('Save to a file on this computer', 'save-to-disk', () => saveToComputer(name)));
      }
      item.append(' ', listButton('Delete', 'delete', () => askToDelete(item, name)));
      list.appendChild(item);
    }
    document.dispatchEvent(new Event('siftsort-files'));
  }

  // Deleting asks first, in the file's own line of the list.
  function askToDelete(item, name) {
    const question = document.createElement('span');
    question.className = 'delete-question';
    question.setAttribute('role', 'group');
    question.append('Delete "' + name + '" from this browser? ',
      listButton('Delete it', 'delete-yes', () => deleteStoredFile(name)),
      ' ', listButton('Keep it', 'delete-no', () => listFiles()));
    item.querySelector('.delete').replaceWith(question);
    question.querySelector('.delete-no').focus();
  }

  async function deleteStoredFile(name) {
    if (program && folderMade) asPage(() => removeFromFolder(program.FS, name));
    const gone = storeDelete(name);
    listFiles();
    note('"' + name + '" was deleted from this browser.');
    await gone;
    typing.focus({ preventScroll: true });
  }

  // Where the browser lets a page write a file the person picks; the
  // download link beside it stays for every other browser, and for when
  // the picker fails.
  async function saveToComputer(name) {
    const bytes = files.get(name);
    if (!bytes) return;
    try {
      const handle = await window.showSaveFilePicker({ suggestedName: name.split('/').pop() });
      const out = await handle.createWritable();
      await out.write(bytes);
      await out.close();
      note('"' + name + '" was saved to "' + handle.name + '" on this computer.');
    } catch (error) {
      if (error && error.name === 'AbortError') return;  // the person cancelled
      note('"' + name + '" could not be saved there (' + ((error && error.message) || error) + '): its download link still works.');
    }
    typing.focus({ preventScroll: true });
  }

  function note(text) {
    $('note').textContent = text;
    $('note').hidden = !text;
  }

  // A file from this computer goes into the working folder, where Load
  // finds it under its own name; only the part the program reads is kept.
  async function openFromComputer(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, FILE_BYTES).arrayBuffer());
    } catch (error) {
      note('"' + file.name + '" could not be read (' + ((error && error.message) || error) + ').');
      return;
    }
    const name = file.name.replace(/[\\/]/g, '_');
    if (program && folderMade) asPage(() => writeIntoFolder(program.FS, name, bytes));
    await storePut(name, bytes);
    listFiles();
    const cut = file.size > FILE_BYTES
      ? ' It was ' + file.size + ' bytes long: only its first ' + FILE_BYTES + ', all that the program reads, were kept.'
      : '';
    note('"' + name + '" is in the working folder: F10, Load, and its name loads it.' + cut);
    typing.focus();
  }

  // --- How long the files last -----------------------------------------------------

  function showStorage(text, warning) {
    const state = $('storage-state');
    state.textContent = text;
    state.classList.toggle('warning', warning);
    state.hidden = false;
  }

  async function tellHowFilesLast(kept) {
    folderKept = kept.folder;
    if (!kept.folder || !kept.rescues) {
      showStorage('This browser keeps no files for this page: files are kept only until this tab closes; download them.', true);
      return;
    }
    const answer = await store.askToPersist();
    if (answer === 'persistent') {
      showStorage('Files are kept in this browser until its data for this page is cleared.', false);
    } else {
      showStorage('This browser may clear these files when it runs short of space: download those you need.', answer === 'best effort');
    }
  }

  // --- Unsaved work when the page goes away ----------------------------------------

  // Runs the program's hang-up rescue, which writes the tables beside the
  // data file when they differ from what was saved, and moves what it
  // wrote into this tab's own place in localStorage, which is written
  // before the page goes. True when there was unsaved work.
  function keepUnsavedWork() {
    if (!running || !program) return false;
    const FS = program.FS;
    const before = new Set(asPage(() => folderFiles(FS)));
    program._web_page_rescue();
    return asPage(() => {
      const made = folderFiles(FS).filter((name) => !before.has(name));
      if (made.length === 0) {
        store.dropRescue();
        return false;
      }
      let bytes = null;
      try { bytes = FS.readFile(FOLDER + '/' + made[0]); } catch (e) { bytes = null; }
      for (const name of made) removeFromFolder(FS, name);
      if (bytes) store.keepRescue(made[0], bytes);  // refused or full: nothing more can be done as the page goes
      return true;
    });
  }

  // What tabs that closed kept goes back as the rescue file it would have
  // been on a terminal, under a name that replaces nothing.
  async function bringBackUnsavedWork() {
    const brought = [];
    for (const kept of await store.closedTabsRescues()) {
      const name = freeName(kept.name);
      const stored = await storePut(name, kept.bytes);
      if (stored) store.forgetRescue(kept.key);  // else kept for the next visit too
      brought.push('"' + name + '"');
    }
    if (brought.length === 0) return;
    note('Work not saved when the page last closed was kept as ' + brought.join(', ') +
         ': F10, Load, and that name brings it back.');
  }

  window.addEventListener('pagehide', () => keepUnsavedWork());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepUnsavedWork();
    else store.dropRescue();  // this tab and its work are back
  });
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) store.dropRescue();
  });
  window.addEventListener('beforeunload', (event) => {
    if (!keepUnsavedWork()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // --- The screen ------------------------------------------------------------------

  function hex2(n) {
    return (n < 16 ? '0' : '') + n.toString(16).toUpperCase();
  }

  function colour(rgb) {
    return '#' + (rgb & 0xFFFFFF).toString(16).padStart(6, '0');
  }

  // One class per attribute byte, from the looks the backend computed.
  function buildStyles(pcLooks) {
    programLooks = pcLooks;
    const looks = access.highContrast() ? access.highContrastLooks(pcLooks) : pcLooks;
    const BLINK = 2;
    const UNDERLINE = 4;
    let css = '';
    blinks = Array.from({ length: 256 }, (_, a) => (looks[3 * a + 2] & BLINK) !== 0);
    for (let a = 0; a < 256; ++a) {
      const fg = looks[3 * a];
      const bg = looks[3 * a + 1];
      const flags = looks[3 * a + 2];
      css += '.a' + hex2(a) + '{color:' + colour(fg) + ';background:' + colour(bg);
      if (flags & UNDERLINE) css += ';text-decoration:underline';
      if (flags & BLINK) css += ';animation:blink ' + BLINK_MS + 'ms step-end infinite';
      css += '}\n';
    }
    $('looks').textContent = css;
  }
  access.whenLookChanges(() => {
    if (programLooks) buildStyles(programLooks);
  });

  const HTML_ESCAPES = { '<': '&lt;', '>': '&gt;', '&': '&amp;' };

  // A row as HTML: one span per run of cells with the same attribute, the
  // glyphs as plain text in them. The font's advance is the cell's width,
  // so the text keeps to the grid, and the browser lays out a few runs a
  // row rather than 80 boxes (2000 inline-blocks took it 30 to 40 ms).
  function rowHtml(cells, r) {
    let html = '';
    let c = 0;
    while (c < COLS) {
      const attribute = cells[2 * (r * COLS + c) + 1];
      let text = '';
      for (; c < COLS && cells[2 * (r * COLS + c) + 1] === attribute; ++c) {
        const glyph = glyphs[cells[2 * (r * COLS + c)]];
        text += HTML_ESCAPES[glyph] || glyph;
      }
      // Blinking runs made later keep in step with those already there.
      const phase = blinks[attribute] ? ' style="animation-delay:-' + (performance.now() % BLINK_MS).toFixed(0) + 'ms"' : '';
      html += '<span class="' + lookClasses[attribute] + '"' + phase + '>' + text + '</span>';
    }
    return html;
  }

  // The first frame, all 25 rows, as one piece of HTML.
  function buildGrid(cells) {
    let html = '';
    for (let r = 0; r < ROWS; ++r) html += '<div class="row">' + rowHtml(cells, r) + '</div>';
    screenBox.innerHTML = html;
    rowBoxes = Array.from(screenBox.children);
  }

  function rowChanged(cells, r) {
    for (let i = 2 * r * COLS; i < 2 * (r + 1) * COLS; ++i) if (cells[i] !== shown[i]) return true;
    return false;
  }

  function rowText(cells, r) {
    let text = '';
    for (let c = 0; c < COLS; ++c) text += glyphs[cells[2 * (r * COLS + c)]];
    return text;
  }

  // The Y and N keys show only while a question waits for them: the rows
  // that ask, kept up to date as rows change.
  const askingRows = new Set();

  function showQuestionKeys(cells, changedRows) {
    for (const r of changedRows) {
      if (/\(y\/n\)|y\/N/i.test(rowText(cells, r))) askingRows.add(r);
      else askingRows.delete(r);
    }
    document.body.classList.toggle('asking', askingRows.size > 0);
  }

  // Once the frame that holds what was just drawn has been laid out and
  // painted: an animation frame runs just before the browser renders, and
  // a message posted from it is handled only after that rendering.
  function afterPaint(then) {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => then();
      channel.port2.postMessage(null);
    });
  }

  function flash() {
    screenBox.classList.remove('bell');
    void screenBox.offsetWidth;  // restarts the animation
    screenBox.classList.add('bell');
  }

  $('narrowest').textContent = NARROWEST;

  // The cursor of a field being typed in is a cell in the look around the
  // field; in an empty field, at its first cell, that is the frame's look,
  // and the cursor reads as part of the frame. The page underlines that
  // cell in the cell's own ink. A field says where its cursor stands, with
  // ", at N, insert" or ", overwrite" in its line.
  const caret = $('caret');
  const FIELD_LINE = /, at \d+, (insert|overwrite)$/;
  let caretCell = -1;  // the cell under the mark, or -1
  let caretLook = 0;  // that cell's attribute when the field said so

  function markFieldCursor(line, row, col) {
    caretCell = FIELD_LINE.test(line) && row < ROWS && col < COLS ? row * COLS + col : -1;
    if (caretCell >= 0) caretLook = shown[2 * caretCell + 1];
    showCaret();
  }

  // Shown while the cell keeps the look it had when the field said so.
  function showCaret() {
    if (caretCell < 0) {
      caret.hidden = true;
      return;
    }
    caret.className = lookClasses[caretLook];
    caret.style.setProperty('--row', Math.floor(caretCell / COLS));
    caret.style.setProperty('--col', caretCell % COLS);
    caret.hidden = false;
  }

  function fitScreen() {
    const narrow = window.innerWidth < NARROWEST;
    document.body.classList.toggle('narrow', narrow);
    // A low window has the key bar beside the screen (the style sheet's
    // rule for a phone held sideways), any other below it.
    const barBeside = window.matchMedia(LOW_WINDOW).matches;
    const bar = barBeside ? 0 : $('keybar').offsetHeight + 12;
    // A wide window keeps room for the file list beside the screen.
    const side = (window.innerWidth >= 1000 ? 330 : 0) + (barBeside ? $('keybar').offsetWidth + 10 : 0);
    const width = Math.min(window.innerWidth, document.documentElement.clientWidth) - 8 - side;
    // Zoomed in on a desktop (no touch screen, more device pixels to a
    // CSS pixel) the screen grows with the zoom and the page scrolls:
    // kept within the window's height, it would shrink as the zoom grew.
    const zoom = !matchMedia('(pointer: coarse)').matches ? Math.max(1, window.devicePixelRatio || 1) : 1;
    const height = (window.innerHeight - bar - 8) * zoom;
    // Whole pixels per cell and per row: the glyphs' advance then fills
    // each cell exactly and lines of boxes join; a glyph a little taller
    // than its row is cut at the row's edge.
    const cell = Math.max(5, Math.floor(Math.min(width / COLS, (height / ROWS) * ADVANCE_EM / LINE_EM)));
    const size = cell / ADVANCE_EM;
    screenBox.style.fontSize = size + 'px';
    screenBox.style.setProperty('--cell', cell + 'px');
    screenBox.style.setProperty('--line', Math.floor(size * LINE_EM) + 'px');
    // The field cursor's mark, beside the screen, is placed by the same measures.
    caret.style.setProperty('--cell', cell + 'px');
    caret.style.setProperty('--line', Math.floor(size * LINE_EM) + 'px');
  }
  window.addEventListener('resize', fitScreen);

  // --- Keys ------------------------------------------------------------------------

  function pushKey(key) {
    if (!running) return;
    // Until the stored files are in the folder, Load could not see them.
    if (!storageReady) {
      if (heldKeys.length < TYPE_AHEAD) heldKeys.push(key);
      return;
    }
    if (waiter) {
      const wake = waiter;
      waiter = null;
      try {
        wake(key);  // the program runs now, up to its next wait for a key
      } catch (error) {
        if (!(error && error.name === 'ExitStatus')) throw error;  // Exit ends it so
      }
    } else if (keys.length < TYPE_AHEAD) {
      keys.push(key);
    }
  }

  function typeText(text) {
    if (!program) return;
    for (const ch of text) {
      if (ch === '\r') continue;
      if (ch === '\n') {
        pushKey(0x0D);
        continue;
      }
      const byte = program._web_page_cp437(ch.codePointAt(0));
      if (byte >= 0) pushKey(byte);
    }
  }

  function inPanel(target) {
    return target instanceof Element && target.closest('#files, #ended, #keybar, #decision') !== null;
  }

  document.addEventListener('keydown', (event) => {
    if (!running || inPanel(event.target) || event.metaKey) return;
    if (event.isComposing || event.keyCode === 229) return;  // the input method's: its text comes as input
    if (event.ctrlKey && !event.altKey) {
      // The stand-ins (Ctrl-O for Insert, Ctrl-F for F10) reach the
      // program; every other Ctrl key stays the browser's, Ctrl-C its copy.
      const letter = /^Key([A-Z])$/.exec(event.code);
      const scan = letter ? program._web_page_stand_in(letter[1].charCodeAt(0) - 64) : 0;
      if (scan) {
        event.preventDefault();
        pushKey(EXTENDED + scan);
      }
      return;
    }
    if (event.altKey && !event.ctrlKey) return;  // Alt chords mean nothing; Ctrl-Alt is AltGr
    const named = NAMED_KEYS[event.key];
    if (named !== undefined) {
      event.preventDefault();
      pushKey(named);
      return;
    }
    if ([...event.key].length === 1) {
      event.preventDefault();
      typeText(event.key);
    }
  }, true);

  // Text that comes without a key: input methods, phone keyboards, dictation.
  typing.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'deleteContentBackward') {
      event.preventDefault();
      pushKey(0x08);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      pushKey(0x0D);
    }
  });
  typing.addEventListener('input', (event) => {
    if (event.isComposing) return;
    typeText(typing.value);
    typing.value = '';
  });
  typing.addEventListener('compositionend', () => {
    typeText(typing.value);
    typing.value = '';
  });
  document.addEventListener('paste', (event) => {
    if (!running || inPanel(event.target)) return;
    event.preventDefault();
    typeText(event.clipboardData.getData('text/plain'));
  });

  for (const button of document.querySelectorAll('#keybar button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());  // keeps the focus
    button.addEventListener('click', () => {
      const key = button.dataset.key;
      if (NAMED_KEYS[key] !== undefined) pushKey(NAMED_KEYS[key]);
      else typeText(key);
      typing.focus({ preventScroll: true });
    });
  }
  screenBox.addEventListener('pointerdown', () => setTimeout(() => typing.focus({ preventScroll: true }), 0));
  // A tap: the typing box takes the focus within the touch itself, which
  // is what brings up a phone's keyboard, and the mouse events the browser
  // would make of the tap afterwards, which would take the focus away
  // again, are not made.
  screenBox.addEventListener('touchend', (event) => {
    if (!running || event.touches.length > 0) return;
    event.preventDefault();
    typing.focus({ preventScroll: true });
  });

  // --- The program's side ----------------------------------------------------------

  const pageSide = {
    start(glyphCodes, looks, inColour) {
      glyphs = Array.from(glyphCodes, (code) => String.fromCharCode(code));
      access.forget();
      buildStyles(looks);
      document.body.classList.toggle('mono', !inColour);
      // Sized to the window while the screen is still empty, when laying
      // the page out costs next to nothing.
      fitScreen();
      drawnOnce = false;
      running = true;
    },
    show(cells, bell) {
      const changedRows = [];
      if (!drawnOnce) {
        buildGrid(cells);
        for (let r = 0; r < ROWS; ++r) changedRows.push(r);
      } else {
        // Each row rewritten costs the page that row's style and layout: only those that differ.
        for (let r = 0; r < ROWS; ++r) {
          if (!rowChanged(cells, r)) continue;
          rowBoxes[r].innerHTML = rowHtml(cells, r);
          changedRows.push(r);
        }
      }
      shown.set(cells);
      if (caretCell >= 0 && cells[2 * caretCell + 1] !== caretLook) markFieldCursor('', 0, 0);
      if (!drawnOnce) {
        drawnOnce = true;
        document.body.classList.add('started');
        afterPaint(() => {
          performance.mark('siftsort-first-frame');
          document.dispatchEvent(new Event('siftsort-first-frame'));
          // Not earlier: taking the focus lays the page out, which the
          // first paint does anyway.
          if (running) typing.focus({ preventScroll: true });
        });
      }
      if (bell) flash();
      showQuestionKeys(cells, changedRows);
      // The folder is looked at once the screen is up to date.
      if (!syncPending) {
        syncPending = true;
        setTimeout(() => {
          syncPending = false;
          syncFolder();
          document.dispatchEvent(new Event('siftsort-shown'));
        }, 0);
      }
    },
    // The screen's line on its state, in code page 437 bytes, once the
    // cells it speaks of are shown, and the focused cell: the typing box,
    // which has the page's focus, moves onto it, so that a magnifier that
    // follows the focus shows the focused item.
    say(bytes, row, col) {
      let text = '';
      for (const b of bytes) text += glyphs[b];
      access.say(text);
      // From the screen's measures, not its layout, which would be worked
      // out here rather than once for the next frame.
      const measure = (name) => parseFloat(screenBox.style.getPropertyValue(name)) || 0;
      typing.style.top = row * measure('--line') + 'px';
      typing.style.left = col * measure('--cell') + 'px';
      markFieldCursor(text, row, col);
    },
    takeKey() {
      return keys.length ? keys.shift() : -1;
    },
    // Called only when takeKey found none.
    waitForKey(wake) {
      waiter = wake;
    },
    ended(status) {
      running = false;
      keys.length = 0;
      waiter = null;
      syncFolder(true);
      store.dropRescue();
      askingRows.clear();
      document.body.classList.remove('asking');
      keyBarFollows(false);
      document.body.classList.add('ended');
      $('ended-status').textContent = status === 0 ? '' : ' (status ' + status + ')';
      $('restart').focus();
    },
    write(stream, bytes) {
      const text = new TextDecoder().decode(bytes);
      if (stream === 2) console.warn(text);
      else console.log(text);
    },
  };

  function startProgram() {
    const args = [];
    if (monoAsked) args.push('m');
    if (fileAsked) args.push(fileAsked);
    document.body.classList.remove('ended');
    keyBarFollows(true);
    const config = {
      arguments: args,
      page: pageSide,
      preRun: [(module) => {
        module.FS.mkdir(FOLDER);
        module.FS.chdir(FOLDER);
        watchFolder(module.FS);
        asPage(() => { for (const [name, bytes] of files) writeIntoFolder(module.FS, name, bytes); });
        folderMade = true;
        if (monoAsked) module.ENV.NO_COLOR = '1';
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    config.instantiateWasm = (imports, receive) => {
      receive(new WebAssembly.Instance(compiledProgram, imports));
      return {};
    };
    folderMade = false;
    // The module's own object is the config: the program runs up to its
    // first wait for a key within the call below, and may call back
    // before its promise settles.
    program = config;
    window.SiftSort(config).then((module) => {
      program = module;
    });
    // The typing box takes the focus at the first frame (show): taken
    // here, it would lay the page out once before the program has drawn.
  }

  // Once the program has ended its keys mean nothing.
  function keyBarFollows(on) {
    for (const button of document.querySelectorAll('#keybar button')) button.disabled = !on;
  }

  $('restart').addEventListener('click', startProgram);
  $('open-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) openFromComputer(file);
    event.target.value = '';
  });
  window.addEventListener('unhandledrejection', (event) => {
    // The runtime's way out of main, after the page was told.
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });

  let storageArrived;
  const storageArriving = new Promise((resolve) => { storageArrived = resolve; });

  // For the decision panel (panel.js), tests and curious readers: what the page holds.
  window.siftsortPage = {
    files: () => new Map(files),
    program: () => program,
    note,
    fromBase64,
    storageReady: () => storageArriving,
    // A new file in the working folder, as Open a file puts one there.
    async store(name, bytes) {
      if (program && folderMade) asPage(() => writeIntoFolder(program.FS, name, bytes));
      await storePut(name, bytes);
      listFiles();
    },
    running: () => running,
    // How often the page has looked through the folder for the program's changes.
    folderLooks: () => folderLooks,
    filesKept: () => folderKept,
    // Waiting for a key with none typed ahead or held for the stored
    // files, and the folder looked at since the screen was last shown: the
    // screen and the file list are up to date.
    idle: () => running && storageReady && waiter !== null && keys.length === 0 && !syncPending,
  };

  (async function boot() {
    performance.mark('siftsort-script');
    store.keepPageOffline(document.body.dataset.offline);
    // The program starts at once and draws its first screen; keys wait
    // for the stored files. A file named in the address is loaded at
    // start, so then the program waits for them too.
    if (!fileAsked) startProgram();
    const kept = await store.open();
    for (const [name, bytes] of await store.readAll()) files.set(name, bytes);
    await bringBackUnsavedWork();
    performance.mark('siftsort-storage');
    if (program && folderMade) asPage(() => { for (const [name, bytes] of files) writeIntoFolder(program.FS, name, bytes); });
    storageReady = true;
    listFiles();
    tellHowFilesLast(kept);
    storageArrived();
    if (fileAsked) startProgram();
    for (const key of heldKeys.splice(0)) pushKey(key);
  })();
})();
