// The decision panel beside the screen: the ranking with its scores, how
// sure the winner is, why, what would change it, the report, the CSV
// sheet, a link that carries the decision and the group of several stored
// files. Every figure comes from siftsort-tool's own code built for
// WebAssembly (siftsort-tool.js beside the page, loaded after the first
// frame), run in Web Workers so that no key ever waits for a count.
// The panel follows the program's tables at rest: what a hang-up would
// keep, read after each screen is drawn.
(function () {
  'use strict';

  const IMAGE_BYTES = 1811;
  const MAGIC = 'S&S1a';
  const WITHIN = 2;
  const FORMAT = { text: 0, csv: 1, json: 2, markdown: 3 };
  const UNNAMED = 'decision.ss';  // the tables before any Save or Load
  const LINKED = 'shared';        // a decision that came in a link, stored as shared.ss, shared-2.ss, ...

  const $ = (id) => document.getElementById(id);
  const page = () => window.siftsortPage;
  const text = (bytes) => new TextDecoder().decode(bytes);

  let compiled = null;      // the tool's WebAssembly.Module
  let workerSource = null;  // a blob: URL of the worker's script
  let toolFailed = '';
  const toolWaiters = [];

  let subject = null;       // { name, bytes }: the decision the panel shows
  let generation = 0;       // of the figures asked for; older answers are dropped
  let lastRest = null;
  let panelPool = [];
  let refreshing = false;   // a refresh's requests are under way
  let nextId = 1;

  // --- The tool -----------------------------------------------------------------

  const fromBase64 = (text) => page().fromBase64(text);

  // siftsort-tool.js is a classic script, which a page opened from file://
  // may load from beside itself where it may fetch nothing.
  function loadTool() {
    const script = document.createElement('script');
    script.src = 'siftsort-tool.js';
    script.onload = async () => {
      const tool = window.siftsortTool;
      try {
        const gzipped = new Blob([fromBase64(tool.wasm)]).stream().pipeThrough(new DecompressionStream('gzip'));
        compiled = await WebAssembly.compile(await new Response(gzipped).arrayBuffer());
        workerSource = URL.createObjectURL(new Blob([tool.worker], { type: 'text/javascript' }));
      } catch (error) {
        toolFailed = 'the tool could not be started here (' + ((error && error.message) || error) + ')';
      }
      toolWaiters.splice(0).forEach((wake) => wake());
    };
    script.onerror = () => {
      toolFailed = 'siftsort-tool.js, which computes the figures, is not beside this page';
      toolWaiters.splice(0).forEach((wake) => wake());
    };
    document.head.appendChild(script);
  }

  function toolReady() {
    if (compiled || toolFailed) return Promise.resolve();
    return new Promise((resolve) => toolWaiters.push(resolve));
  }

  function newWorker() {
    const worker = new Worker(workerSource);
    worker.postMessage({ module: compiled });
    return worker;
  }

  // One request to a worker of its own for long counts; the panel's own
  // requests share one worker, in turn.
  // Every request a worker has not answered yet, by worker and id: a
  // worker ended with work under way answers each with null.
  const unanswered = new Map();

  function ask(worker, request) {
    return new Promise((resolve) => {
      let waiting = unanswered.get(worker);
      if (!waiting) {
        waiting = new Map();
        unanswered.set(worker, waiting);
        worker.addEventListener('message', (event) => {
          const answered = waiting.get(event.data.id);
          if (!answered) return;
          waiting.delete(event.data.id);
          answered(event.data);
        });
      }
      const id = nextId++;
      waiting.set(id, resolve);
      worker.postMessage({ id, ...request });
    });
  }

  function endWorkers(workers) {
    for (const worker of workers) {
      worker.terminate();
      for (const resolve of (unanswered.get(worker) || new Map()).values()) resolve(null);
      unanswered.delete(worker);
    }
  }

  function workerCount() {
    return Math.max(1, Math.min(16, navigator.hardwareConcurrency || 1));
  }

  // The panel's workers: the first answers one request after another, all
  // of them share the counts.
  function panelWorkers() {
    if (panelPool.length === 0) panelPool = Array.from({ length: workerCount() }, newWorker);
    return panelPool;
  }

  async function askPanel(request) {
    await toolReady();
    if (toolFailed) return { status: -1, output: new Uint8Array(), errors: toolFailed, detail: '' };
    return ask(panelWorkers()[0], request);
  }

  // Figures for older tables are not worth waiting for: a refresh under
  // way ends with its workers.
  function dropPanelWork() {
    if (!refreshing) return;
    endWorkers(panelPool);
    panelPool = [];
  }

  function joined(parts) {
    const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }

  // A stability count spread over `workers`, `perWorker` shares each, then
  // added up and reported by the first: its answer, or null when the
  // workers were ended. done(shares done, shares) after each share.
  async function countInShares(workers, name, bytes, within, first, perWorker, done) {
    const shares = workers.length * perWorker;
    const parts = new Array(shares);
    const files = filesOf(name, bytes);
    let next = 0;
    let counted = 0;
    let failure = null;
    let ended = false;
    await Promise.all(workers.map(async (worker) => {
      while (next < shares && !failure && !ended) {
        const share = next++;
        const answer = await ask(worker, { call: 'space_share', files, args: [name, within, first, share, shares] });
        if (!answer) ended = true;
        else if (answer.status !== 0) failure = answer;
        else parts[share] = answer.output;
        if (answer) done(++counted, shares);
      }
    }));
    if (ended) return null;
    if (failure) return failure;
    return ask(workers[0], { call: 'space_report', files: [[name, bytes], ['.shares', joined(parts)]],
      args: [name, within, first, '.shares'] });
  }

  function filesOf(name, bytes) {
    return [[name, bytes]];
  }

  // --- The subject ----------------------------------------------------------------

  function baseName(path) {
    return path.split('/').pop();
  }

  function subjectName(path) {
    const name = baseName(path || '');
    return name || UNNAMED;
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The running program's tables at rest, when they changed since the last look.
  function lookAtProgram() {
    const program = page() && page().program();
    if (!program || !program._web_page_tables_at_rest || !program.HEAPU8) return;
    const at = program._web_page_tables_at_rest();
    const bytes = program.HEAPU8.slice(at, at + IMAGE_BYTES);
    if (sameBytes(bytes, lastRest)) return;
    lastRest = bytes;
    const name = subjectName(program.UTF8ToString(program._web_page_name_at_rest()));
    if (subject && subject.linked && isEmptyImage(bytes)) return;  // a link's decision stays until there is work
    show({ name, bytes });
  }

  function isEmptyImage(bytes) {
    // No criterion and no object: every name field blank.
    return bytes[MAGIC.length] === 0 && bytes[MAGIC.length + 11 * 42] === 0;
  }

  // --- Figures --------------------------------------------------------------------

  function rankLabel(object) {
    return object.rank + (object.tied ? '=' : '');
  }

  function clear(box) {
    box.textContent = '';
    return box;
  }

  function element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const child of children || []) e.append(child);
    return e;
  }

  function showRanking(ranking) {
    const body = clear($('decision-ranking').tBodies[0]);
    for (const object of ranking.objects) {
      body.append(element('tr', {}, [element('td', { textContent: rankLabel(object) }),
        element('td', { textContent: object.name }), element('td', { textContent: String(object.score) })]));
    }
  }

  // The first paragraph of stability's report, as one line.
  function firstParagraph(report) {
    return report.split('\n\n')[0].replace(/\s*\n\s*/g, ' ').trim();
  }

  // Rank acceptability: one bar per object, a piece per rank, as wide as
  // the share of the settings that give it that rank.
  function showBars(stability, box) {
    clear(box);
    const ranks = stability.objects.length;
    for (const object of stability.objects) {
      const bar = element('div', { className: 'bar' });
      bar.setAttribute('role', 'img');
      const shares = [];
      object.rank_settings.forEach((count, r) => {
        if (count === 0) return;
        const share = (100 * count) / stability.settings;
        const piece = element('span', { className: 'rank-piece', title: 'rank ' + (r + 1) + ': ' + count + ' settings' });
        piece.style.width = share + '%';
        // Rank 1 darkest, then lighter; greys on the monochrome display.
        const lightness = 25 + (50 * r) / Math.max(1, ranks - 1);
        const saturation = document.body.classList.contains('mono') ? 0 : 70;
        piece.style.background = 'hsl(210, ' + saturation + '%, ' + lightness + '%)';
        piece.style.color = lightness > 55 ? '#000' : '#fff';
        piece.dataset.rank = String(r + 1);
        piece.dataset.settings = String(count);
        if (share >= 12) piece.textContent = String(r + 1);
        bar.append(piece);
        shares.push('rank ' + (r + 1) + ' in ' + count);
      });
      bar.setAttribute('aria-label', object.name + ': ' + shares.join(', ') + ' of ' + stability.settings + ' settings');
      box.append(element('div', { className: 'bar-row' }, [element('span', { className: 'bar-name', textContent: rankLabel(object) + ' ' + object.name }), bar]));
    }
  }

  function panelNote(message) {
    $('decision-note').textContent = message;
    $('decision-note').hidden = !message;
  }

  function toolMessage(answer) {
    return answer.errors.trim().replace(/^siftsort-tool: /gm, '');
  }

  // Asks for every figure of the subject in turn, the quick ones first;
  // each shows as it comes.
  async function refresh() {
    const mine = ++generation;
    performance.mark('siftsort-panel-asked');
    dropPanelWork();
    refreshing = true;
    await figures(mine);
    if (mine === generation) refreshing = false;
  }

  async function figures(mine) {
    const { name, bytes } = subject;
    $('decision-file').textContent = name;
    $('decision').dataset.state = 'counting';
    const files = filesOf(name, bytes);
    const rank = await askPanel({ call: 'rank', files, args: [name, FORMAT.json] });
    if (!rank || mine !== generation) return;
    if (rank.status !== 0) {
      panelNote(toolMessage(rank));
      $('decision').dataset.state = 'empty';
      $('decision-figures').hidden = true;
      return;
    }
    const ranking = JSON.parse(text(rank.output));
    if (ranking.objects.length === 0 || ranking.criteria.length === 0) {
      panelNote(ranking.criteria.length === 0 ? 'No criteria yet: every object ranks the same.' : 'No objects yet: nothing to rank.');
      $('decision').dataset.state = 'empty';
      $('decision-figures').hidden = true;
      return;
    }
    panelNote('');
    $('decision-figures').hidden = false;
    showRanking(ranking);
    const stability = await countInShares(panelWorkers(), name, bytes, WITHIN, 0, 1, () => {});
    if (!stability || mine !== generation) return;
    $('decision-stability').textContent = stability.status === 0 ? firstParagraph(text(stability.output)) : toolMessage(stability);
    if (stability.status === 0) showBars(JSON.parse(stability.detail), $('decision-bars'));
    $('decision').dataset.state = 'ranked';
    performance.measure('siftsort-panel-ranked', 'siftsort-panel-asked');
    const why = await askPanel({ call: 'why', files, args: [name, FORMAT.text] });
    if (!why || mine !== generation) return;
    $('decision-why').textContent = text(why.output);
    const sensitivity = await askPanel({ call: 'sensitivity', files, args: [name, FORMAT.text] });
    if (!sensitivity || mine !== generation) return;
    $('decision-sensitivity').textContent = text(sensitivity.output);
    $('decision-link').value = linkTo(bytes);
    $('decision').dataset.state = 'done';
  }

  function show(next) {
    subject = next;
    stopSpace('');
    refresh();
  }

  // --- The whole space ------------------------------------------------------------

  // Every setting of the priorities that keeps their signs: first who
  // comes first (the first place, by subdivision), then the full table,
  // each spread over a worker per core, each worker its own instance
  // counting shares of the space in turn. Cancel ends the workers.
  const WHOLE = 8;  // steps: the whole space
  const SHARES_PER_WORKER = 8;
  let spaceWorkers = [];
  let spaceRun = 0;

  function spaceState(text, fraction) {
    $('space-state').textContent = text;
    $('space-progress').hidden = fraction === null;
    if (fraction !== null) $('space-progress').value = fraction;
  }

  // One phase, reported; null when it was cancelled or failed.
  async function countSpace(run, name, bytes, first, what) {
    spaceState(what + ': counting', 0);
    const report = await countInShares(spaceWorkers, name, bytes, WHOLE, first, SHARES_PER_WORKER, (done, shares) => {
      if (run === spaceRun) spaceState(what + ': ' + Math.floor((100 * done) / shares) + ' %', done / shares);
    });
    if (run !== spaceRun || !report) return null;
    if (report.status !== 0) {
      stopSpace(toolMessage(report));
      return null;
    }
    return report;
  }

  async function wholeSpace() {
    if (!subject || spaceWorkers.length) return;
    await toolReady();
    if (toolFailed) return spaceState(toolFailed, null);
    const run = ++spaceRun;
    const { name, bytes } = subject;
    const workers = workerCount();
    spaceWorkers = Array.from({ length: workers }, newWorker);
    $('space-start').hidden = true;
    $('space-cancel').hidden = false;
    $('space-first').textContent = $('space-table').textContent = '';
    clear($('space-bars'));
    performance.mark('siftsort-space-asked');
    const first = await countSpace(run, name, bytes, 1, 'First place');
    if (!first) return;
    $('space-first').textContent = firstParagraph(text(first.output));
    performance.measure('siftsort-space-first', 'siftsort-space-asked');
    const table = await countSpace(run, name, bytes, 0, 'The full table');
    if (!table) return;
    $('space-table').textContent = 'Rank acceptability over the whole space:';
    showBars(JSON.parse(table.detail), $('space-bars'));
    performance.measure('siftsort-space-table', 'siftsort-space-asked');
    stopSpace('Counted over ' + workers + (workers === 1 ? ' worker.' : ' workers.'));
  }

  function stopSpace(why) {
    ++spaceRun;
    endWorkers(spaceWorkers);
    spaceWorkers = [];
    $('space-start').hidden = false;
    $('space-cancel').hidden = true;
    spaceState(why, null);
  }

  // --- Downloads ------------------------------------------------------------------

  function stem(name) {
    const base = baseName(name);
    const dot = base.lastIndexOf('.');
    return dot > 0 ? base.slice(0, dot) : base;
  }

  function offer(bytes, type, fileName, openTab) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = element('a', { href: url, download: fileName });
    document.body.append(link);
    link.click();
    link.remove();
    if (openTab) window.open(url, '_blank', 'noopener');
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function report() {
    if (!subject) return;
    const { name, bytes } = subject;
    const answer = await askPanel({ call: 'report', files: filesOf(name, bytes), args: [name, WITHIN] });
    if (!answer) return;
    if (answer.status !== 0) return panelNote(toolMessage(answer));
    offer(answer.output, 'text/html', stem(name) + '.html', true);
  }

  async function exportSheet(name, bytes) {
    const answer = await askPanel({ call: 'export', files: filesOf(name, bytes), args: [name, 0, 0] });
    if (!answer) return;
    if (answer.status !== 0) return panelNote(toolMessage(answer));
    offer(answer.output, 'text/csv', stem(name) + '.csv', false);
  }

  // --- The link -------------------------------------------------------------------

  function toBase64Url(bytes) {
    let raw = '';
    for (let i = 0; i < bytes.length; ++i) raw += String.fromCharCode(bytes[i]);
    return btoa(raw).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(fragment) {
    if (!/^[A-Za-z0-9_-]*$/.test(fragment)) return null;
    try {
      return fromBase64(fragment.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (fragment.length % 4)) % 4));
    } catch (e) {
      return null;
    }
  }

  function linkTo(bytes) {
    return location.href.split('#')[0] + '#' + toBase64Url(bytes);
  }

  function freeName(stemText) {
    const files = page().files();
    for (let n = 1; ; ++n) {
      const name = stemText + (n === 1 ? '' : '-' + n) + '.ss';
      if (!files.has(name)) return name;
    }
  }

  // A decision in the address: checked by the tool's own loader, then kept
  // under a name that replaces nothing (or found among the stored files).
  async function openLink() {
    const fragment = location.hash.slice(1);
    if (!fragment) return;
    const bytes = fromBase64Url(fragment);
    const foreign = !bytes || bytes.length !== IMAGE_BYTES || text(bytes.slice(0, MAGIC.length)) !== MAGIC;
    const check = foreign ? null : await askPanel({ call: 'rank', files: filesOf(LINKED + '.ss', bytes), args: [LINKED + '.ss', FORMAT.json] });
    if (toolFailed) {
      note('The decision in the link cannot be read here: ' + toolFailed + '; nothing was stored.');
      return;
    }
    if (foreign || !check || check.status !== 0) {
      note('The link holds no Sift & Sort decision that can be read' +
        (check ? ' (' + toolMessage(check) + ')' : '') + ': nothing was stored.');
      return;
    }
    await page().storageReady();
    for (const [name, stored] of page().files()) {
      if (sameBytes(stored, bytes)) {
        note('The decision in the link is the stored file "' + name + '": F10, Load and that name open it.');
        show({ name, bytes, linked: true });
        return;
      }
    }
    const name = freeName(LINKED);
    await page().store(name, bytes);
    note('The decision in the link is stored as "' + name + '": F10, Load and that name open it.');
    show({ name, bytes, linked: true });
  }

  function note(message) {
    page().note(message);
  }

  async function copyLink() {
    const field = $('decision-link');
    try {
      await navigator.clipboard.writeText(field.value);
      $('decision-copied').textContent = 'Copied.';
    } catch (e) {
      field.select();
      $('decision-copied').textContent = document.execCommand('copy') ? 'Copied.' : 'Select the address and copy it.';
    }
  }

  // --- Sheets ---------------------------------------------------------------------

  async function importSheet(file) {
    const sheet = new Uint8Array(await file.arrayBuffer());
    const answer = await askPanel({ call: 'import', files: filesOf(file.name, sheet), args: [file.name] });
    const box = $('import-problems');
    if (!answer) return;
    if (answer.status !== 0) {
      box.textContent = answer.errors;
      box.hidden = false;
      return;
    }
    box.hidden = true;
    const wanted = stem(file.name) + '.ss';
    let name = wanted;
    if (page().files().has(wanted) && !window.confirm('"' + wanted + '" is stored already. Replace it?')) name = freeName(stem(file.name));
    await page().store(name, answer.output);
    note('The sheet is stored as "' + name + '": F10, Load and that name open it.');
  }

  // --- The group ------------------------------------------------------------------

  function listMembers() {
    const list = clear($('group-members'));
    const files = page().files();
    for (const name of [...files.keys()].sort()) {
      if (files.get(name).length !== IMAGE_BYTES) continue;
      const box = element('input', { type: 'checkbox', value: name });
      const csv = element('button', { type: 'button', textContent: 'CSV', className: 'small',
        title: 'The sheet siftsort-tool export writes of ' + name });
      csv.addEventListener('click', () => exportSheet(name, page().files().get(name)));
      list.append(element('li', {}, [element('label', {}, [box, ' ' + name]), ' ', csv]));
    }
  }

  function members() {
    const files = page().files();
    return [...document.querySelectorAll('#group-members input:checked')].map((box) => [box.value, files.get(box.value)])
      .filter(([, bytes]) => bytes);
  }

  async function group(asPage) {
    const chosen = members();
    const out = $('group-result');
    if (chosen.length < 2) {
      out.textContent = 'Tick two or more stored files.';
      return;
    }
    const names = chosen.map(([name]) => name).join('\n');
    out.textContent = 'Counting...';
    const answer = await askPanel({ call: asPage ? 'group_report' : 'group', files: chosen, args: asPage ? [names, 0] : [names, 0, FORMAT.text] });
    if (!answer) return;
    if (answer.status !== 0) {
      out.textContent = answer.errors;
      return;
    }
    if (asPage) {
      out.textContent = '';
      offer(answer.output, 'text/html', 'group.html', true);
    } else {
      out.textContent = text(answer.output);
    }
  }

  // --- Wiring ---------------------------------------------------------------------

  $('decision-report').addEventListener('click', report);
  $('space-start').addEventListener('click', wholeSpace);
  $('space-cancel').addEventListener('click', () => stopSpace('Cancelled.'));
  $('decision-csv').addEventListener('click', () => subject && exportSheet(subject.name, subject.bytes));
  $('decision-copy').addEventListener('click', copyLink);
  $('import-sheet').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) importSheet(file);
    event.target.value = '';
  });
  $('group-show').addEventListener('click', () => group(false));
  $('group-page').addEventListener('click', () => group(true));
  document.addEventListener('siftsort-files', listMembers);
  document.addEventListener('siftsort-shown', () => setTimeout(lookAtProgram, 0));
  performance.mark('siftsort-panel');
  // After the first frame, which the tool's 600 KB must not hold up.
  document.addEventListener('siftsort-first-frame', () => {
    loadTool();
    openLink();
  }, { once: true });

  window.siftsortPanel = {
    subject: () => subject,
    // The figures of a decision as a finished change would ask for them.
    show: (name, bytes) => show({ name, bytes }),
    // For the benchmarks: the within-2 count of a decision on one worker,
    // its own time there in ms.
    countOnOne: async (name, bytes) => (await askPanel({ call: 'stability', files: filesOf(name, bytes), args: [name, WITHIN, 0] })).ms,
    counting: () => spaceWorkers.length,
    state: () => $('decision').dataset.state || '',
  };
})();
