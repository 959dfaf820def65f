import { chromium } from "playwright-core";
const url = process.argv[2];
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"] });
for (const [name, options] of [["phone", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 }], ["desktop", { viewport: { width: 1280, height: 720 } }]]) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("pageerror", e.message));
  page.on("console", (m) => console.log("console", m.text()));
  await page.goto(url + "?count-ns=3000");
  await page.waitForTimeout(2500);
  console.log(name, await page.title(), page.url());
  await page.screenshot({ path: `/tmp/gp-shots/${name}-playing.png` });
  await page.goto(url + "?count-ns=0&from=7");
  await page.waitForFunction(() => document.body.dataset.outcome, null, { timeout: 20000 });
  await page.screenshot({ path: `/tmp/gp-shots/${name}-end.png` });
  console.log(name, await page.title(), page.url());
  await context.close();
}
await browser.close();
