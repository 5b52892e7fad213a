// The page's lasting storage, made ready before the game starts: the progress store, one
// IndexedDB record per preference, and the data folder (IDBFS). Only one tab holds them, as only
// one copy of the game holds its data folder on the desktop: a second tab says so and starts when
// the first one closes. Where the browser has no Web Locks (any http:// address other than
// localhost) a lock record in the same database stands in for them.
(function () {
  "use strict";
  const DATABASE = "skypaw-bounce";
  const VALUES = "values";  // key [store path, preference name] -> the int or the text
  const META = "meta";      // "gen " + store path -> {gen, tab}; "lock" -> {tab, beat}
  const LOCK = "lock";
  const BEAT_MS = 2000;       // how often the lock's holder says it is still there
  const STALE_MS = 6000;      // a holder silent this long, and not answering, is gone
  const ANSWER_MS = 700;      // how long a live holder has to answer "who holds the lock?"
  const RETRY_MS = [2000, 5000, 15000, 60000];  // a failed save is tried again after these
  const WAITING_NOTE = "Skypaw Bounce is already open in another tab. Close it to play here.";
  const LOST_NOTE = "Skypaw Bounce was opened in another tab, which now keeps your progress. " +
                    "Close this one.";

  const storage = Module.skypawStorage = {
    tab: Date.now().toString(36) + "-" + Math.random().toString(36).slice(2),
    database: null,
    why: "",          // why there is no database, when there is none
    stores: {},       // store path -> its state (see storeFor)
    durable: 0,       // save transactions known to be on disk
    failures: 0,      // save transactions that failed
    lastError: "",
    conflict: "",     // set when another tab took the storage: nothing is written any more
    lock: "",         // "web-locks", "fallback" or "none" once held
    persisted: null,  // the browser's answer to navigator.storage.persist()
  };

  // Without IndexedDB (storage switched off, some private windows) the runtime's download
  // library still opens its cache database as the page loads, and an open that throws at once
  // ends the page before the game runs. It gets an open that fails a moment later instead, as a
  // browser's refused database does; the store below knows there is none.
  const noIndexedDB = !window.indexedDB;
  if (noIndexedDB)
    window.indexedDB = {
      open() {
        const request = {error: new Error("this browser keeps no IndexedDB")};
        setTimeout(() => { if (request.onerror) request.onerror(request.error); }, 0);
        return request;
      },
    };

  const note = (text) => { if (typeof skypawNote === "function") skypawNote(text); };
  const describe = (e) => !e ? "unknown error" :
      (e.name && e.message ? e.name + ": " + e.message : String(e.message || e.name || e));

  function storeFor(path) {
    if (!storage.stores[path])
      storage.stores[path] = {values: {}, gen: 0, known: false, pending: null, inflight: null,
                              retries: 0, retry: null};
    return storage.stores[path];
  }

  function openDatabase(done) {
    let request;
    try {
      if (noIndexedDB) return done("this browser keeps no IndexedDB");
      request = indexedDB.open(DATABASE, 1);
    } catch (e) {
      return done(describe(e));
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(VALUES)) db.createObjectStore(VALUES);
      if (!db.objectStoreNames.contains(META)) db.createObjectStore(META);
    };
    request.onsuccess = () => {
      storage.database = request.result;
      done("");
    };
    request.onerror = () => done(describe(request.error));
  }

  // Every store's records, read once: the game reads its store synchronously at start.
  function readAll(done) {
    let tx;
    try {
      tx = storage.database.transaction([VALUES, META], "readonly");
    } catch (e) {
      return done(describe(e));
    }
    const keys = tx.objectStore(VALUES).getAllKeys(), values = tx.objectStore(VALUES).getAll();
    const metaKeys = tx.objectStore(META).getAllKeys(), metas = tx.objectStore(META).getAll();
    tx.oncomplete = () => {
      keys.result.forEach((key, i) => {
        if (Array.isArray(key) && key.length === 2) storeFor(key[0]).values[key[1]] = values.result[i];
      });
      metaKeys.result.forEach((key, i) => {
        if (typeof key !== "string" || !key.startsWith("gen ")) return;
        const s = storeFor(key.slice(4));
        s.gen = (metas.result[i] || {}).gen || 0;
        s.known = true;
      });
      done("");
    };
    tx.onabort = () => done(describe(tx.error));
  }

  // What the game's store finds when it opens (platform/web/WebKeyValueStore.cpp): handed over
  // once, as JSON.
  storage.open = (path) => {
    const s = storeFor(path);
    const opened = {database: !!storage.database, why: storage.why, known: s.known,
                    values: s.values};
    s.values = {};
    return JSON.stringify(opened);
  };

  // Changes are queued and written by one transaction at a time; those that come while one runs
  // go together in the next. A later value of a key replaces an earlier one.
  function merge(into, ops) {
    if (ops.clear) {
      into.clear = true;
      into.set = {};
      into.del = new Set();
    }
    for (const key of ops.del || []) {
      delete into.set[key];
      into.del.add(key);
    }
    for (const key in ops.set || {}) {
      into.set[key] = ops.set[key];
      into.del.delete(key);
    }
    if (ops.legacy) into.legacy = ops.legacy;
    return into;
  }

  storage.commit = (path, text) => {
    const s = storeFor(path);
    s.pending = merge(s.pending || {clear: false, set: {}, del: new Set()}, JSON.parse(text));
    write(path);
  };

  function settled(path, why, final) {
    if (Module._skypaw_progress_settled)
      Module.ccall("skypaw_progress_settled", null, ["string", "string", "number"],
                   [path, why, final ? 1 : 0]);
  }

  function write(path) {
    const s = storeFor(path);
    if (s.inflight || !s.pending || storage.conflict || !storage.database) return;
    if (s.retry) {
      clearTimeout(s.retry);
      s.retry = null;
    }
    const batch = s.inflight = s.pending;
    s.pending = null;
    let tx;
    try {
      // On disk when "complete" fires: a browser killed a moment later keeps it.
      tx = storage.database.transaction([VALUES, META], "readwrite", {durability: "strict"});
    } catch (e) {
      return failed(path, batch, describe(e));
    }
    const values = tx.objectStore(VALUES), meta = tx.objectStore(META);
    const genKey = "gen " + path;
    let refused = "";
    const lock = meta.get(LOCK);
    const gen = meta.get(genKey);
    gen.onsuccess = () => {
      // Never over what another tab wrote: the store's generation must be the one read or last
      // written here, and the lock record (where there is one) must be this tab's.
      const holder = lock.result, stored = gen.result;
      if (holder && holder.tab !== storage.tab)
        refused = "another tab holds the game's storage";
      else if (stored && stored.gen !== s.gen)
        refused = "another tab has saved newer progress";
      if (refused) return tx.abort();
      if (batch.clear) values.delete(IDBKeyRange.bound([path], [path, []]));
      for (const key of batch.del) values.delete([path, key]);
      for (const key in batch.set) values.put(batch.set[key], [path, key]);
      meta.put({gen: s.gen + 1, tab: storage.tab}, genKey);
    };
    tx.oncomplete = () => {
      s.gen += 1;
      s.inflight = null;
      s.retries = 0;
      storage.durable += 1;
      if (batch.legacy) {
        try {
          localStorage.removeItem(batch.legacy);
        } catch (e) {
        }
      }
      settled(path, "", false);
      write(path);
    };
    tx.onabort = () => {
      if (refused) {
        s.inflight = null;
        lost(refused);
        settled(path, refused, true);
      } else {
        failed(path, batch, describe(tx.error));
      }
    };
  }

  // The stored records stay as the last transaction left them; what failed goes again, under
  // what came since, at the next save or after a while.
  function failed(path, batch, why) {
    const s = storeFor(path);
    s.inflight = null;
    s.pending = s.pending ? merge(batch, s.pending) : batch;
    storage.failures += 1;
    storage.lastError = why;
    settled(path, why, false);
    const delay = RETRY_MS[Math.min(s.retries, RETRY_MS.length - 1)];
    s.retries += 1;
    s.retry = setTimeout(() => {
      s.retry = null;
      write(path);
    }, delay);
  }

  // Another tab has the storage now: this one writes nothing more and stops.
  function lost(why) {
    if (storage.conflict) return;
    storage.conflict = why;
    note(LOST_NOTE);
    if (Module.pauseMainLoop) Module.pauseMainLoop();
  }

  // The lock record where Web Locks are missing. The holder renews it every BEAT_MS and answers
  // "who" on a broadcast channel at once, even while hidden and its timers are slowed; a tab
  // that finds the record held waits while the holder answers or its beat is fresh, and takes the
  // lock over from a holder that does neither (a killed browser, a crashed or frozen page).
  function fallbackLock(granted) {
    const channel = typeof BroadcastChannel === "function"
        ? new BroadcastChannel("skypaw-bounce-lock") : null;
    let held = false, answered = false, trying = false;
    if (channel)
      channel.onmessage = (event) => {
        if (event.data === "who" && held) channel.postMessage("held");
        else if (event.data === "held") answered = true;
        else if (event.data === "released" && !held) attempt();
      };
    // Takes the record when it is free, ours, or still the one of the holder given as gone.
    function claim(gone, done) {
      let tx;
      try {
        tx = storage.database.transaction([META], "readwrite");
      } catch (e) {
        return done(false, null);
      }
      const store = tx.objectStore(META);
      const read = store.get(LOCK);
      let won = false;
      read.onsuccess = () => {
        const record = read.result;
        if (!record || record.tab === storage.tab || (gone && record.tab === gone.tab &&
                                                      record.beat === gone.beat)) {
          won = true;
          store.put({tab: storage.tab, beat: Date.now()}, LOCK);
        }
      };
      tx.oncomplete = () => done(won, won ? null : read.result);
      tx.onabort = () => done(false, null);
    }
    function beat() {
      claim(null, (won, record) => {
        if (!won && record) return lost("another tab holds the game's storage");
        setTimeout(beat, BEAT_MS);
      });
    }
    function attempt() {
      if (held || trying) return;
      trying = true;
      claim(null, (won, record) => {
        if (won) return take();
        answered = false;
        if (channel) channel.postMessage("who");
        setTimeout(() => {
          const fresh = record && Date.now() - record.beat < STALE_MS;
          if (answered || fresh || !record) {
            trying = false;
            return setTimeout(attempt, 1000);
          }
          claim(record, (taken) => {
            trying = false;
            if (taken) take();
            else setTimeout(attempt, 1000);
          });
        }, ANSWER_MS);
      });
    }
    function take() {
      held = true;
      trying = false;
      storage.lock = "fallback";
      setTimeout(beat, BEAT_MS);
      window.addEventListener("pagehide", (event) => {
        if (event.persisted || storage.conflict) return;
        try {
          const tx = storage.database.transaction([META], "readwrite");
          const store = tx.objectStore(META);
          const read = store.get(LOCK);
          read.onsuccess = () => { if (read.result && read.result.tab === storage.tab) store.delete(LOCK); };
          tx.oncomplete = () => { if (channel) channel.postMessage("released"); };
        } catch (e) {
        }
      });
      granted();
    }
    attempt();
  }

  function holdLock(granted) {
    let got = false;
    const waiting = setTimeout(() => { if (!got) note(WAITING_NOTE); }, 1500);
    const done = (kind) => {
      got = true;
      clearTimeout(waiting);
      note("");
      storage.lock = kind;
      granted();
    };
    if (navigator.locks) {
      navigator.locks.request("skypaw-bounce-data", () => {
        done("web-locks");
        return new Promise(() => {});  // held while the page lives
      });
    } else if (storage.database) {
      fallbackLock(() => done("fallback"));
    } else {
      done("none");  // no shared storage either: nothing to keep apart
    }
  }

  function mountDataFolder(done) {
    FS.mkdir("/data");
    if (!storage.database) {
      // Played on from memory: the notice on the menu says nothing is kept.
      console.warn("Skypaw Bounce: the data folder is kept in memory only: " + storage.why);
      return done();
    }
    FS.mount(IDBFS, {}, "/data");
    FS.syncfs(true, (error) => {
      if (error) console.warn("Skypaw Bounce: the stored data folder was not read: " + error);
      done();
    });
  }

  Module.preRun = [].concat(Module.preRun || [], [function () {
    addRunDependency("skypaw-storage");
    const ready = () => mountDataFolder(() => removeRunDependency("skypaw-storage"));
    openDatabase((why) => {
      storage.why = why;
      if (why) storage.database = null;
      holdLock(() => {
        if (!storage.database) return ready();
        readAll((error) => {
          if (error) {
            storage.why = "the stored progress cannot be read: " + error;
            storage.database = null;
          }
          ready();
        });
      });
    });
    if (navigator.storage && navigator.storage.persist)
      navigator.storage.persist().then((granted) => { storage.persisted = granted; },
                                       () => { storage.persisted = false; });
  }]);
})();
