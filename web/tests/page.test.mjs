// The show in a real browser: Debian's chromium, headless, driven by playwright-core,
// against the page served on 127.0.0.1. The native program, run here with the same
// clock, says what the page must show. As a phone (touch) and at a desktop's size the
// tests use the page's controls as a person would, and axe-core checks what a screen
// reader and a keyboard get.
//
//   MATHGALLERY_PAGE_URL   the served page, e.g. http://127.0.0.1:8000/
//   MATHGALLERY_PROGRAM    the native program
//   MATHGALLERY_CHROMIUM   the browser (default: chromium on the PATH)
//   MATHGALLERY_PAGE_SHOTS a folder for screenshots of the page to look at (optional)
//
// run_page_tests.sh sets these up: node --test page.test.mjs
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { chromium } from "playwright-core";

const require = createRequire(import.meta.url);

const pageUrl = process.env.MATHGALLERY_PAGE_URL;
const program = process.env.MATHGALLERY_PROGRAM;
const clock = "12:34:56.78";
// Long enough that no pause ends by itself while a test looks.
const endlessCount = "1000000000";
const viewport = { width: 1000, height: 800 };
const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
  deviceScaleFactor: 2 };
const desktop = { viewport: { width: 1280, height: 720 } };
const shotsFolder = process.env.MATHGALLERY_PAGE_SHOTS;

let browser;
let work;
let nativeTrace;
let nativeSnapshots;

// The native program's trace of one show at the tests' clock.
function nativeTraceOf(...options) {
  return execFileSync(program, ["--headless", "--count-ns", "0", "--clock", clock, "--trace", "-",
    ...options], { maxBuffer: 64 << 20 }).toString();
}

function findOnPath(name) {
  for (const folder of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

before(async () => {
  assert.ok(pageUrl && program, "MATHGALLERY_PAGE_URL and MATHGALLERY_PROGRAM are needed");
  work = fs.mkdtempSync(path.join(os.tmpdir(), "mathgallery-page-"));
  const shots = path.join(work, "shots");
  execFileSync(program, ["--headless", "--count-ns", "0", "--clock", clock,
    "--trace", path.join(work, "trace.txt"), "--snapshots", shots]);
  nativeTrace = fs.readFileSync(path.join(work, "trace.txt"), "utf8");
  nativeSnapshots = fs.readdirSync(shots).filter((f) => f.endsWith(".png")).sort()
    .map((f) => fs.readFileSync(path.join(shots, f)));
  browser = await chromium.launch({
    executablePath: process.env.MATHGALLERY_CHROMIUM || findOnPath("chromium"),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(query, setUp, contextOptions = { viewport }) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  // Each page has a context of its own, closed with it (at the end the browser may
  // have closed it already).
  page.on("close", () => context.close().catch(() => {}));
  if (setUp) await setUp(page, context);
  await page.goto(new URL(query, pageUrl).href);
  return { page, problems };
}

// What the page shows of the show, for a wait that gives up.
async function stateOf(page) {
  return page.evaluate(() => ({
    title: document.title,
    status: document.getElementById("status").textContent,
    demo: document.body.dataset.demo,
    outcome: document.body.dataset.outcome,
    traceLength: document.getElementById("trace").textContent.length,
  }));
}

// Waits for `predicate` in the page; when it gives up, says what the page showed.
async function waitInPage(page, what, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout });
  } catch (error) {
    assert.fail(`gave up waiting for ${what}: ${JSON.stringify(await stateOf(page))}`);
  }
}

const showing = (page, number) => waitInPage(page, `demonstration ${number}`,
  (n) => document.body.dataset.demo === String(n), number);

async function outcomeOf(page, timeout = 120000) {
  await waitInPage(page, "the end of the show", () => document.body.dataset.outcome, null, timeout);
  return { title: await page.title(), trace: await page.locator("#trace").textContent() };
}

async function shoot(page, name) {
  if (!shotsFolder) return;
  fs.mkdirSync(shotsFolder, { recursive: true });
  await page.screenshot({ path: path.join(shotsFolder, `${name}.png`) });
}

// axe-core's serious and critical findings on the page as it is now.
async function accessibilityProblems(page) {
  await page.addScriptTag({ path: require.resolve("axe-core/axe.min.js") });
  const result = await page.evaluate(() => axe.run(document));
  return result.violations.filter((v) => ["serious", "critical"].includes(v.impact))
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// The native trace up to and including its `n`th pause line.
function throughPause(trace, n) {
  let at = -1;
  for (let seen = 0; seen < n; seen++) {
    at = trace.indexOf("\npause ", at + 1);
    assert.notEqual(at, -1);
  }
  return trace.slice(0, trace.indexOf("\n", at + 1) + 1);
}

function firstDifference(expected, actual) {
  const e = expected.split("\n");
  const a = actual.split("\n");
  for (let i = 0; i < Math.max(e.length, a.length); i++) {
    if (e[i] !== a[i]) return `line ${i + 1}: expected [${e[i]}], got [${a[i]}]`;
  }
  return "the same lines";
}

function assertSameTrace(actual, expected) {
  // Only where they part: the traces are megabytes long.
  if (actual !== expected) assert.fail(firstDifference(expected, actual));
}

// Compares a screenshot with the native snapshot it should show scaled up, in the
// browser, which decodes both PNGs: each screen pixel is looked at in the middle of
// the block it became. Gives the sizes and the pixels that differ.
async function compareScaled(page, nativePng, shotPng) {
  return page.evaluate(async ([nativeUrl, shotUrl]) => {
    async function decode(url) {
      const bitmap = await createImageBitmap(await (await fetch(url)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    }
    const native = await decode(nativeUrl);
    const seen = await decode(shotUrl);
    const differing = [];
    for (let y = 0; y < native.height; y++) {
      for (let x = 0; x < native.width; x++) {
        const sx = Math.floor(((x + 0.5) * seen.width) / native.width);
        const sy = Math.floor(((y + 0.5) * seen.height) / native.height);
        const i = (y * native.width + x) * 4;
        const j = (sy * seen.width + sx) * 4;
        for (let c = 0; c < 3; c++) {
          if (native.data[i + c] !== seen.data[j + c]) {
            differing.push(`(${x}, ${y})`);
            break;
          }
        }
      }
    }
    return { native: `${native.width}x${native.height}`, seen: `${seen.width}x${seen.height}`,
      differing: differing.length, first: differing.slice(0, 5).join(" ") };
  }, [nativePng, shotPng].map((png) => `data:image/png;base64,${png.toString("base64")}`));
}

test("the page's trace at a fixed clock is the native program's, byte for byte", async () => {
  const { page, problems } = await openPage(`?clock=${clock}&count-ns=0&trace`);
  const { title, trace } = await outcomeOf(page);
  assert.match(title, /ended$/);
  assertSameTrace(trace, nativeTrace);
  assert.equal(await page.locator("#download-trace").isVisible(), true);
  assert.deepEqual(problems, []);
  await page.close();
});

test("every finished screen, as the canvas shows it, is the native snapshot scaled", async () => {
  const shots = [];
  const { page } = await openPage(`?clock=${clock}&count-ns=0`, async (p) => {
    await p.exposeFunction("mathgalleryTestShot", async (number) => {
      shots[number - 1] = await p.locator("#screen").screenshot();
    });
    await p.addInitScript(() => {
      window.mathgalleryHooks = { snapshot: (number) => window.mathgalleryTestShot(number) };
    });
  });
  const { title } = await outcomeOf(page);
  assert.match(title, /ended$/);
  assert.equal(shots.length, nativeSnapshots.length);

  // The largest 4:3 box the page leaves room for.
  const box = await page.locator("#screen").boundingBox();
  const stage = await page.locator("#stage").boundingBox();
  assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${box.width} x ${box.height}`);
  assert.ok(box.width === stage.width || Math.abs(box.height - stage.height) < 1);

  for (const [n, native] of nativeSnapshots.entries()) {
    const result = await compareScaled(page, native, shots[n]);
    if (result.differing && shotsFolder) {
      fs.mkdirSync(shotsFolder, { recursive: true });
      fs.writeFileSync(path.join(shotsFolder, `snapshot-${n + 1}-seen.png`), shots[n]);
    }
    assert.equal(result.differing, 0, `snapshot ${n + 1} (${result.native} shown as ` +
      `${result.seen}): ${result.differing} pixels differ, first ${result.first}`);
  }
  await page.close();
});

test("Space ends a long pause, and Q stops the show where it is", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&trace`);
  // Each press ends one pause; Q comes in the fourth.
  for (const key of ["Space", "Space", "Space", "q"]) await page.keyboard.press(key);
  const { title, trace } = await outcomeOf(page, 30000);
  assert.match(title, /stopped$/);
  assertSameTrace(trace, throughPause(nativeTrace, 4));
  assert.match(await page.locator("#status").textContent(), /stopped/);
  await page.close();
});

test("N skips each demonstration and leaves every number the same; Escape stops", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&trace`);
  for (let demo = 1; demo <= 7; demo++) await page.keyboard.press("n");
  await page.keyboard.press("Escape");
  const { title, trace } = await outcomeOf(page, 60000);
  assert.match(title, /stopped$/);
  // Stopped in the final pause: everything but its end.
  assertSameTrace(trace, nativeTrace.replace(/end\n$/, ""));
  await page.close();
});

test("a show at 0 ns that loops still takes its keys: Escape stops it", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=0&loop`);
  await waitInPage(page, "a demonstration", () => document.body.dataset.demo !== undefined);
  await page.keyboard.press("Escape");
  const { title } = await outcomeOf(page, 30000);
  assert.match(title, /stopped$/);
  await page.close();
});

test("P freezes the show until P again, which changes nothing it computes", async () => {
  // At a count of a second every pause outlasts the test: each key lands in a pause.
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&trace`);
  await showing(page, 1);
  await page.keyboard.press("p");
  await waitInPage(page, "the freeze", () => "frozen" in document.body.dataset &&
    /frozen/i.test(document.getElementById("status").textContent));
  assert.equal(await page.locator("#play").getAttribute("aria-pressed"), "true");
  await page.keyboard.press("p");
  await waitInPage(page, "the show going on", () => !("frozen" in document.body.dataset));
  for (let demo = 1; demo <= 7; demo++) await page.keyboard.press("n");
  await page.keyboard.press("Escape");
  const { title, trace } = await outcomeOf(page, 60000);
  assert.match(title, /stopped$/);
  assertSameTrace(trace, nativeTrace.replace(/end\n$/, ""));
  await page.close();
});

test("a bad value in the address is named on the page, and the show does not start", async () => {
  const cases = [
    ["count-ns=abc", "count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one second), got 'abc'"],
    ["count-ns=-5", "count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one second), got '-5'"],
    ["clock=24:00:00.00", "clock: expected HH:MM:SS.CC, a time of day such as 12:34:56.78, got '24:00:00.00'"],
    ["clock=12:34", "clock: expected HH:MM:SS.CC, a time of day such as 12:34:56.78, got '12:34'"],
    ["from=8", "from: expected a demonstration, 1 to 7 or rossler, sphere, circle, hilbert, fit, lorenz, matrix, got '8'"],
    ["to=Fit", "to: expected a demonstration, 1 to 7 or rossler, sphere, circle, hilbert, fit, lorenz, matrix, got 'Fit'"],
    ["from=fit&to=circle", "to: expected a demonstration no earlier than from 5, got 'circle'"],
    ["from=2&from=3", "from: expected one value, got 2 (the address names it 2 times)"],
    ["clock=12:34:56.78&count-ns=0&clock=12:34:56.78", "clock: expected one value, got 2 (the address names it 2 times)"],
  ];
  for (const [query, message] of cases) {
    const { page } = await openPage(`?${query}`);
    await waitInPage(page, `the refusal of ${query}`, () => document.body.dataset.outcome === "refused");
    assert.ok((await page.locator("#notice").textContent()).endsWith(message), query);
    assert.match(await page.title(), /bad address$/);
    assert.equal(await page.locator("#loading").isVisible(), false, query);
    await page.close();
  }
});

// ---- The page as a gallery.

const rossler = /^1\/7 The Rössler attractor — mathgallery$/;

async function captionOf(page) {
  return {
    title: await page.title(),
    heading: await page.locator("#caption h1").textContent(),
    explanation: await page.locator("#demo-text").textContent(),
    label: await page.locator("#screen").getAttribute("aria-label"),
  };
}

test("on a phone every control is a finger's size and does what it says", async () => {
  const { page, problems } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&trace`,
    null, phone);
  await showing(page, 1);
  const first = await captionOf(page);
  assert.match(first.title, rossler);
  assert.equal(first.heading, "The Rössler attractor · 1 of 7");
  assert.match(first.explanation, /20001 small Euler steps/);
  assert.match(first.label, /demonstration 1 of 7: The Rössler attractor/);
  // No keyboard to hint at; the explanation starts closed on a small screen.
  assert.match(await page.locator("#hint").textContent(), /^Tap the picture/);
  assert.equal(await page.locator("#about").getAttribute("open"), null);
  await shoot(page, "phone-playing");

  const targets = await page.locator("#controls button, #controls select, #about summary, #hide")
    .evaluateAll((elements) => elements.map((e) => {
      const box = e.getBoundingClientRect();
      return { id: e.id || e.tagName, width: box.width, height: box.height };
    }));
  for (const target of targets)
    assert.ok(target.width >= 44 && target.height >= 44, JSON.stringify(target));

  await page.tap("#next");
  await showing(page, 2);
  assert.match(await page.title(), /^2\/7 A sphere of dots — mathgallery$/);
  assert.match(await page.locator("#screen").getAttribute("aria-label"), /A sphere of dots/);

  await page.tap("#play");
  await waitInPage(page, "the freeze", () => "frozen" in document.body.dataset);
  assert.match(await page.locator("#status").textContent(), /frozen/);
  await page.tap("#play");
  await waitInPage(page, "the show going on", () => !("frozen" in document.body.dataset));

  const speed = await page.locator("#speed").textContent();
  await page.tap("#faster");
  await waitInPage(page, "a faster speed", (before) =>
    document.getElementById("speed").textContent !== before, speed);
  assert.equal(await page.locator("#speed").textContent(), "speed 1/500000×");
  await page.tap("#slower");
  await waitInPage(page, "the speed as before", (before) =>
    document.getElementById("speed").textContent === before, speed);

  await page.tap("#previous");
  await showing(page, 1);
  await page.tap("#restart");
  await page.tap("#next");
  await showing(page, 2);
  await page.locator("#chooser").selectOption("5");
  await showing(page, 5);
  assert.match(await page.title(), /^5\/7 Five-point polynomial fit — mathgallery$/);

  // A tap on the picture hides the controls, another shows them again.
  await page.tap("#screen");
  assert.equal(await page.locator("#controls").isVisible(), false);
  await shoot(page, "phone-controls-hidden");
  await page.tap("#screen");
  assert.equal(await page.locator("#controls").isVisible(), true);
  await page.tap("#about summary");
  assert.notEqual(await page.locator("#about").getAttribute("open"), null);
  await shoot(page, "phone-explanation-open");
  assert.deepEqual(await accessibilityProblems(page), []);
  assert.deepEqual(problems, []);
  await page.close();
});

test("previous replays the same lines, and the chooser starts the chosen one", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&trace`, null, desktop);
  await showing(page, 1);
  // The hint names the keys where there is a keyboard; a large screen shows the explanation.
  assert.match(await page.locator("#hint").textContent(), /Space ends the pause/);
  assert.notEqual(await page.locator("#about").getAttribute("open"), null);
  await page.click("#next");
  await showing(page, 2);
  await page.click("#previous");
  await showing(page, 1);
  await page.click("#next");
  await showing(page, 2);
  await page.locator("#chooser").selectOption("4");
  await showing(page, 4);
  await page.keyboard.press("q");
  const { trace } = await outcomeOf(page, 60000);
  // What was seen: 1 (whose 20001 points N lets run without waiting) and 2 up to
  // its first pause; then the same again from the start; then on to 4, up to its
  // first pause.
  const upToTwo = throughPause(nativeTrace, 20002);
  assert.ok(trace.startsWith(upToTwo + upToTwo), "1 and 2 are replayed with the same lines: " +
    firstDifference(upToTwo + upToTwo, trace.slice(0, 2 * upToTwo.length)));
  const rest = trace.slice(upToTwo.length);
  assert.ok(nativeTrace.startsWith(rest), firstDifference(nativeTrace.slice(0, rest.length), rest));
  const opening = throughPause(nativeTraceOf("--from", "4"), 1);
  assert.ok(rest.endsWith(opening), `the trace ends ${JSON.stringify(trace.slice(-300))}`);
  await page.close();
});

test("a copied link shows the same demonstration with the same numbers", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}`, async (p, context) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  }, desktop);
  await showing(page, 1);
  await page.keyboard.press("n");
  await page.keyboard.press("n");
  await showing(page, 3);
  await page.click("#copy-link");
  await waitInPage(page, "the copied link", () => document.body.dataset.copiedLink);
  assert.equal(await page.locator("#copy-link").textContent(), "Link copied");
  const link = new URL(await page.evaluate(() => navigator.clipboard.readText()));
  assert.equal(link.search, `?clock=${clock}&count-ns=${endlessCount}&from=circle`);
  await page.close();

  // The same link at no pace, with the trace: the native show from the circle on.
  link.searchParams.set("count-ns", "0");
  const { page: again } = await openPage(`${link.search}&trace`.replace(/%3A/g, ":"));
  const { title, trace } = await outcomeOf(again);
  assert.match(title, /ended$/);
  assertSameTrace(trace, nativeTraceOf("--from", "3"));
  await again.close();
});

test("from and to take the names: the fit alone is the native fit alone", async () => {
  const { page } = await openPage(`?from=fit&to=fit&clock=${clock}&count-ns=0&trace`);
  const { title, trace } = await outcomeOf(page);
  assert.match(title, /ended$/);
  assertSameTrace(trace, nativeTraceOf("--from", "5", "--to", "5"));
  await page.close();
});

test("without a clock the page takes one for the whole show and puts it in the address", async () => {
  const { page } = await openPage("?count-ns=0&trace&from=matrix", null, desktop);
  const { title, trace } = await outcomeOf(page);
  assert.match(title, /ended$/);
  const address = new URL(page.url());
  const taken = address.searchParams.get("clock");
  assert.match(taken, /^\d\d:\d\d:\d\d\.\d\d$/);
  assert.match(address.search, /clock=\d\d:\d\d:\d\d\.\d\d/);
  assertSameTrace(trace, execFileSync(program, ["--headless", "--count-ns", "0", "--clock", taken,
    "--from", "7", "--trace", "-"], { maxBuffer: 64 << 20 }).toString());

  // The end screen: play again with this clock, a new clock, the chooser, the trace.
  assert.equal(await page.locator("#end").isVisible(), true);
  assert.equal(await page.locator("#again").getAttribute("href"), page.url());
  assert.doesNotMatch(await page.locator("#new-clock").getAttribute("href"), /clock=/);
  assert.equal(await page.locator("#end-list a").count(), 7);
  const chosen = new URL(await page.locator("#end-list a").nth(4).getAttribute("href"), page.url());
  assert.equal(chosen.searchParams.get("from"), "fit");
  assert.equal(chosen.searchParams.get("clock"), taken);
  assert.equal(await page.locator("#download-trace").isVisible(), true);
  await shoot(page, "desktop-end");
  assert.deepEqual(await accessibilityProblems(page), []);
  await page.close();
});

test("the page plays accessibly at a desktop's size, and full screen shows its messages", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}`, null, desktop);
  await showing(page, 1);
  await shoot(page, "desktop-playing");
  assert.deepEqual(await accessibilityProblems(page), []);
  // Every control is reached by the keyboard.
  const reached = new Set();
  for (let i = 0; i < 16; i++) {
    await page.keyboard.press("Tab");
    reached.add(await page.evaluate(() => document.activeElement.id ||
      document.activeElement.tagName));
  }
  for (const id of ["previous", "play", "next", "restart", "slower", "faster", "chooser",
    "fullscreen", "copy-link"])
    assert.ok(reached.has(id), `${id} is not reached by Tab: ${[...reached]}`);
  await page.focus("#play");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Tab");
  assert.notEqual(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle),
    "none", "the focused control shows it");

  // Hidden by a click, the hint comes back on the next visit; hidden by H, it stays hidden.
  await page.click("#hide");
  assert.equal(await page.locator("#hint").isVisible(), false);
  await page.reload();
  await showing(page, 1);
  assert.equal(await page.locator("#hint").isVisible(), true);
  await page.keyboard.press("h");
  await page.reload();
  await showing(page, 1);
  assert.equal(await page.locator("#hint").isVisible(), false);
  await page.keyboard.press("h");

  await page.click("#fullscreen");
  await waitInPage(page, "full screen", () => document.fullscreenElement?.id === "stage");
  await page.keyboard.press("p");
  await waitInPage(page, "the message over the picture", () =>
    document.getElementById("overlay").classList.contains("shown") &&
    /frozen/.test(document.getElementById("overlay").textContent) &&
    getComputedStyle(document.getElementById("overlay")).opacity === "1");
  await shoot(page, "desktop-fullscreen-overlay");
  await page.close();
});

test("the end screen's pictures are fetched after the show's first picture and are all there at its end", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=0`);
  await outcomeOf(page);
  await waitInPage(page, "the end screen's seven pictures", () => {
    const pictures = [...document.querySelectorAll("#end-list img")];
    return pictures.length === 7 && pictures.every((p) => p.complete && p.naturalWidth > 0);
  });
  const { firstPicture, fetched } = await page.evaluate(() => ({
    firstPicture: mathgalleryPage.firstPictureMs(),
    fetched: performance.getEntriesByType("resource").filter((r) => /demo-\d\.png$/.test(r.name))
      .map((r) => r.startTime),
  }));
  assert.equal(fetched.length, 7);
  for (const at of fetched) assert.ok(at >= firstPicture, `a picture fetched at ${at} ms, ` +
    `before the show's first picture at ${firstPicture} ms`);
  await page.close();
});

test("the phone's end screen offers the chooser and passes the accessibility check", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=0&from=lorenz`, null, phone);
  const { title } = await outcomeOf(page);
  assert.match(title, /ended$/);
  assert.equal(await page.locator("#end").isVisible(), true);
  await shoot(page, "phone-end");
  assert.deepEqual(await accessibilityProblems(page), []);
  await page.tap("#end-list a >> nth=2");
  await waitInPage(page, "the chosen one's address", () => /from=circle/.test(location.search));
  await page.close();
});

test("until the module runs the page says it is loading", async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}`, async (p) => {
    await p.route("**/mathgallery.wasm", async (route) => {
      await held;
      await route.continue();
    });
  });
  await waitInPage(page, "the loading line", () =>
    document.getElementById("loading").checkVisibility());
  assert.match(await page.locator("#loading").textContent(), /Loading the show/);
  release();
  await showing(page, 1);
  assert.equal(await page.locator("#loading").isVisible(), false);
  await page.close();
});

test("from a server that does not call the module application/wasm the show still plays", async () => {
  const { page, problems } = await openPage(`?clock=${clock}&count-ns=0&trace&from=circle&to=circle`,
    async (p) => {
      await p.route("**/mathgallery.wasm", async (route) => {
        const response = await route.fetch();
        await route.fulfill({ response,
          headers: { ...response.headers(), "content-type": "application/octet-stream" } });
      });
    });
  const { trace } = await outcomeOf(page);
  assertSameTrace(trace, nativeTraceOf("--from", "3", "--to", "3"));
  assert.deepEqual(problems, []);
  await page.close();
});

test("F12 saves the screen as the displays show it, 640 x 480", async () => {
  const shots = path.join(work, "circle");
  execFileSync(program, ["--headless", "--count-ns", "0", "--clock", clock, "--from", "3", "--to",
    "3", "--snapshots", shots]);
  // The circle's first pause is its closing one: the finished screen stays.
  const { page } = await openPage(`?clock=${clock}&count-ns=${endlessCount}&from=circle&to=circle`,
    null, { ...desktop, acceptDownloads: true });
  await showing(page, 3);
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("F12")]);
  assert.equal(download.suggestedFilename(), "mathgallery-001.png");
  const saved = fs.readFileSync(await download.path());
  const result = await compareScaled(page, fs.readFileSync(path.join(shots, "01.png")), saved);
  assert.equal(result.seen, "640x480");
  assert.equal(result.differing, 0, `${result.differing} pixels differ, first ${result.first}`);
  await page.close();
});
