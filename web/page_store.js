// Where the page keeps files, for every tab of it at once: the folder in
// IndexedDB, each tab's unsaved work in localStorage under a key of its
// own, and a channel on which tabs tell each other what they stored.
// Storage may be blocked (cookies refused for the site, some private
// windows): every call is guarded, and a blocked store holds nothing, so
// files then live as long as the tab.
window.SiftSortStore = (function () {
  'use strict';

  const DB_NAME = 'siftsort';
  const STORE = 'files';
  const RESCUE_PREFIX = 'siftsort.rescue.';
  const CHANNEL = 'siftsort-files';
  const ALIVE_WAIT_MS = 150;  // how long other tabs have to say they are still open

  const tab = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);
  let db = null;
  let channel = null;
  let newsHandler = () => {};
  const othersAlive = new Set();

  // --- localStorage, guarded -------------------------------------------------------

  function localGet(key) {
    try { return window.localStorage.getItem(key); } catch (e) { return null; }
  }

  function localSet(key, value) {
    try {
      window.localStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false;  // blocked, or full
    }
  }

  function localRemove(key) {
    try { window.localStorage.removeItem(key); } catch (e) { /* blocked: nothing was kept */ }
  }

  function localKeys() {
    try {
      const storage = window.localStorage;
      const keys = [];
      for (let i = 0; i < storage.length; ++i) keys.push(storage.key(i));
      return keys;
    } catch (e) {
      return [];
    }
  }

  function localWorks() {
    const probe = RESCUE_PREFIX + 'probe.' + tab;
    const works = localSet(probe, '1') && localGet(probe) === '1';
    localRemove(probe);
    return works;
  }

  // --- The folder in IndexedDB -----------------------------------------------------

  function openDb() {
    return new Promise((resolve) => {
      let request;
      try {
        request = window.indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
        request.onblocked = () => resolve(null);
      } catch (e) {
        resolve(null);
      }
    });
  }

  // Resolves true once the transaction is done, false if it failed or
  // could not start.
  function transact(mode, work) {
    if (!db) return Promise.resolve(false);
    return new Promise((resolve) => {
      try {
        const tx = db.transaction(STORE, mode);
        const result = work(tx.objectStore(STORE));
        tx.oncomplete = () => resolve(result === undefined ? true : result);
        tx.onerror = tx.onabort = () => resolve(false);
      } catch (e) {
        resolve(false);
      }
    });
  }

  async function readAll() {
    const found = new Map();
    let names = null;
    let values = null;
    const done = await transact('readonly', (store) => {
      names = store.getAllKeys();
      values = store.getAll();
    });
    if (done) names.result.forEach((name, i) => found.set(name, new Uint8Array(values.result[i])));
    return found;
  }

  function put(name, bytes) {
    return transact('readwrite', (store) => { store.put(bytes, name); });
  }

  function remove(name) {
    return transact('readwrite', (store) => { store.delete(name); });
  }

  // --- News between tabs -----------------------------------------------------------

  function tell(message) {
    if (!channel) return;
    try {
      channel.postMessage(Object.assign({ from: tab }, message));
    } catch (e) {
      // a closed channel: the other tabs see the file at their next start
    }
  }

  function hear(event) {
    const message = event.data || {};
    if (message.from === tab) return;
    if (message.ask === 'alive') tell({ alive: true });
    else if (message.alive) othersAlive.add(message.from);
    else newsHandler(message);
  }

  function openChannel() {
    try {
      channel = new BroadcastChannel(CHANNEL);
      channel.onmessage = hear;
    } catch (e) {
      channel = null;  // no channel: each tab sees the others' files when it starts
    }
  }

  // --- Unsaved work, per tab -------------------------------------------------------

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }

  function fromBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function keepRescue(name, bytes) {
    return localSet(RESCUE_PREFIX + tab, JSON.stringify({ name, data: toBase64(bytes) }));
  }

  function dropRescue() {
    localRemove(RESCUE_PREFIX + tab);
  }

  // The work other tabs kept as they closed: not that of a tab still open,
  // which takes its own back when it comes to the front.
  async function closedTabsRescues() {
    const keys = localKeys().filter((key) => key.startsWith(RESCUE_PREFIX) && key !== RESCUE_PREFIX + tab &&
                                             !key.startsWith(RESCUE_PREFIX + 'probe.'));
    if (keys.length === 0) return [];
    if (channel) {
      tell({ ask: 'alive' });
      await new Promise((resolve) => setTimeout(resolve, ALIVE_WAIT_MS));
    }
    const found = [];
    for (const key of keys) {
      if (othersAlive.has(key.slice(RESCUE_PREFIX.length))) continue;
      try {
        const kept = JSON.parse(localGet(key) || 'null');
        if (kept && typeof kept.name === 'string' && typeof kept.data === 'string') {
          found.push({ key, name: kept.name, bytes: fromBase64(kept.data) });
          continue;
        }
      } catch (e) {
        // unreadable: dropped below
      }
      localRemove(key);
    }
    return found;
  }

  // --- How long the files last ------------------------------------------------------

  // 'persistent', 'best effort' (the browser may clear them when short of
  // space), or 'unknown' where the browser cannot say.
  async function askToPersist() {
    try {
      if (!navigator.storage || typeof navigator.storage.persist !== 'function') return 'unknown';
      if (await navigator.storage.persisted()) return 'persistent';
      return (await navigator.storage.persist()) ? 'persistent' : 'best effort';
    } catch (e) {
      return 'unknown';
    }
  }

  // The hosted copy's service worker, which keeps the page for a reload
  // with no network; a page from file:// has none to register.
  function keepPageOffline(worker) {
    if (!worker || !/^https?:$/.test(location.protocol)) return;
    try {
      navigator.serviceWorker.register(worker).catch(() => {});
    } catch (e) {
      // no service workers here: the page works while online
    }
  }

  async function open() {
    openChannel();
    db = await openDb();
    return { folder: db !== null, rescues: localWorks() };
  }

  return {
    tab,
    open,
    readAll,
    put,
    remove,
    tell,
    onNews: (handler) => { newsHandler = handler; },
    keepRescue,
    dropRescue,
    closedTabsRescues,
    forgetRescue: localRemove,
    askToPersist,
    keepPageOffline,
    fromBase64,
  };
})();
