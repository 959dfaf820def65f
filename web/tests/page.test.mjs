// The show in a real browser: Debian's chromium, headless, driven by playwright-core,
// against the page served on 127.0.0.1. The native program, run here with the same
// clock, says what the page must show.
//
//   MATHGALLERY_PAGE_URL   the served page, e.g. http://127.0.0.1:8000/
//   MATHGALLERY_PROGRAM    the native program
//   MATHGALLERY_CHROMIUM   the browser (default: chromium on the PATH)
//
// run_page_tests.sh sets these up: node --test page.test.mjs
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const pageUrl = process.env.MATHGALLERY_PAGE_URL;
const program = process.env.MATHGALLERY_PROGRAM;
const clock = "12:34:56.78";
// Long enough that no pause ends by itself while a test looks.
const endlessCount = "1000000000";
const viewport = { width: 1000, height: 800 };

let browser;
let work;
let nativeTrace;
let nativeSnapshots;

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

async function openPage(query, setUp) {
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  if (setUp) await setUp(page);
  await page.goto(new URL(query, pageUrl).href);
  return { page, problems };
}

async function outcomeOf(page, timeout = 120000) {
  await page.waitForFunction(() => document.body.dataset.outcome, null, { timeout });
  return { title: await page.title(), trace: await page.locator("#trace").textContent() };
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

test("P freezes the show until P again, which changes nothing it computes", async () => {
  const { page } = await openPage(`?clock=${clock}&count-ns=0&trace`);
  await page.keyboard.press("p");
  await page.waitForFunction(() => /frozen/i.test(document.getElementById("status").textContent));
  await page.waitForTimeout(1500);
  assert.equal(await page.title(), "mathgallery");
  await page.keyboard.press("p");
  const { title, trace } = await outcomeOf(page);
  assert.match(title, /ended$/);
  assertSameTrace(trace, nativeTrace);
  await page.close();
});

test("a bad value in the address is named on the page, and the show does not start", async () => {
  const cases = [
    ["count-ns=abc", "count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one second), got 'abc'"],
    ["count-ns=-5", "count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one second), got '-5'"],
    ["clock=24:00:00.00", "clock: expected HH:MM:SS.CC, a time of day such as 12:34:56.78, got '24:00:00.00'"],
    ["clock=12:34", "clock: expected HH:MM:SS.CC, a time of day such as 12:34:56.78, got '12:34'"],
  ];
  for (const [query, message] of cases) {
    const { page } = await openPage(`?${query}`);
    await page.waitForFunction(() => document.body.dataset.outcome === "refused");
    assert.ok((await page.locator("#notice").textContent()).endsWith(message), query);
    assert.match(await page.title(), /bad address$/);
    await page.close();
  }
});
