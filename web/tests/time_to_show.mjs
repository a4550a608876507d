// How long the page takes to show a formula's decision and drawings, Enter
// to the page being done, in headless Chromium: a measurement, not a test.
//
//   node web/tests/time_to_show.mjs SITE_FOLDER FORMULA...
//
// Prints one line per formula: the median of 3 runs in ms.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(resolve(dirname(fileURLToPath(import.meta.url)), '../package.json'));
const puppeteer = require('puppeteer-core');
const [site, ...formulas] = process.argv.slice(2);

const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: resolve(site), stdio: ['ignore', 'pipe', 'ignore'] });
const base = await new Promise((ok) => {
  let seen = '';
  server.stdout.on('data', (c) => {
    seen += c;
    const m = /port (\d+)/.exec(seen);
    if (m) ok(`http://127.0.0.1:${m[1]}/`);
  });
});
const profile = mkdtempSync(join(tmpdir(), 'vorn-chromium-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`] });
try {
  for (const text of formulas) {
    const times = [];
    for (let i = 0; i < 3; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 900 });
      await page.goto(base, { waitUntil: 'load' });
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      await page.$eval('#formula', (box, v) => { box.value = v; }, text);
      await page.focus('#formula');
      const start = Date.now();
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.body.dataset.finished === '1', { timeout: 120000 });
      times.push(Date.now() - start);
      await page.close();
    }
    times.sort((a, b) => a - b);
    console.log(`${times[1]} ms  ${text.slice(0, 60)}`);
  }
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
