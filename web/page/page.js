"use strict";
// The page around the show. The program (mathgallery.js and its WebAssembly module)
// calls the functions of `mathgalleryPage`; the page takes the keys, draws the
// pictures it is handed into the canvas at display frames, and looks after full
// screen, saving pictures and the hint line itself.
//
// A script driving the page may define window.mathgalleryHooks.snapshot, an async
// function of the snapshot's number: the show then waits on it at every finished
// screen, after that screen has been painted.

const mathgalleryPage = (() => {
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const bar = document.getElementById("bar");
  const status = document.getElementById("status");
  const notice = document.getElementById("notice");
  const parameters = new URLSearchParams(location.search);

  // The screen keeps the 4:3 shape of the tube its modes were made for: the largest
  // such box in whole CSS pixels that fits, black around it.
  // Placed at whole pixels, so that every screen pixel keeps its edges.
  function fit() {
    const width = Math.min(stage.clientWidth, Math.floor((stage.clientHeight * 4) / 3));
    const height = Math.floor((width * 3) / 4);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.left = `${Math.floor((stage.clientWidth - width) / 2)}px`;
    canvas.style.top = `${Math.floor((stage.clientHeight - height) / 2)}px`;
  }
  new ResizeObserver(fit).observe(stage);

  // ---- Pictures, at most one per display frame.
  let picture = null; // the latest ImageData handed over
  let framePending = false;
  let paintWaiters = [];
  let presents = 0;

  function draw() {
    framePending = false;
    if (picture) {
      if (canvas.width !== picture.width || canvas.height !== picture.height) {
        canvas.width = picture.width;
        canvas.height = picture.height;
      }
      context.putImageData(picture, 0, 0);
      presents += 1;
    }
    // Painted once this frame is on the screen: by the next frame.
    const waiters = paintWaiters;
    paintWaiters = [];
    if (waiters.length) requestAnimationFrame(() => waiters.forEach((resolve) => resolve()));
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

  // ---- Keys.
  const keys = [];
  let over = false;
  const kMaxKeys = 64;

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  let saved = 0;
  function savePicture() {
    canvas.toBlob((blob) => {
      saved += 1;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = `mathgallery-${String(saved).padStart(3, "0")}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, "image/png");
  }

  const hintHidden = "mathgallery-hint-hidden";
  function showHint(shown) {
    bar.classList.toggle("hidden", !shown);
    try {
      if (shown) localStorage.removeItem(hintHidden);
      else localStorage.setItem(hintHidden, "1");
    } catch (e) {
      // Storage refused (private mode, a file page): the choice lasts this visit only.
    }
    fit();
  }
  try {
    if (localStorage.getItem(hintHidden)) bar.classList.add("hidden");
  } catch (e) {}
  document.getElementById("hide").addEventListener("click", () => showHint(false));

  document.addEventListener("keydown", (event) => {
    if (event.key === "F11" || (event.key === "Enter" && event.altKey)) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (event.key === "F12") {
      event.preventDefault();
      savePicture();
      return;
    }
    // The browser's own shortcuts (reload, zoom, tabs) stay the browser's.
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === "h" || event.key === "H") showHint(bar.classList.contains("hidden"));
    if ([" ", "+", "=", "-"].includes(event.key)) event.preventDefault();
    if (over || keys.length >= kMaxKeys) return;
    keys.push({ name: event.key, repeat: event.repeat });
    if (wake) wake();
  });
  stage.addEventListener("dblclick", toggleFullscreen);

  // ---- The end of the show.
  // Called again after a fault, once its prompt has had its key (`awaitingKey` unset).
  function finished(outcome, message, trace, awaitingKey) {
    if (!awaitingKey) {
      over = true;
      keys.length = 0;
    }
    document.title = `mathgallery — ${outcome}`;
    document.body.dataset.outcome = outcome;
    status.textContent = message;
    document.getElementById("hint").hidden = true;
    const again = document.getElementById("again");
    again.href = location.href;
    again.hidden = false;
    if (trace !== null) {
      document.getElementById("trace").textContent = trace;
      const download = document.getElementById("download-trace");
      if (download.href) URL.revokeObjectURL(download.href);
      download.href = URL.createObjectURL(new Blob([trace], { type: "text/plain" }));
      download.hidden = false;
    }
    bar.classList.remove("hidden");
    fit();
  }

  function refuse(message) {
    over = true;
    document.title = "mathgallery — bad address";
    document.body.dataset.outcome = "refused";
    notice.textContent = `The address asks for something the show does not accept: ${message}`;
  }

  const hooks = () => window.mathgalleryHooks || {};

  return {
    parameter: (name) => parameters.get(name),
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
    setStatus: (text) => {
      status.textContent = text;
    },
    finished,
    refuse,
    wantsSnapshots: () => typeof hooks().snapshot === "function",
    snapshotTaken: async (number) => {
      await hooks().snapshot(number);
    },
    presents: () => presents,
  };
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => {
    document.title = "mathgallery — failed";
    document.getElementById("notice").textContent = `The show could not run in this browser: ${what}`;
  },
};
