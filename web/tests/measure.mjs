// Measures the page at the show's own pace, against the native program: how soon
// the first picture shows, how long the whole show lasts, the processor time of the browser's processes while an
// attractor draws and during the final hold, how often frames are presented, and
// the size of the page's files. A report, not a test: nothing here fails on a slow
// machine.
//
//   node measure.mjs PAGE_URL SITE_FOLDER NATIVE_PROGRAM
//   node measure.mjs --count-ns-0 PAIRS PAGE_URL SITE_FOLDER NATIVE_PROGRAM
//
// The second form times the show without waiting (count-ns=0) in the page against
// the native headless show, in PAIRS pairs of runs, in turn one first and the other
// (bench/speed.sh): the page from its address being opened to its outcome, the
// native program from its start to its end, both in wall time. Beside it, the two
// parts of the page's time: its start (from the address opened to the program
// beginning its show) and its computation (from there to the outcome), this one
// against the native show's own work (its run less a run of --version).
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const noWaiting = process.argv[2] === "--count-ns-0";
const pairs = noWaiting ? Number(process.argv[3]) : 0;
const [pageUrl, site, program] = process.argv.slice(noWaiting ? 4 : 2);
const clockTicks = 100; // USER_HZ of /proc/PID/stat

function cpuTicks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return Number(fields[11]) + Number(fields[12]); // utime + stime
}

// The browser's process and all of its descendants.
function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}
  }
  const tree = [];
  const walk = (pid) => {
    tree.push(pid);
    for (const child of children.get(pid) || []) walk(child);
  };
  walk(root);
  return tree;
}

function treeTicks(root) {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      total += cpuTicks(pid);
    } catch {}
  }
  return total;
}

async function launchBrowser() {
  const server = await chromium.launchServer({
    executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  return { server, browser: await chromium.connect(server.wsEndpoint()) };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's show without waiting, as the page's own clock has it (0 when its
// address is opened): { whole: ms to its outcome, start: ms to the program
// beginning its show }.
async function pageShowMs(page) {
  await page.goto(new URL("?clock=12:34:56.78&count-ns=0", pageUrl).href);
  await page.waitForFunction(() => window.mathgalleryEnded !== undefined, null, { timeout: 600000 });
  return page.evaluate(() => ({ whole: window.mathgalleryEnded, start: mathgalleryPage.begunMs() }));
}

function nativeMs(args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(program, args, { stdio: "ignore" });
  if (run.status !== 0) throw new Error(`${program} ended with status ${run.status}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// The native show without waiting and --version, in ms: { whole, version }.
function nativeShowMs() {
  const whole = nativeMs(["--headless", "--count-ns", "0", "--clock", "12:34:56.78"]);
  return { whole, version: nativeMs(["--version"]) };
}

function printRatio(what, pageValues, nativeValues) {
  const ratios = pageValues.map((p, i) => p / nativeValues[i]);
  console.log(`  ${what}: median ${median(pageValues).toFixed(2)} ms against ` +
    `${median(nativeValues).toFixed(2)} ms; ratio ${median(ratios).toFixed(3)} x ` +
    `(pairs ${Math.min(...ratios).toFixed(3)} to ${Math.max(...ratios).toFixed(3)})`);
}

if (noWaiting) {
  const { server, browser } = await launchBrowser();
  const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
  // The moment the outcome is set, on the page's clock (0 when its address is opened).
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.body && document.body.dataset.outcome && window.mathgalleryEnded === undefined)
        window.mathgalleryEnded = performance.now();
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-outcome"] });
  });
  await pageShowMs(page); // the first load fills the browser's caches
  const pages = [], natives = [];
  for (let pair = 0; pair < pairs; pair++) {
    if (pair % 2 === 0) {
      pages.push(await pageShowMs(page));
      natives.push(nativeShowMs());
    } else {
      natives.push(nativeShowMs());
      pages.push(await pageShowMs(page));
    }
  }
  console.log(`5. the page at count-ns=0 against the native show (wall time, ${pairs} pairs)`);
  printRatio("the whole show", pages.map((p) => p.whole), natives.map((n) => n.whole));
  printRatio("the page's start (address to the show's beginning) against the whole native show",
    pages.map((p) => p.start), natives.map((n) => n.whole));
  printRatio("the computation (the show's beginning to its outcome) against the native show's own work",
    pages.map((p) => p.whole - p.start), natives.map((n) => n.whole - n.version));
  console.log("  goal: <= 2 x");
  await browser.close();
  await server.close();
  process.exit(0);
}

console.log("Page files:");
let raw = 0;
let compressed = 0;
for (const file of fs.readdirSync(site).sort()) {
  const data = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  compressed += gz;
  console.log(`  ${file}: ${data.length} B (${gz} B gzip -9)`);
}
console.log(`  in all: ${raw} B (${compressed} B compressed)`);

const nativeStart = process.hrtime.bigint();
spawnSync(program, ["--headless", "--clock", "12:34:56.78"], { stdio: "ignore" });
const nativeSeconds = Number(process.hrtime.bigint() - nativeStart) / 1e9;
console.log(`Native show (headless, default pace): ${nativeSeconds.toFixed(2)} s`);

const { server, browser } = await launchBrowser();
const root = server.process().pid;
const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
// What the browser costs with a page that does nothing, for comparison.
await page.goto("about:blank");
await new Promise((resolve) => setTimeout(resolve, 2000));
const idleFrom = treeTicks(root);
await new Promise((resolve) => setTimeout(resolve, 5000));
const idlePercent = ((treeTicks(root) - idleFrom) / clockTicks / 5) * 100;
await page.goto(new URL("?clock=12:34:56.78", pageUrl).href);
// The show starts when its module has loaded: from the first picture drawn.
await page.waitForFunction(() => mathgalleryPage.presents() > 0);
console.log(`First picture: ${(await page.evaluate(() => mathgalleryPage.firstPictureMs())).toFixed(0)} ms ` +
  "after the page began to load");
const start = process.hrtime.bigint();
const samples = [];
let ended = false;
// Polled once a second: polling at every frame would cost the page processor time.
page.waitForFunction(() => document.body.dataset.outcome, null, { timeout: 600000, polling: 1000 })
  .then(() => { ended = true; });
while (!ended) {
  samples.push({ at: Number(process.hrtime.bigint() - start) / 1e9, ticks: treeTicks(root) });
  await new Promise((resolve) => setTimeout(resolve, 500));
}
const pageSeconds = Number(process.hrtime.bigint() - start) / 1e9;
const presents = await page.evaluate(() => mathgalleryPage.presents());
console.log(`Page show (default pace): ${pageSeconds.toFixed(2)} s, ` +
  `${((pageSeconds / nativeSeconds - 1) * 100).toFixed(2)} % against the native show`);
console.log(`Frames presented: ${presents}, ${(presents / pageSeconds).toFixed(1)} a second on average`);

function cpuBetween(from, to) {
  const inside = samples.filter((s) => s.at >= from && s.at <= to);
  const first = inside[0];
  const last = inside[inside.length - 1];
  return (((last.ticks - first.ticks) / clockTicks) / (last.at - first.at)) * 100;
}
// The Rössler attractor draws through the first 20 s; the final hold is the last 10 s.
console.log(`Processor, all browser processes: ${cpuBetween(2, 18).toFixed(1)} % of a core while ` +
  `the first attractor draws, ${cpuBetween(pageSeconds - 9, pageSeconds - 1).toFixed(1)} % during the final hold ` +
  `(${idlePercent.toFixed(1)} % with an empty page)`);
await browser.close();
await server.close();
