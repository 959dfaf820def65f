"use strict";
// The page around the show. The program (mathgallery.js and its WebAssembly module)
// calls the functions of `mathgalleryPage`; the page takes the keys and the buttons,
// draws the pictures it is handed into the canvas at display frames, names the
// demonstration on the screen, and looks after full screen, saving pictures, the
// link to what is shown and the hint line itself.
//
// A script driving the page may define window.mathgalleryHooks.snapshot, an async
// function of the snapshot's number: the show then waits on it at every finished
// screen, after that screen has been painted. document.body.dataset.demo is the
// demonstration on the screen and dataset.frozen is set while the show is frozen.

const mathgalleryPage = (() => {
  const $ = (id) => document.getElementById(id);
  const stage = $("stage");
  const canvas = $("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const status = $("status");
  const notice = $("notice");
  const overlay = $("overlay");
  const hint = $("hint");
  const parameters = new URLSearchParams(location.search);
  const touchOnly = matchMedia("(hover: none) and (pointer: coarse)").matches;
  const kDefaultCountLength = 1000;

  // ---- What the show is: the catalogue and the part of it that plays.
  let catalogue = [];
  let shown = null; // the catalogue entry on the screen
  let clock = null; // HH:MM:SS.CC, the one time of day every reading of the show gives
  let countLength = kDefaultCountLength;
  let first = 1;
  let last = 7;

  // The screen keeps the 4:3 shape of the tube its modes were made for: the largest
  // such box in whole CSS pixels that fits, black around it.
  // Placed at whole pixels of the page (the caption above may end between two), so
  // that every screen pixel keeps its edges.
  function fit() {
    const box = stage.getBoundingClientRect();
    const width = Math.min(Math.floor(box.width), Math.floor((box.height * 4) / 3));
    const height = Math.floor((width * 3) / 4);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.left = `${Math.floor(box.left + (box.width - width) / 2) - box.left}px`;
    canvas.style.top = `${Math.floor(box.top + (box.height - height) / 2) - box.top}px`;
  }
  new ResizeObserver(fit).observe(stage);

  // ---- Pictures, at most one per display frame.
  let picture = null; // the latest ImageData handed over
  let framePending = false;
  let paintWaiters = [];
  let presents = 0;
  let firstPictureAt = null; // ms from the start of the page's loading
  let begunAt = null; // when the program began its show, on the same clock

  function draw() {
    framePending = false;
    if (picture) {
      if (canvas.width !== picture.width || canvas.height !== picture.height) {
        canvas.width = picture.width;
        canvas.height = picture.height;
      }
      context.putImageData(picture, 0, 0);
      presents += 1;
      if (firstPictureAt === null) {
        firstPictureAt = performance.now();
        whenIdle(fetchEndPictures);
      }
      $("loading").hidden = true;
    }
    // Painted once this frame is on the screen: by the next frame.
    const waiters = paintWaiters;
    paintWaiters = [];
    if (waiters.length) requestAnimationFrame(() => waiters.forEach((resolve) => resolve()));
  }

  // Safari has no idle callbacks: there the pictures wait for the end screen.
  const whenIdle = (work) => window.requestIdleCallback?.(work);
  function fetchEndPictures() {
    for (const picture of document.querySelectorAll("#end-list img")) picture.loading = "eager";
  }

  function present(rgba, width, height) {
    if (!picture || picture.width !== width || picture.height !== height)
      picture = new ImageData(width, height);
    picture.data.set(rgba);
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(draw);
    }
  }

  function waitForPaint() {
    return new Promise((resolve) => {
      // A hidden page draws no frames; do not hang on one.
      const timer = setTimeout(resolve, 1000);
      paintWaiters.push(() => {
        clearTimeout(timer);
        resolve();
      });
      if (!framePending) {
        framePending = true;
        requestAnimationFrame(draw);
      }
    });
  }

  // ---- Waiting: the program sleeps here and lets the browser run.
  let wake = null;
  function sleep(milliseconds) {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        wake = null;
        resolve();
      };
      const timer = setTimeout(done, milliseconds);
      wake = done;
    });
  }
  const channel = new MessageChannel();
  let yielded = null;
  channel.port1.onmessage = () => yielded();
  function yieldToBrowser() {
    // A message comes back without the 4 ms that nested timers are held to.
    return new Promise((resolve) => {
      yielded = resolve;
      channel.port2.postMessage(0);
    });
  }

  // ---- Requests: keys, buttons and the chooser all queue here for the show.
  const keys = [];
  let over = false;
  let awaitingFaultKey = false;
  const kMaxKeys = 64;

  function request(entry) {
    if (over || keys.length >= kMaxKeys) return;
    keys.push({ name: "", repeat: false, demo: 0, ...entry });
    if (wake) wake();
  }

  // ---- Addresses: the page's own, and the one that shows the same again.
  function addressWith(changes) {
    const url = new URL(location.href);
    for (const [name, value] of Object.entries(changes)) {
      if (value === null) url.searchParams.delete(name);
      else url.searchParams.set(name, value);
    }
    // The parameters as the command line writes its flags: `trace`, not `trace=`.
    // and the clock with its colons.
    url.search = url.searchParams.toString().replace(/=(&|$)/g, "$1").replace(/%3A/gi, ":");
    return url.href;
  }

  // What is on the screen now, for whoever opens the address: its demonstration,
  // the clock and the pace; the trace is the opener's own choice.
  function linkToShown() {
    return addressWith({
      from: shown ? shown.name : null,
      clock,
      "count-ns": countLength === kDefaultCountLength ? null : String(countLength),
      trace: null,
    });
  }

  async function copyLink() {
    const link = linkToShown();
    try {
      await navigator.clipboard.writeText(link);
      const button = $("copy-link");
      button.textContent = "Link copied";
      setTimeout(() => {
        button.textContent = "Copy link";
      }, 2500);
      flash("Link copied: it shows this demonstration with these numbers");
      announce("Link copied: it shows this demonstration with these numbers");
    } catch (e) {
      // No clipboard (an insecure origin, permission refused): show the link instead,
      // also beside the controls.
      overlay.classList.add("always");
      flash(`Link: ${link}`, 8000);
      announce(`The link could not be copied; it is ${link}`);
    }
    document.body.dataset.copiedLink = link;
  }

  // ---- Messages over the picture, for a moment: in full screen the only place
  // they can be seen. The status line is a live region of its own; what has no line
  // on the page is said in the announcer, which a screen reader reads out.
  let overlayTimer = null;
  function flash(text, milliseconds = 2500) {
    overlay.textContent = text;
    overlay.classList.toggle("shown", text !== "");
    clearTimeout(overlayTimer);
    if (text) overlayTimer = setTimeout(() => overlay.classList.remove("shown", "always"), milliseconds);
  }
  const announce = (text) => {
    $("announcer").textContent = text;
  };

  function setStatus(text) {
    status.textContent = text;
    if (text) flash(text);
  }

  // ---- The demonstration on the screen.
  function titleOf(demo) {
    return `${demo.number}/${catalogue.length} ${demo.title} — mathgallery`;
  }

  function showingDemo(number) {
    shown = catalogue[number - 1];
    if (!shown) return;
    document.body.dataset.demo = String(number);
    $("demo-title").textContent = shown.title;
    $("demo-place").textContent = ` · ${number} of ${catalogue.length}`;
    $("demo-text").textContent = shown.explanation;
    canvas.setAttribute("aria-label",
      `The screen, demonstration ${number} of ${catalogue.length}: ${shown.title}`);
    if (!over) document.title = titleOf(shown);
    $("chooser").value = String(number);
    announce(`Now showing ${number} of ${catalogue.length}: ${shown.title}`);
  }

  function fillChooser() {
    const chooser = $("chooser");
    chooser.replaceChildren(...catalogue.map((demo) => {
      const option = new Option(`${demo.number}. ${demo.title}`, String(demo.number));
      option.disabled = demo.number < first || demo.number > last;
      return option;
    }));
    chooser.disabled = false;
    $("end-list").replaceChildren(...catalogue.map((demo) => {
      const item = document.createElement("li");
      const link = document.createElement("a");
      // The picture is the demonstration's last screen, drawn by the program. It is
      // fetched when the end screen shows it or the browser is idle, whichever comes
      // first, not while the show starts.
      const picture = new Image(120, 90);
      picture.loading = "lazy";
      picture.src = `demo-${demo.number}.png`;
      picture.alt = "";
      link.append(picture, `${demo.number}. ${demo.title}`);
      link.href = addressWith({ from: demo.name, to: null });
      item.append(link);
      return item;
    }));
  }

  function begin(entries, firstShown, lastShown, clockText, length) {
    begunAt = performance.now();
    catalogue = entries;
    first = firstShown;
    last = lastShown;
    clock = clockText;
    countLength = length;
    // The address names the clock from now on: a reload, "play again", the chooser's
    // links and a copied link give the same numbers.
    if (parameters.get("clock") !== clockText) history.replaceState(null, "", addressWith({ clock }));
    fillChooser();
    $("again").href = location.href;
    $("new-clock").href = addressWith({ clock: null });
  }

  function setPace(length, speed) {
    countLength = length;
    $("speed").textContent = speed;
  }

  const kPauseIcon = "M7 5h4v14H7zM13 5h4v14h-4z";
  const kPlayIcon = "M7 4v16l13-8z";
  function setFrozen(frozen) {
    const play = $("play");
    play.setAttribute("aria-pressed", String(frozen));
    play.querySelector("path").setAttribute("d", frozen ? kPlayIcon : kPauseIcon);
    if (frozen) document.body.dataset.frozen = "";
    else delete document.body.dataset.frozen;
  }

  // ---- Full screen: the picture with its messages, not the canvas alone.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }
  document.addEventListener("fullscreenchange", () => {
    const full = document.fullscreenElement !== null;
    $("fullscreen").setAttribute("aria-label", full ? "Leave full screen" : "Full screen");
    fit();
  });

  // F12: the program hands over the screen as the displays show it, 640 x 480.
  let saved = 0;
  function savePicture(rgba, width, height) {
    const picture = document.createElement("canvas");
    picture.width = width;
    picture.height = height;
    picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer),
      width, height), 0, 0);
    picture.toBlob((blob) => {
      saved += 1;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = `mathgallery-${String(saved).padStart(3, "0")}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, "image/png");
  }

  // ---- The hint line: keys only where there is a keyboard. Hidden from a keyboard
  // (H, or × pressed by a key), it stays hidden on later visits; hidden by a tap or a
  // click it comes back next time.
  const hintHidden = "mathgallery-hint-hidden";
  hint.textContent = touchOnly
    ? "Tap the picture to show or hide the controls."
    : "Space ends the pause · ← B previous · N → next · R restart · Home from the start · " +
      "− + speed · P freeze · F11 or double click full screen · F12 save the picture · " +
      "Q stop · H hide this line";
  function showHint(shownNow, remember) {
    document.body.classList.toggle("hint-hidden", !shownNow);
    try {
      if (shownNow) localStorage.removeItem(hintHidden);
      else if (remember) localStorage.setItem(hintHidden, "1");
    } catch (e) {
      // Storage refused (private mode, a file page): the choice lasts this visit only.
    }
    fit();
  }
  try {
    if (localStorage.getItem(hintHidden)) document.body.classList.add("hint-hidden");
  } catch (e) {}
  // A click from a key (Enter, Space) has no pointer behind it: detail is 0.
  $("hide").addEventListener("click", (event) => showHint(false, event.detail === 0));

  // ---- The controls: each asks what its key asks.
  const buttons = {
    previous: { name: "b" },
    play: { name: "p" },
    next: { name: "n" },
    restart: { name: "r" },
    slower: { name: "-" },
    faster: { name: "+" },
  };
  for (const [id, key] of Object.entries(buttons)) $(id).addEventListener("click", () => request(key));
  $("chooser").addEventListener("change", (event) => request({ demo: Number(event.target.value) }));
  $("fullscreen").addEventListener("click", toggleFullscreen);
  // Some phones give full screen to videos only.
  $("fullscreen").hidden = !document.fullscreenEnabled;
  $("copy-link").addEventListener("click", copyLink);
  $("about").open = matchMedia("(min-width: 900px) and (min-height: 600px)").matches;

  // A tap or a click on the picture shows or hides the controls (at a fault's
  // prompt it is the key the prompt waits for).
  stage.addEventListener("click", (event) => {
    if (event.target !== canvas && event.target !== stage) return;
    if (awaitingFaultKey) {
      request({ name: "Enter" });
      return;
    }
    document.body.classList.toggle("controls-hidden");
    fit();
  });
  stage.addEventListener("dblclick", (event) => {
    if (event.target === canvas || event.target === stage) toggleFullscreen();
  });

  // Keys that a focused control takes itself (a button's Space and Enter, a list's
  // arrows) are its own, not the show's.
  function isControlKey(event) {
    const target = event.target;
    if (!(target instanceof HTMLElement) || target === document.body) return false;
    if (target.matches("select")) return true;
    return target.matches("button, a, summary") && [" ", "Enter"].includes(event.key);
  }

  document.addEventListener("keydown", (event) => {
    if (event.key === "F11" || (event.key === "Enter" && event.altKey)) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (event.key === "F12") event.preventDefault();
    // The browser's own shortcuts (reload, zoom, tabs) stay the browser's.
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (isControlKey(event)) return;
    if (event.key === "h" || event.key === "H") {
      showHint(document.body.classList.contains("hint-hidden"), true);
    }
    if ([" ", "+", "=", "-", "ArrowLeft", "ArrowRight", "Home"].includes(event.key))
      event.preventDefault();
    if (over || keys.length >= kMaxKeys) return;
    keys.push({ name: event.key, repeat: event.repeat, demo: 0 });
    if (wake) wake();
  });

  // ---- The end of the show.
  // Called again after a fault, once its prompt has had its key (`awaitingKey` unset).
  function finished(outcome, message, trace, awaitingKey) {
    awaitingFaultKey = awaitingKey;
    document.title = `mathgallery — ${outcome}`;
    document.body.dataset.outcome = outcome;
    setStatus(message);
    if (trace !== null) {
      $("trace").textContent = trace;
      const download = $("download-trace");
      if (download.href) URL.revokeObjectURL(download.href);
      download.href = URL.createObjectURL(new Blob([trace], { type: "text/plain" }));
      download.hidden = false;
    }
    if (awaitingKey) return;
    over = true;
    keys.length = 0;
    $("end-message").textContent = message;
    $("end").hidden = false;
    $("controls").hidden = true;
    hint.hidden = true;
    $("hide").hidden = true;
    $("again").focus({ preventScroll: true });
    fit();
  }

  function refuse(message) {
    over = true;
    document.title = "mathgallery — bad address";
    document.body.dataset.outcome = "refused";
    $("loading").hidden = true;
    notice.textContent = `The address asks for something the show does not accept: ${message}`;
  }

  const hooks = () => window.mathgalleryHooks || {};

  return {
    parameter: (name) => parameters.get(name),
    parameterCount: (name) => parameters.getAll(name).length,
    begin,
    showingDemo,
    setPace,
    setFrozen,
    present,
    framePending: () => framePending,
    waitForPaint,
    sleep,
    yieldToBrowser,
    peekKey: () => (keys.length ? keys[0] : null),
    takeKey: () => keys.shift(),
    discardKeys: () => {
      keys.length = 0;
    },
    setStatus,
    finished,
    refuse,
    savePicture,
    wantsSnapshots: () => typeof hooks().snapshot === "function",
    snapshotTaken: async (number) => {
      await hooks().snapshot(number);
    },
    presents: () => presents,
    firstPictureMs: () => firstPictureAt,
    begunMs: () => begunAt,
    linkToShown,
  };
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => {
    document.title = "mathgallery — failed";
    document.getElementById("loading").hidden = true;
    document.getElementById("notice").textContent = `The show could not run in this browser: ${what}`;
  },
  // The module the page began to compile as it started loading (index.html).
  instantiateWasm: (imports, receiveInstance) => {
    mathgalleryModule
      .then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receiveInstance(instance, module)))
      .catch((reason) => Module.onAbort(String(reason)));
    return {};
  },
};
