// The page in a real browser: headless Chromium driven by puppeteer-core.
// The page is served from build/web/ by the same plain static server that
// scripts/web.sh uses; verdicts and counts are compared with the vorn program
// itself, the DOT text with that of vorn-check --dot, and the model's DOT and
// JSON with those of vorn-check --model, and the fast engine's verdict,
// figures and model with those of vorn-check --engine=fast.
//
//   node --test web/tests/     (after scripts/web.sh --build and the release build)
//
// Environment: VORN_BUILD (the release build, default build/release),
// VORN_WEB (the built page, default build/web), VORN_WEB_TEST (artifacts:
// screenshots and timings, default build/web-test), CHROMIUM (default
// /usr/bin/chromium).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const release = resolve(repo, process.env.VORN_BUILD ?? 'build/release');
const site = resolve(repo, process.env.VORN_WEB ?? 'build/web');
const artifacts = resolve(repo, process.env.VORN_WEB_TEST ?? 'build/web-test');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
const vorn = join(release, 'driver/vorn');
const vorn_gen = join(release, 'tools/vorn-gen');
const vorn_check = join(release, 'tools/vorn-check');

const UNEXPECTED = 'Error : an unexpected error has occurred.';

let server;
let base;
let browser;
let profile;

// The static server on a free port; resolves with its address once it listens.
function start_server() {
  return new Promise((resolve_address, reject) => {
    server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
      { cwd: site, stdio: ['ignore', 'pipe', 'ignore'] });
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) resolve_address(`http://127.0.0.1:${match[1]}/`);
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  base = await start_server();
  profile = mkdtempSync(join(tmpdir(), 'vorn-chromium-'));
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Chromium reaches for the network at start unless told not to, and
    // this machine's closed network refuses it.
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A fresh tab on the page (at `hash`), with every page error collected.
async function open_page(hash = '', viewport = { width: 1200, height: 900 }) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('requestfailed', (request) => page.errors.push('failed: ' + request.url()));
  await page.setViewport(viewport);
  await page.goto(base + hash, { waitUntil: 'load' });
  return page;
}

async function wait_ready(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
}

// Waits until the page has shown its n-th decision (drawings included).
async function wait_finished(page, n, timeout = 30000) {
  await page.waitForFunction((k) => Number(document.body.dataset.finished ?? 0) >= k,
    { timeout }, n);
}

async function type_and_enter(page, text) {
  await page.$eval('#formula', (box, value) => { box.value = value; }, text);
  await page.focus('#formula');
  await page.keyboard.press('Enter');
}

async function decide(page, text) {
  const before_count = Number(await page.$eval('body', (b) => b.dataset.finished ?? 0));
  await type_and_enter(page, text);
  await wait_finished(page, before_count + 1);
}

const text_of = (page, selector) => page.$eval(selector, (e) => e.textContent);

async function shown_counts(page) {
  return page.evaluate(() => ['pretableau-prestates', 'pretableau-states', 'tableau-prestates',
    'tableau-states'].map((id) => Number(document.getElementById(id).textContent)));
}

// The verdict and the four counts that "vorn -o -f" prints.
function console_outcome(text) {
  const out = execFileSync(vorn, ['-o', '-f', text]).toString();
  const number = (pattern) => Number(pattern.exec(out)[1]);
  return {
    verdict: /\* The formula is (\w+)\./.exec(out)[1],
    counts: [number(/nb_prestate pre-tableau: (\d+)/), number(/nb_state pre-tableau:(\d+)/),
      number(/nb_prestate tableau: (\d+)/), number(/nb_state tableau:(\d+)/)],
  };
}

// The DOT files that vorn-check --dot writes for text.
function check_dot(text) {
  const folder = mkdtempSync(join(tmpdir(), 'vorn-dot-'));
  try {
    execFileSync(vorn_check, ['--dot=' + folder, '-f', text]);
    return {
      pretableau: readFileSync(join(folder, '1-pretableau.dot'), 'utf8'),
      tableau: readFileSync(join(folder, '1-tableau.dot'), 'utf8'),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The files of the model that vorn-check --model writes for text, with the
// engine given.
function check_model(text, engine = 'exact') {
  const folder = mkdtempSync(join(tmpdir(), 'vorn-model-'));
  try {
    execFileSync(vorn_check, ['--model=' + folder, '--engine=' + engine, '-f', text]);
    return {
      json: readFileSync(join(folder, '1-model.json'), 'utf8'),
      dot: readFileSync(join(folder, '1-model.dot'), 'utf8'),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The verdict and figures of the fast engine, as vorn-check --engine=fast
// writes them.
function check_fast(text) {
  return JSON.parse(execFileSync(vorn_check, ['--engine=fast', '--format=json', '-f', text]));
}

// The text behind a download link in a figure: the DOT of a graph (`link`
// a.dot-download) or the model's JSON (a.json-download).
function downloaded(page, figure, link = 'a.dot-download') {
  return page.$eval(`#${figure} ${link}`, async (a) => (await fetch(a.href)).text());
}
const downloaded_dot = (page, graph) => downloaded(page, graph);

// The model's downloads are the files vorn-check wrote (`expected`), and its
// JSON keeps the model file's rules; gives the model.
async function assert_model_downloads(page, expected, agents) {
  const json = await downloaded(page, 'model', 'a.json-download');
  assert.equal(json, expected.json);
  assert.equal(await downloaded(page, 'model'), expected.dot);
  const model = JSON.parse(json);
  assert_model_file(model, agents);
  return model;
}

// The model file's rules that a reader relies on: the fields, and one
// successor in range for each move vector of each state.
function assert_model_file(model, agents) {
  assert.deepEqual(Object.keys(model).sort(), ['agents', 'initial', 'propositions', 'states']);
  assert.deepEqual(model.agents, agents);
  assert.ok(model.initial >= 0 && model.initial < model.states.length);
  for (const state of model.states) {
    assert.equal(state.moves.length, agents.length, state.name);
    const vectors = state.moves.reduce((product, m) => product * m, 1);
    assert.equal(state.next.length, vectors, state.name);
    assert.ok(state.next.every((t) => Number.isInteger(t) && t >= 0 && t < model.states.length),
      state.name);
  }
}

test('p /\\ ~p is unsatisfiable and both graphs are drawn', async () => {
  const page = await open_page();
  await wait_ready(page);
  await decide(page, 'p /\\ ~p');
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is unsatisfiable.\n*');
  assert.deepEqual(await shown_counts(page), [1, 1, 0, 0]);
  assert.equal(await page.$$eval('#pretableau .drawing svg', (s) => s.length), 1);
  assert.equal(await page.$$eval('#tableau .drawing svg', (s) => s.length), 1);
  // The pre-tableau's one state is drawn dashed: it is inconsistent.
  assert.ok(await page.$('#pretableau g.node[data-vertex="S1"] ellipse[stroke-dasharray]'));
  assert.match(await text_of(page, '#tableau .graph-note'), /no state is left/);
  // No model for an unsatisfiable formula.
  assert.equal(await page.$eval('#model', (e) => e.hidden), true);
  assert.equal(await page.$$eval('#model svg, #model a', (s) => s.length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('example 24 picked from the list: the verdict and counts of vorn -o -f', async () => {
  const page = await open_page();
  await wait_ready(page);
  const options = await page.$$eval('#examples option', (list) => list.map((o) => o.value));
  const menu = readFileSync(join(repo, 'tests/fixtures/preselected.txt'), 'utf8').trimEnd().split('\n');
  assert.deepEqual(options.slice(1), menu, 'the 42 examples of the program, in order');
  // In groups, each with its verdict, as vorn-check finds it.
  assert.deepEqual(await page.$$eval('#examples optgroup', (list) => list.map((g) => g.children.length)),
    [4, 6, 8, 12, 12]);
  await page.waitForFunction(() => document.getElementById('examples').dataset.verdicts === 'shown');
  const verdicts = execFileSync(vorn_check, ['-F', join(repo, 'tests/fixtures/preselected.txt')])
    .toString().trim().split('\n').map((line) => line.split(' ')[1]);
  assert.deepEqual(await page.$$eval('#examples option', (list) => list.slice(1).map((o) => o.textContent)),
    menu.map((text, i) => `${i + 1}. ${text} (${verdicts[i]})`));
  const text = options[24];
  await page.select('#examples', text);
  await wait_finished(page, 1);
  assert.equal(await page.$eval('#formula', (box) => box.value), text);
  const expected = console_outcome(text);
  assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${expected.verdict}.\n*`);
  assert.deepEqual(await shown_counts(page), expected.counts);
  // The graphs are drawn from the DOT of vorn-check --dot.
  const dot = check_dot(text);
  assert.equal(await downloaded_dot(page, 'pretableau'), dot.pretableau);
  assert.equal(await downloaded_dot(page, 'tableau'), dot.tableau);
  await page.close();
});

test('reading errors give the reader\'s message and mark where reading stopped', async () => {
  const page = await open_page();
  await wait_ready(page);
  const cases = [
    { text: '<<1>>Xp /\\ /\\ q', message: "Error : expected a formula after '/\\' at column 12",
      at: 11, marked: '/' },
    { text: '<<1>>Xp /\\ ~<<1>>X', message: "Error : expected a formula after 'X' at column 19",
      at: 18, marked: ' ' },
    { text: 'p /\\ Q', message: "Error : unexpected character 'Q' at column 6", at: 5, marked: 'Q' },
    { text: '<<robot>>X p ; <<1>>X q',
      message: 'Error : agents named and numbered in one spec at column 18', at: 17,
      marked: '1' },
  ];
  for (const c of cases) {
    await decide(page, c.text);
    assert.equal((await text_of(page, '#error-text')).split('\n')[0], c.message, c.text);
    assert.equal(await page.$eval('#error-mark', (m) => Number(m.dataset.offset)), c.at, c.text);
    assert.equal(await text_of(page, '#error-mark'), c.marked, c.text);
    assert.deepEqual(await page.$eval('#formula', (box) => [box.selectionStart, document.activeElement === box]),
      [c.at, true], c.text);
    assert.ok(await page.$('#formula.has-error'));
    assert.equal(await page.$eval('#outcome', (e) => e.hidden), true);
  }
  await page.close();
});

test('memory or stack that runs out gives the unexpected error, and the page goes on', async () => {
  const page = await open_page();
  await wait_ready(page);
  const cases = [
    // Too many move vectors to hold: the decision's own failure.
    execFileSync(vorn_gen, ['next_fan', '8', '8']).toString().trim(),
    // Deeper than the program accepts.
    '~'.repeat(10241) + 'p',
    // Accepted, but deeper than the browser's stack for WebAssembly (about
    // 1 MB): the worker fails, and the page says so in the program's words.
    '~'.repeat(10240) + 'p',
  ];
  for (const text of cases) {
    await decide(page, text);
    assert.equal(await text_of(page, '#error-text'), UNEXPECTED, text.slice(0, 40));
    assert.equal(await page.$('#error-mark'), null);
    await decide(page, '<<1>>Gp');
    assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Stop ends next_fan(7,7) within 2 s, and the next formula is decided', async () => {
  const long = execFileSync(vorn_gen, ['next_fan', '7', '7']).toString().trim();
  const page = await open_page();
  await wait_ready(page);
  await type_and_enter(page, long);
  await page.waitForFunction(() => document.body.dataset.state === 'deciding');
  await new Promise((r) => setTimeout(r, 1500));
  // Still deciding, and the page answers meanwhile.
  const answered = Date.now();
  assert.equal(await page.$eval('body', (b) => b.dataset.state), 'deciding');
  assert.ok(Date.now() - answered < 1000, 'the page answers while it decides');
  const stopped = Date.now();
  await page.click('#stop');
  await page.waitForFunction(() => document.body.dataset.state === 'stopped' &&
    !document.getElementById('decide').disabled, { timeout: 2000 });
  assert.ok(Date.now() - stopped < 2000);
  assert.equal(await text_of(page, '#status'), 'Stopped.');
  await decide(page, '<<1>>Xp /\\ ~<<1>>Xq');
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
  assert.deepEqual(await shown_counts(page), [4, 4, 0, 4]);
  await page.close();
});

test('an address with #f= decides on load; pointing at a vertex shows its formula set', async () => {
  const text = '<<1>>Xp /\\ ~<<1>>Xq';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  assert.equal(await page.$eval('#formula', (box) => box.value), text);
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
  assert.deepEqual(await shown_counts(page), [4, 4, 0, 4]);
  const first_verdict_ms = await page.evaluate(
    () => performance.getEntriesByName('vorn-verdict')[0].startTime);
  writeFileSync(join(artifacts, 'load-to-first-verdict-ms.txt'), `${Math.round(first_verdict_ms)}\n`);
  console.log(`load to first verdict: ${Math.round(first_verdict_ms)} ms`);

  const state_line = 'S1 (Consistant) : ~<<1>>Xq ; <<1>>Xp/\\~<<1>>Xq ; <<>>X~q ; <<1>>Xp';
  await page.hover('#pretableau g.node[data-vertex="S1"]');
  assert.equal(await text_of(page, '#vertex-info'), state_line);
  await page.click('#tableau g.node[data-vertex="S3"]');
  await page.mouse.move(1, 1);
  assert.equal(await text_of(page, '#vertex-info'), 'S3 (Consistant) : ~q ; <<1>>XT');
  await page.hover('#pretableau g.node[data-vertex="P0"]');
  assert.equal(await text_of(page, '#vertex-info'), 'P0: <<1>>Xp/\\~<<1>>Xq');

  await page.screenshot({ path: join(artifacts, 'decided.png'), fullPage: true });
  // A narrow window: one column, nothing wider than the window.
  await page.setViewport({ width: 380, height: 800 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  await page.screenshot({ path: join(artifacts, 'decided-narrow.png'), fullPage: true });

  // Deciding keeps the formula in the address.
  await decide(page, 'p ; q');
  assert.equal(await page.evaluate(() => location.hash), '#f=' + encodeURIComponent('p ; q'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a graph above the size limit is not drawn, and its DOT is offered', async () => {
  const text = execFileSync(vorn_gen, ['disj_width', '7']).toString().trim();
  const page = await open_page();
  await wait_ready(page);
  await decide(page, text);
  const expected = console_outcome(text);
  assert.deepEqual(await shown_counts(page), expected.counts);
  for (const graph of ['pretableau', 'tableau']) {
    assert.match(await text_of(page, `#${graph} .graph-note`), /Too large to draw/);
    assert.equal(await page.$$eval(`#${graph} svg`, (s) => s.length), 0);
  }
  const dot = check_dot(text);
  assert.equal(await downloaded_dot(page, 'pretableau'), dot.pretableau);
  assert.equal(await downloaded_dot(page, 'tableau'), dot.tableau);
  await page.close();
});

test('a satisfiable formula: its model is drawn, and its files are those of vorn-check --model', async () => {
  const text = '<<1>>F p /\\ <<2>>G ~q /\\ <<1,2>>X q';
  const page = await open_page();
  await wait_ready(page);
  await decide(page, text);
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
  assert.equal(await page.$eval('#model', (e) => e.hidden), false);
  assert.equal(await page.$$eval('#model .drawing svg', (s) => s.length), 1);
  const model = await assert_model_downloads(page, check_model(text), [1, 2]);
  // One drawn node per state, and the checker's word on the model.
  assert.equal(await page.$$eval('#model g.node', (n) => n.length), model.states.length);
  assert.match(await text_of(page, '#model .graph-note'),
    /^3 states \(\d+ before shrinking\).*formula true at the initial state/);
  await page.screenshot({ path: join(artifacts, 'model.png'), fullPage: true });

  // The next formula, unsatisfiable, takes the model away.
  await decide(page, '<<1>>X p /\\ <<2>>X ~p');
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is unsatisfiable.\n*');
  assert.equal(await page.$eval('#model', (e) => e.hidden), true);
  assert.equal(await page.$$eval('#model svg, #model a', (s) => s.length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a model above the size limit is not drawn, and its DOT and JSON are offered', async () => {
  // Some successor has each of 160 valuations of b0..b7: 161 states.
  const valuation = (n) => [...Array(8).keys()].map((b) => ((n >> b) & 1 ? '' : '~') + 'b' + b)
    .join(' /\\ ');
  const text = [...Array(160).keys()].map((n) => `~<<>>X~(${valuation(n)})`).join(' /\\ ') +
    ' /\\ <<1>>X b0';
  const page = await open_page();
  await wait_ready(page);
  await decide(page, text);
  assert.match(await text_of(page, '#model .graph-note'), /^161 states .*Too large to draw/);
  assert.equal(await page.$$eval('#model svg', (s) => s.length), 0);
  const expected = check_model(text);
  assert.equal(await downloaded(page, 'model'), expected.dot);
  const json = await downloaded(page, 'model', 'a.json-download');
  assert.equal(json, expected.json);
  assert_model_file(JSON.parse(json), [1]);
  await page.close();
});

test('the fast engine gives the verdict of next_fan(8,8), too large for the exact engine, and its model', async () => {
  const text = execFileSync(vorn_gen, ['next_fan', '8', '8']).toString().trim();
  const expected = check_fast(text);
  const page = await open_page();
  await wait_ready(page);
  assert.equal(await page.$eval('#fast', (box) => box.disabled), false, 'the build has the fast engine');
  await page.click('#fast');
  const started = Date.now();
  await type_and_enter(page, text);
  await wait_finished(page, 1, 10000);
  const elapsed = Date.now() - started;
  writeFileSync(join(artifacts, 'fast-next-fan-8-8-ms.txt'), `${elapsed}\n`);
  console.log(`next_fan(8,8) by the fast engine, Enter to verdict: ${elapsed} ms`);
  assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${expected.verdict}.\n*`);
  assert.match(await text_of(page, '#status'), /by the fast engine\.$/);
  const shown = await page.evaluate(() => Object.fromEntries(
    ['prestates', 'states', 'sat_calls', 'cache_hits', 'eliminated', 'learnt', 'rounds']
      .map((key) => [key, Number(document.getElementById('fast-' + key.replaceAll('_', '-')).textContent)])));
  for (const [key, value] of Object.entries(shown)) assert.equal(value, expected[key], key);
  // Neither the exact engine's counts nor its graphs, but the model, whose
  // first state has the moves its formulas need (the tableau's scheme would
  // give it 9^8 move vectors, too many to build).
  assert.deepEqual(await page.$$eval('#counts, #times, #pretableau, #tableau, #model',
    (list) => list.map((e) => e.hidden)), [true, true, true, true, false]);
  const model = await assert_model_downloads(page, check_model(text, 'fast'),
    [1, 2, 3, 4, 5, 6, 7, 8]);
  assert.match(await text_of(page, '#model .graph-note'),
    new RegExp(`^${model.states.length} states .*formula true at the initial state`));
  assert.equal(await page.evaluate(() => location.hash),
    '#f=' + encodeURIComponent(text) + '&engine=fast');

  // Unticked, the exact engine decides again, with its graphs.
  await page.click('#fast');
  await decide(page, '<<1>>Xp /\\ ~<<1>>Xq');
  assert.deepEqual(await shown_counts(page), [4, 4, 0, 4]);
  assert.equal(await page.$eval('#fast-figures', (e) => e.hidden), true);
  assert.equal(await page.$eval('#counts', (e) => e.hidden), false);
  assert.equal(await page.$$eval('#tableau .drawing svg', (s) => s.length), 1);
  assert.equal(await page.$eval('#tableau', (e) => e.hidden), false);
  assert.deepEqual(page.errors, []);
  await page.close();

  // The address keeps the engine: opened, it decides with the fast one.
  const shared = await open_page('#f=' + encodeURIComponent(text) + '&engine=fast');
  await wait_finished(shared, 1, 10000);
  assert.equal(await shared.$eval('#fast', (box) => box.checked), true);
  assert.equal(await text_of(shared, '#verdict'), `*\n* The formula is ${expected.verdict}.\n*`);
  await shared.screenshot({ path: join(artifacts, 'fast.png'), fullPage: true });
  assert.deepEqual(shared.errors, []);
  await shared.close();
});

test('the fast engine draws its model, whose files are those of vorn-check --engine=fast --model', async () => {
  const text = '<<1,2>>G (<<1>>F p /\\ <<2>>F ~p)';
  const page = await open_page();
  await wait_ready(page);
  await page.click('#fast');
  await decide(page, text);
  assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
  assert.deepEqual(await page.$$eval('#graphs-hint, #pretableau, #tableau, #model',
    (list) => list.map((e) => e.hidden)), [true, true, true, false]);
  assert.equal(await page.$$eval('#model .drawing svg', (s) => s.length), 1);
  const model = await assert_model_downloads(page, check_model(text, 'fast'), [1, 2]);
  assert.equal(await page.$$eval('#model g.node', (n) => n.length), model.states.length);
  assert.match(await text_of(page, '#model .graph-note'), /formula true at the initial state/);
  await page.screenshot({ path: join(artifacts, 'fast-model.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The removals that vorn-check --explain reports for text.
function check_explain(text) {
  return JSON.parse(execFileSync(vorn_check, ['--explain', '--format=json', '-f', text])).eliminated;
}

// The names of the pre-tableau's vertices drawn as removed, and their marks.
function removed_in_drawing(page) {
  return page.$$eval('#pretableau g.node.removed', (nodes) =>
    nodes.map((n) => n.dataset.vertex + ':' + n.querySelector('text.rule-mark').textContent).sort());
}

async function show_step(page, index) {
  await page.$eval('#phase-slider', (slider, i) => {
    slider.value = String(i);
    slider.dispatchEvent(new Event('input'));
  }, index);
}

test('the steps of elimination grey what each removed, and pointing tells why', async () => {
  const text = '<<1>>F p /\\ <<>>G ~p';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const eliminated = check_explain(text);
  const marks = (keep) => eliminated.filter(keep).map((e) => e.vertex + ':' + e.rule).sort();
  assert.equal(await page.$eval('#phases', (e) => e.hidden), false);
  // The steps of construction come first, one per prestate after P0's own;
  // elimination's are shown first: as built, after prestate elimination,
  // after rounds 1 and 2, the tableau.
  const prestates = console_outcome(text).counts[0];
  const first = prestates + 1;
  const steps = first + 5;
  assert.equal(await page.$eval('#phase-slider', (s) => s.max), String(steps - 1));
  assert.equal(await page.$eval('#phase-slider', (s) => s.value), String(first));
  assert.deepEqual(await removed_in_drawing(page), []);
  assert.match(await text_of(page, '#phase-label'),
    new RegExp(`^${first + 1}/${steps}: The pre-tableau as built`));
  await page.click('#phase-next');
  assert.deepEqual(await removed_in_drawing(page),
    marks((e) => e.phase === 'prestate elimination'));
  await show_step(page, first + 2);
  assert.match(await text_of(page, '#phase-label'), /After round 1 of state elimination/);
  assert.deepEqual(await removed_in_drawing(page),
    marks((e) => e.phase === 'prestate elimination' || e.round === 1));
  assert.ok((await removed_in_drawing(page)).includes('S2:E2'));
  // The marks read well: at least 4.5:1 against the greyed vertex's fill,
  // at least 12 px high.
  const mark_look = await page.$eval('#pretableau g.node[data-vertex="S2"]', (node) => {
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const mark = node.querySelector('text.rule-mark');
    const fill = luminance(getComputedStyle(node.querySelector('ellipse')).fill);
    const ink = luminance(getComputedStyle(mark).fill);
    return { contrast: (Math.max(fill, ink) + 0.05) / (Math.min(fill, ink) + 0.05),
      opacity: getComputedStyle(mark).opacity, height: mark.getBoundingClientRect().height };
  });
  assert.ok(mark_look.contrast >= 4.5, `the mark's contrast: ${mark_look.contrast}`);
  assert.equal(mark_look.opacity, '1');
  assert.ok(mark_look.height >= 12, `the mark's height: ${mark_look.height}`);
  await show_step(page, first + 4);
  assert.deepEqual(await removed_in_drawing(page), marks(() => true));
  assert.equal(await page.$eval('#phase-next', (b) => b.disabled), true);
  const s3 = eliminated.find((e) => e.vertex === 'S3');
  await page.hover('#pretableau g.node[data-vertex="S3"]');
  assert.equal((await text_of(page, '#vertex-info')).split('\n')[1],
    'Removed by rule E3 in round 2 of state elimination: ' + s3.reason);
  await page.screenshot({ path: join(artifacts, 'elimination-steps.png'), fullPage: true });
  // Back to the start of elimination: nothing removed, nothing told.
  await show_step(page, first);
  assert.deepEqual(await removed_in_drawing(page), []);
  await page.hover('#pretableau g.node[data-vertex="S3"]');
  assert.equal((await text_of(page, '#vertex-info')).includes('Removed'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// How each vertex name of the pre-tableau is drawn: its contrast with the
// vertex's fill, computed as WCAG does from the colours as painted (each
// with its own and its parents' opacity, over the page's white), whether it
// is struck through, and whether the vertex's outline is dashed.
function vertex_name_looks(page) {
  return page.$$eval('#pretableau g.node[data-vertex]', (nodes) => {
    // A computed fill: "rgb(...)", "rgba(...)" or "none" (not painted).
    const rgba = (colour) => {
      if (colour === 'none') return { rgb: [0, 0, 0], alpha: 0 };
      const [r, g, b, a] = colour.match(/[\d.]+/g).map(Number);
      return { rgb: [r, g, b], alpha: a ?? 1 };
    };
    // The opacity of an element as painted: its own and its parents'.
    const opacity = (e) => {
      let o = 1;
      for (let at = e; at && at.tagName !== 'svg'; at = at.parentElement)
        o *= Number(getComputedStyle(at).opacity);
      return o;
    };
    const over = (top, alpha, below) => top.map((c, i) => alpha * c + (1 - alpha) * below[i]);
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const white = [255, 255, 255];
    return nodes.map((node) => {
      const shape = node.querySelector('ellipse, polygon');
      const shape_style = getComputedStyle(shape);
      const fill = rgba(shape_style.fill);
      const behind = over(fill.rgb, fill.alpha * Number(shape_style.fillOpacity) * opacity(shape), white);
      const name = [...node.querySelectorAll('text:not(.rule-mark)')]
        .find((t) => t.textContent.trim() === node.dataset.vertex);
      const name_style = getComputedStyle(name);
      const ink = rgba(name_style.fill);
      const painted = over(ink.rgb, ink.alpha * Number(name_style.fillOpacity) * opacity(name), behind);
      const [light, dark] = [luminance(behind), luminance(painted)].sort((a, b) => b - a);
      return {
        vertex: node.dataset.vertex,
        removed: node.classList.contains('removed'),
        contrast: (light + 0.05) / (dark + 0.05),
        struck: name_style.textDecorationLine.includes('line-through'),
        dashed: shape_style.strokeDasharray !== 'none',
      };
    });
  });
}

test('removed vertices: names at 4.5:1 or more, struck through, dashed; the others as drawn', async () => {
  const text = '<<1>>F p /\\ <<>>G ~p';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const eliminated = check_explain(text);
  const first = console_outcome(text).counts[0] + 1;
  // As built, no name is set apart; at the tableau, every removed vertex
  // (prestates and states, an inconsistent one too) is.
  const built = await vertex_name_looks(page);
  assert.ok(built.length > 0);
  for (const look of built) {
    assert.deepEqual([look.removed, look.struck], [false, false], look.vertex);
    assert.ok(look.contrast >= 4.5, `${look.vertex}'s name as built: contrast ${look.contrast.toFixed(2)}`);
  }
  await show_step(page, first + 4);
  const looks = await vertex_name_looks(page);
  const removed = looks.filter((look) => look.removed).map((look) => look.vertex).sort();
  assert.deepEqual(removed, eliminated.map((e) => e.vertex).sort());
  assert.ok(removed.some((v) => v.startsWith('P')) && removed.some((v) => v.startsWith('S')));
  for (const look of looks) {
    assert.ok(look.contrast >= 4.5, `${look.vertex}'s name: contrast ${look.contrast.toFixed(2)}`);
    if (look.removed) assert.deepEqual([look.struck, look.dashed], [true, true], look.vertex);
    else assert.equal(look.struck, false, look.vertex);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the core of an unsatisfiable formula is marked in a copy of it, as vorn-check --core finds it', async () => {
  const text = '<<1>>G p ; q ; <<2>>X ~p';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const core = JSON.parse(execFileSync(vorn_check, ['--core', '--format=json', '-f', text])).core;
  assert.equal(await page.$eval('#core', (e) => e.hidden), false);
  assert.deepEqual(await page.$$eval('#core-copy mark.core-mark', (m) => m.map((e) => e.textContent)),
    core.map((span) => span.text));
  assert.equal(await text_of(page, '#core-copy'), text);
  assert.match(await text_of(page, '#core-sentence'), /^These 2 conjuncts cannot hold together/);
  await page.screenshot({ path: join(artifacts, 'core.png'), fullPage: true });
  // A satisfiable formula, and an unsatisfiable one of a single conjunct, have none.
  for (const other of ['p ; q', '~(p \\/ ~p)']) {
    await decide(page, other);
    assert.equal(await page.$eval('#core', (e) => e.hidden), true, other);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('drawings fit their box when readable so, and zoom, pan, pinch and show whole', async () => {
  // A pre-tableau too large to show whole with readable names in a phone's
  // window: it first shows its top left part, with an overview.
  const text = execFileSync(vorn_gen, ['next_fan', '4', '4']).toString().trim();
  const page = await open_page('#f=' + encodeURIComponent(text), { width: 390, height: 900 });
  await wait_finished(page, 1);
  const drawing = '#pretableau .drawing';
  const first = await page.$eval(drawing, (d) => ({ zoom: Number(d.dataset.zoom),
    fits: d.querySelector('svg').getBoundingClientRect().width <= d.clientWidth + 1,
    overview: !d.querySelector('.overview').hidden }));
  assert.ok(first.zoom > 1, 'part of the graph in the first view');
  assert.deepEqual([first.fits, first.overview], [true, true]);
  const view = () => page.$eval(drawing + ' svg', (svg) => svg.getAttribute('viewBox'));
  const readable = await view();
  await page.click('#pretableau .zoom-in');
  assert.ok(Number(await page.$eval(drawing, (d) => d.dataset.zoom)) > first.zoom);
  // The wheel zooms in further; a drag moves the view.
  const box = await (await page.$(drawing)).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const before_wheel = Number(await page.$eval(drawing, (d) => d.dataset.zoom));
  await page.mouse.wheel({ deltaY: -100 });
  assert.ok(Number(await page.$eval(drawing, (d) => d.dataset.zoom)) > before_wheel);
  const before_drag = await view();
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 - 60, box.y + box.height / 2 - 20, { steps: 5 });
  await page.mouse.up();
  const dragged = await view();
  assert.notEqual(dragged, before_drag);
  assert.equal(dragged.split(' ')[2], before_drag.split(' ')[2], 'a drag keeps the zoom');
  // Two fingers apart zoom in.
  const before_pinch = Number(await page.$eval(drawing, (d) => d.dataset.zoom));
  await page.$eval(drawing, (d) => {
    const r = d.getBoundingClientRect();
    const at = (id, x) => ({ pointerId: id, clientX: r.left + x, clientY: r.top + 100,
      bubbles: true, pointerType: 'touch' });
    d.dispatchEvent(new PointerEvent('pointerdown', at(1, 200)));
    d.dispatchEvent(new PointerEvent('pointerdown', at(2, 240)));
    d.dispatchEvent(new PointerEvent('pointermove', at(2, 320)));
    d.dispatchEvent(new PointerEvent('pointerup', at(2, 320)));
    d.dispatchEvent(new PointerEvent('pointerup', at(1, 200)));
  });
  assert.ok(Number(await page.$eval(drawing, (d) => d.dataset.zoom)) > before_pinch * 1.5);
  await page.screenshot({ path: join(artifacts, 'zoomed.png'), fullPage: true });
  // Whole: the graph whole in the box, no overview; Readable: the first view.
  await page.click('#pretableau .zoom-fit');
  const whole = await page.$eval(drawing, (d) => {
    const svg = d.querySelector('svg');
    const [x, y, w, h] = svg.getAttribute('viewBox').split(' ').map(Number);
    const [, , gw, gh] = svg.dataset.whole.split(' ').map(Number);
    return { covers: x <= 0 && y <= 0 && w >= gw - 0.01 && h >= gh - 0.01,
      overview: !d.querySelector('.overview').hidden };
  });
  assert.deepEqual(whole, { covers: true, overview: false });
  await page.click('#pretableau .zoom-readable');
  assert.equal(await view(), readable);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('pointing at a state of the model lists the subformulas that hold there', async () => {
  const text = '<<1>>X p /\\ q';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const model = JSON.parse(await downloaded(page, 'model', 'a.json-download'));
  const initial = model.initial;
  await page.hover(`#model g.node[data-state="${initial}"]`);
  assert.equal(await text_of(page, '#vertex-info'),
    `Model state ${initial}: these subformulas of the formula hold here:\n  <<1>>Xp\n  q\n  <<1>>Xp/\\q`);
  await page.screenshot({ path: join(artifacts, 'model-holds.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The heights in pixels of the vertex names drawn in a graph, as shown.
function name_heights(page, graph) {
  return page.$$eval(`#${graph} .drawing g.node[data-vertex]`, (nodes) =>
    nodes.map((n) => n.querySelector('text').getBoundingClientRect().height));
}

test('vertex names are at least 11 px high at the first view, up to the drawing limit', async () => {
  const cases = [
    { family: ['next_fan', '4', '4'], width: 1280 },
    { family: ['next_fan', '4', '4'], width: 390 },
    { family: ['eventualities', '4'], width: 1280 },
  ];
  for (const c of cases) {
    const text = execFileSync(vorn_gen, c.family).toString().trim();
    const page = await open_page('#f=' + encodeURIComponent(text), { width: c.width, height: 900 });
    await wait_finished(page, 1, 60000);
    const label = c.family.join(' ') + ' at ' + c.width + ' px';
    for (const graph of ['pretableau', 'tableau']) {
      const heights = await name_heights(page, graph);
      const count = (await page.evaluate((g) => document.querySelectorAll(
        `#${g} .vertex-table tbody tr`).length, graph));
      assert.equal(heights.length, count, `${label}: every vertex of the ${graph} is drawn`);
      assert.ok(Math.min(...heights) >= 11, `${label}, ${graph}: ${Math.min(...heights)} px`);
      console.log(`${label}, ${graph}: ${heights.length} names, the smallest ` +
        `${Math.min(...heights).toFixed(1)} px high`);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
      label + ': nothing wider than the window');
    await page.screenshot({ path: join(artifacts, `readable-${c.family.join('-')}-${c.width}.png`) });
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('a graph past the drawing limit gets a searchable table of its vertices', async () => {
  const text = execFileSync(vorn_gen, ['disj_width', '7']).toString().trim();
  const page = await open_page();
  await wait_ready(page);
  await decide(page, text);
  const expected = console_outcome(text);
  assert.match(await text_of(page, '#pretableau .graph-note'),
    /the page draws graphs of up to 150 vertices and 150,000 characters of DOT, and this one has \d+ vertices/);
  assert.equal(await page.$eval('#pretableau .table-of-vertices', (d) => d.open), true);
  const rows = () => page.$$eval('#pretableau .vertex-table tbody tr:not([hidden])',
    (list) => list.map((r) => r.dataset.vertex));
  assert.equal((await rows()).length, expected.counts[0] + expected.counts[1]);
  await page.type('#pretableau-search', 'P0');
  assert.deepEqual(await rows(), ['P0']);
  assert.match(await text_of(page, '#pretableau .vertex-table .hint'), /^1 vertex shown/);
  await page.close();
});

test('the slider of a previous formula does not stay when the next pre-tableau is not drawn', async () => {
  const page = await open_page('#f=' + encodeURIComponent('<<1>>G p /\\ <<>>F ~p'));
  await wait_finished(page, 1);
  const shown = () => page.$eval('#phases', (e) => getComputedStyle(e).display !== 'none');
  assert.equal(await shown(), true);
  await decide(page, execFileSync(vorn_gen, ['next_fan', '6', '6']).toString().trim());
  assert.match(await text_of(page, '#pretableau .graph-note'), /Too large to draw/);
  assert.equal(await shown(), false);
  assert.equal(await page.$$eval('#phases, #phase-back, #phase-next, #phase-slider',
    (list) => list.filter((e) => e.getClientRects().length > 0).length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('why, in words: from P0 through the removals to their roots, and the trace as a table', async () => {
  const cases = [
    { text: '<<1>>G p /\\ <<>>F ~p',
      says: [/P0 has 2 states: S1, S2\./, /Each of them was removed/,
        /S1 was removed in round 2 of state elimination, by rule E3\. S1 cannot realise its eventuality <<>>F~p/,
        /S2 was removed in round 1 of state elimination, by rule E2\. S2 is inconsistent/,
        /a clash of a formula and its negation/,
        /The tableau still holds S5, S6, S7, but none of them is one of P0's states/],
      chain: [] },
    // S1 goes because its successor S4, inconsistent, went first.
    { text: '<<1>>X p /\\ <<2>>X ~p', says: [/P0 has 1 state: S1\./], chain: [['S1', 'S4']] },
    { text: '<<1>>Xp /\\ ~<<1>>Xq', says: [/P0 has 1 state: S1\./, /S1 survives elimination/],
      chain: [] },
  ];
  const page = await open_page();
  await wait_ready(page);
  for (const c of cases) {
    await decide(page, c.text);
    const words = await text_of(page, '#why-text');
    for (const pattern of c.says) assert.match(words, pattern, c.text);
    for (const [removed, cause] of c.chain)
      assert.ok(await page.$(`#why-text li[data-vertex="${removed}"] > ul > li[data-vertex="${cause}"]`),
        `${c.text}: ${removed} rests on ${cause}`);
    // The table holds the trace of vorn-check --explain, row by row.
    const eliminated = check_explain(c.text);
    const rows = await page.$$eval('#trace-table tbody tr', (list) =>
      list.map((r) => [...r.cells].map((cell) => cell.textContent)));
    assert.deepEqual(rows, eliminated.map((e) =>
      [e.vertex, e.phase, e.rule === 'prestate' ? '' : String(e.round), e.rule, e.reason]), c.text);
  }
  // Shown in the drawing: the step before the removal, what it rests on,
  // and for E3 the states still reachable; the edges after prestate
  // elimination go from state to state.
  const marked = () => page.$$eval('#pretableau g.node.explained, #pretableau g.node.cause, ' +
    '#pretableau g.node.reachable', (list) => list.map((n) => n.dataset.vertex + ':' +
      ['explained', 'cause', 'reachable'].find((c) => n.classList.contains(c))).sort());
  await decide(page, cases[1].text);
  await page.click('#why-text li[data-vertex="S1"] > .show-removal');
  assert.match(await text_of(page, '#phase-label'), /After round 1 of state elimination/);
  assert.deepEqual(await marked(), ['S1:explained', 'S4:cause']);
  assert.match(await text_of(page, '#why-shown'), /^S1 is outlined at step \d+, before its removal; what it rests on is marked red\.$/);
  await decide(page, cases[0].text);
  await page.click('#why-text li[data-vertex="S1"] > .show-removal');
  assert.deepEqual(await marked(), ['S1:explained', 'S5:reachable', 'S6:reachable', 'S7:reachable']);
  await page.screenshot({ path: join(artifacts, 'why-shown.png') });
  const rerouted = () => page.$$eval('#pretableau g.rerouted [data-ends]',
    (list) => list.map((l) => l.dataset.ends).sort());
  assert.deepEqual(await rerouted(), ['S1 S4', 'S1 S5', 'S1 S6', 'S4 S4', 'S4 S5',
    'S4 S6', 'S5 S7', 'S6 S5', 'S6 S6', 'S7 S7']);
  await show_step(page, await page.$eval('#phase-slider', (s) => Number(s.value)) - 2);
  assert.match(await text_of(page, '#phase-label'), /The pre-tableau as built/);
  assert.deepEqual(await rerouted(), []);
  assert.deepEqual(await marked(), []);
  // A vertex is reached with the keyboard, and tells its formula set.
  await page.$eval('#tableau g.node[data-vertex="S5"]', (node) => node.focus());
  assert.match(await text_of(page, '#vertex-info'), /^S5 \(Consistant\) : /);
  await page.screenshot({ path: join(artifacts, 'why.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the steps of construction add each prestate with its states and their successors', async () => {
  const text = '<<1>>G p /\\ <<>>F ~p';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const built = () => page.$$eval('#pretableau g.node[data-vertex]:not(.not-built)',
    (list) => list.map((n) => n.dataset.vertex).sort());
  await show_step(page, 0);
  assert.deepEqual(await built(), ['P0']);
  assert.match(await text_of(page, '#phase-label'), /Construction starts from P0/);
  await show_step(page, 1);
  assert.match(await text_of(page, '#phase-label'), /P0 is expanded into 2 states/);
  // P0's states, and the successors that S1 demands (S2 is inconsistent).
  assert.deepEqual(await built(), ['P0', 'P1', 'P2', 'S1', 'S2']);
  assert.equal(await page.$$eval('#pretableau g.edge.not-built', (e) => e.length) > 0, true);
  await page.click('#phase-next');
  await page.click('#phase-next');
  await page.click('#phase-next');
  // The last prestate expanded: the whole pre-tableau is built.
  assert.match(await text_of(page, '#phase-label'), /^5\/\d+: Construction: P3 is expanded into 1 state/);
  assert.equal((await built()).length, 11);
  assert.equal(await page.$$eval('#pretableau g.edge.not-built', (e) => e.length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('errors teach: hints, no "Decided", and the fast engine offered when the exact one fails', async () => {
  const cases = [
    { text: '', message: /expected a formula at column 1/, hint: /The box is empty/ },
    { text: 'F p', message: /'F' needs a coalition before it \(such as <<1>>F or AF\) at column 1/,
      hint: null },
    { text: '<<1>>G p /\\ X q', message: /'X' needs a coalition before it .* at column 13/, hint: null },
    { text: 'Door /\\ p', message: /unexpected character 'D' at column 1/,
      hint: /Propositions are written in lowercase/ },
  ];
  const page = await open_page();
  await wait_ready(page);
  for (const c of cases) {
    await decide(page, c.text);
    assert.match(await text_of(page, '#error-text'), /^Error : /, c.text);
    assert.match(await text_of(page, '#error-text'), c.message, c.text);
    if (c.hint) assert.match(await text_of(page, '#error-hints'), c.hint, c.text);
    // What the reader says needs no hint beside it.
    else assert.equal(await page.$eval('#error-hints', (e) => e.hidden), true, c.text);
    assert.match(await text_of(page, '#status'), /^Not decided/, c.text);
    assert.equal(await page.$eval('#fast-offer', (e) => e.hidden), true, c.text);
  }
  await decide(page, 'F p');
  await page.screenshot({ path: join(artifacts, 'error-hint.png') });
  // A good formula has no hint left over.
  await decide(page, '<<1>>F p');
  assert.match(await text_of(page, '#status'), /^Decided in \d+ ms elapsed/);
  assert.equal(await page.$eval('#error', (e) => e.hidden), true);
  // Too large for the exact engine in the page: the fast engine is offered,
  // and decides it.
  const text = execFileSync(vorn_gen, ['next_fan', '8', '8']).toString().trim();
  await decide(page, text);
  assert.equal(await text_of(page, '#error-text'), UNEXPECTED);
  assert.match(await text_of(page, '#status'), /^Not decided: the decision failed/);
  assert.equal(await page.$eval('#fast-offer', (e) => e.hidden), false);
  await page.click('#use-fast');
  await wait_finished(page, cases.length + 4, 10000);
  assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${check_fast(text).verdict}.\n*`);
  assert.match(await text_of(page, '#status'), /by the fast engine\.$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the keyboard reaches example 42 on the closed list without deciding each one', async () => {
  const page = await open_page();
  await wait_ready(page);
  const options = await page.$$eval('#examples option', (list) => list.map((o) => o.value));
  // From the formula box, where the page starts, Tab leads to the list.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'formula');
  const path = [];
  while (path.length < 6 && path.at(-1) !== 'examples') {
    await page.keyboard.press('Tab');
    path.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(path, ['decide', 'examples'], 'Stop is disabled, so Tab skips it');
  for (let i = 0; i < 42; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await page.$eval('#formula', (box) => box.value), options[42]);
  assert.equal(await text_of(page, '#example-description'),
    'Example 42: As 41 with agent 1 keeping r false: the eventualities cannot be met (E3).');
  assert.equal(await page.$eval('body', (b) => b.dataset.finished ?? '0'), '0', 'nothing decided yet');
  await page.keyboard.press('Enter');
  await wait_finished(page, 1);
  assert.equal(await page.$eval('#formula', (box) => box.value), options[42]);
  assert.equal(await text_of(page, '#verdict'),
    `*\n* The formula is ${console_outcome(options[42]).verdict}.\n*`);
  await page.close();
});

test('exports: SVG and PNG of each picture, the vertices as text, and the link copied', async () => {
  const text = '<<1>>Xp /\\ ~<<1>>Xq';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  await page.evaluate(() => {
    window.saved = [];
    window.save_file = async (blob, name) => {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      window.saved.push({ name, type: blob.type, size: bytes.length,
        head: [...bytes.slice(0, 8)], text: blob.type === 'image/svg+xml' ? await blob.text() : '' });
    };
  });
  for (const figure of ['pretableau', 'tableau', 'model']) {
    await page.click(`#${figure} .svg-export`);
    await page.click(`#${figure} .png-export`);
  }
  await page.waitForFunction(() => window.saved.length === 6);
  const saved = await page.evaluate(() => window.saved);
  assert.deepEqual(saved.map((s) => s.name), ['pretableau.svg', 'pretableau.png', 'tableau.svg',
    'tableau.png', 'model.svg', 'model.png']);
  for (const file of saved) {
    if (file.type === 'image/svg+xml') {
      assert.match(file.text, /^<svg[^>]* xmlns="http:\/\/www.w3.org\/2000\/svg"/, file.name);
      assert.match(file.text, /<g id="node1" class="node"/, file.name);
    } else {
      assert.deepEqual(file.head, [137, 80, 78, 71, 13, 10, 26, 10], file.name + ' is a PNG');
      assert.ok(file.size > 1000, file.name);
    }
  }
  const listing = await downloaded(page, 'pretableau', 'a.listing-download');
  assert.equal(listing.split('\n')[0], 'P0: <<1>>Xp/\\~<<1>>Xq');
  assert.equal(listing.trimEnd().split('\n').length, 8);
  await browser.defaultBrowserContext().overridePermissions(new URL(base).origin, ['clipboard-read', 'clipboard-write']);
  await page.bringToFront();
  await page.click('#copy-link');
  await page.waitForFunction(() => document.getElementById('copy-told').textContent !== '');
  // Where the browser refuses the clipboard, the link is shown to copy.
  const link = base + '#f=' + encodeURIComponent(text);
  const told = await text_of(page, '#copy-told');
  if (told === 'The link is copied.')
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
  else
    assert.equal(told, 'Copy this link: ' + link);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A spec with two requirements and two checks, one not entailed.
const delivery = `# a delivery robot and its environment
agents robot, env
safety:    AG !collision
delivery:  <<robot>>F delivered
check reach: <<robot, env>>F delivered
check never: <<robot>>G !delivered`;

// The violations axe-core finds in the page as it is.
async function axe_violations(page) {
  await page.addScriptTag({ path: join(repo, 'web/node_modules/axe-core/axe.min.js') });
  const found = await page.evaluate(async () => (await axe.run(document)).violations
    .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')));
  return found;
}

test('accessibility: axe-core finds no violation before or after a decision; phone targets', async () => {
  for (const width of [1280, 390]) {
    const page = await open_page('', { width, height: 900 });
    await wait_ready(page);
    assert.deepEqual(await axe_violations(page), [], `before a decision at ${width} px`);
    await decide(page, '<<1>>G p /\\ <<>>F ~p');
    await page.$eval('#trace', (d) => { d.open = true; });
    assert.deepEqual(await axe_violations(page), [], `after an unsatisfiable one at ${width} px`);
    await decide(page, '<<1>>F p /\\ <<2>>G ~q /\\ <<1,2>>X q');
    assert.deepEqual(await axe_violations(page), [], `after a satisfiable one at ${width} px`);
    await decide(page, 'F p');
    assert.deepEqual(await axe_violations(page), [], `after an error at ${width} px`);
    await decide(page, delivery);
    assert.deepEqual(await axe_violations(page), [], `after a spec at ${width} px`);
    if (width === 390) {
      await decide(page, '<<1>>G p /\\ <<>>F ~p');
      const small = await page.$$eval('button, select, summary', (list) => list
        .filter((e) => e.getClientRects().length > 0)
        .map((e) => [e.id || e.className || e.textContent, e.getBoundingClientRect()])
        .filter(([, r]) => r.height < 44 || r.width < 44).map(([name]) => name));
      assert.deepEqual(small, [], 'touch targets of at least 44 px');
      // Pinch zoom is the page's own: the page itself does not zoom.
      assert.equal(await page.$eval('#pretableau .drawing', (d) => getComputedStyle(d).touchAction), 'none');
    }
    await page.close();
  }
});

// The coalition-logic benchmark problems live beside the repository, never
// in it; VORN_CL_BENCH names another place.
const cl_bench = process.env.VORN_CL_BENCH ?? resolve(repo, '../shared/cl-bench');

test('a .clf problem opened or pasted is decided as vorn-check -F decides it', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'vorn-clf-'));
  const problems = [
    { name: 'two.clf', text: '(i) p;\n~p | q;\np -> [1,2] q.\n' },
    { name: 'clash.clf', text: '(i) p;\n(i) ~p.\n' },
  ];
  const page = await open_page();
  await wait_ready(page);
  try {
    let decided = 0;
    for (const problem of problems) {
      const path = join(folder, problem.name);
      writeFileSync(path, problem.text);
      const record = execFileSync(vorn_check, ['-F', path]).toString();
      const verdict = /: (\w+) /.exec(record)[1];
      const [, clauses, agents] = /CL problem: (\d+) clauses, agents \{([\d,]*)\}/.exec(record);
      await (await page.$('#open-file')).uploadFile(path);
      await wait_finished(page, ++decided);
      assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${verdict}.\n*`, problem.name);
      assert.match(await text_of(page, '#file-note'),
        new RegExp(`^${problem.name} holds a coalition-logic problem of ${clauses} clauses ` +
          (agents === '' ? 'with no agent' : `over agents ${agents.replaceAll(',', ', ')}`)));
    }
    // Pasted in the box, it is offered to be read as a problem.
    await decide(page, problems[0].text);
    ++decided;
    assert.equal(await page.$eval('#clf-offer', (e) => e.hidden), false);
    await page.click('#read-clf');
    await wait_finished(page, ++decided);
    assert.match(await text_of(page, '#file-note'), /^The box holds a coalition-logic problem of 3/);
    assert.equal(await text_of(page, '#verdict'), '*\n* The formula is satisfiable.\n*');
    // A text that is no problem says where it stops, and decides nothing.
    const bad = join(folder, 'typo.clf');
    writeFileSync(bad, '(i) p;\n p -> [1,x] q.');
    await (await page.$('#open-file')).uploadFile(bad);
    await page.waitForFunction(() => /does not read/.test(document.getElementById('file-note').textContent));
    assert.equal(await text_of(page, '#file-note'), 'typo.clf does not read as a coalition-logic ' +
      "problem: line 2, column 10: expected an agent number, found 'x'.");
    // The benchmark's small samples give the verdicts it lists (where the
    // folder is, as for the program's own tests of it).
    if (!existsSync(cl_bench)) {
      console.log(`no CL benchmark folder at ${cl_bench} (set VORN_CL_BENCH to its place)`);
      return;
    }
    const verdicts = new Map(readFileSync(join(cl_bench, 'verdicts.tsv'), 'utf8').trim().split('\n')
      .slice(1).map((line) => line.split('\t')));
    for (const name of ['sample_problem_01.clf', 'sample_problem_06.clf', 'pigeons2_pl.clf']) {
      await (await page.$('#open-file')).uploadFile(join(cl_bench, 'examples', name));
      await wait_finished(page, ++decided, 60000);
      assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${verdicts.get(name)}.\n*`, name);
    }
    assert.deepEqual(page.errors, []);
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await page.close();
  }
});

test('a reading failure that the decision describes is told in words', async () => {
  const page = await open_page();
  await wait_ready(page);
  const told = (text, failure) => page.evaluate((t, f) => reading_hints(t, f), text, failure);
  assert.deepEqual(await told('p /\\ /\\ q',
    { kind: 'parsing', column: 6, found: '/\\', expected: 'a formula' }),
  ['At column 6, "/\\" was found where a formula was expected.']);
  assert.deepEqual(await told('<<1>>X', { kind: 'parsing', column: 7, found: '', expected: 'a formula' }),
    ['At column 7, the end of the text was found where a formula was expected.']);
  assert.deepEqual(await told('~'.repeat(20000) + 'p', { kind: 'too deep', column: 1 }),
    ['The formula is nested more deeply than the program accepts.']);
  // Without a description, the page's own hints alone.
  assert.deepEqual(await told('p /\\ /\\ q', null), []);
  await page.close();
});

// The vorn spelling of each text decides alike: the verdict, and the counts
// where the spelling changes tokens only.
test('the formula box reads the extended language, named agents shown in the graphs', async () => {
  const cases = [
    { text: 'p & q', vorn: 'p /\\ q', counts: true },
    { text: '!p | q => r', vorn: '(~p \\/ q) -> r', counts: true },
    { text: '<<robot>>X p && !<<robot>>X p', vorn: '<<1>>Xp /\\ ~<<1>>Xp', counts: true },
    { text: 'EX p & EX !p', vorn: '<<1>>Xp /\\ <<1>>X~p', counts: true },
    { text: 'AG p & AF !p', vorn: '<<>>Gp /\\ <<>>F~p', counts: true },
    { text: 'p <-> !p', vorn: '(p -> ~p) /\\ (~p -> p)', counts: false },
    { text: '<<1>>X T || false', vorn: '<<1>>X (p \\/ ~p)', counts: false },
    // Propositions named as a spec's words: still a formula.
    { text: 'check /\\ ~agents', vorn: 'check /\\ ~agents', counts: true },
  ];
  const page = await open_page();
  await wait_ready(page);
  for (const c of cases) {
    await decide(page, c.text);
    const expected = console_outcome(c.vorn);
    assert.equal(await text_of(page, '#verdict'), `*\n* The formula is ${expected.verdict}.\n*`, c.text);
    if (c.counts) assert.deepEqual(await shown_counts(page), expected.counts, c.text);
  }
  await decide(page, '<<robot>>X p && !<<robot>>X p');
  assert.match(await page.$eval('#pretableau .vertex-table', (t) => t.textContent), /<<robot>>Xp/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('both graphs as text: what vorn -o -v lists, to read and to save', async () => {
  const text = '<<1,2>>p U q /\\ <<2,3>>Xr';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const printed = execFileSync(vorn, ['-o', '-v', '-f', text]).toString();
  const listing = printed.slice(printed.indexOf('*\n* Pre-tableau '), printed.indexOf('End of the procedure'));
  assert.ok(listing.length > 100);
  assert.equal(await text_of(page, '#listing-text'), listing);
  assert.equal(await downloaded(page, 'listing', 'a.full-listing-download'), listing);
  await page.close();
});


test('a spec pasted: its consistency, each check, a countermodel on demand', async () => {
  const page = await open_page();
  await wait_ready(page);
  await decide(page, delivery);
  assert.equal(await text_of(page, '#verdict'),
    '*\n* The spec is consistent: its 2 requirements can hold together.\n*');
  assert.match(await text_of(page, '#spec-about'), /2 requirements and 2 checks, over the declared agents robot, env/);
  const rows = await page.$$eval('#spec-checks tbody tr', (list) => list.map((r) =>
    [r.dataset.check, r.dataset.verdict, r.querySelector('code').textContent]));
  assert.deepEqual(rows, [['reach', 'entailed', '<<robot, env>>F delivered'],
    ['never', 'not entailed', '<<robot>>G !delivered']]);
  assert.equal(await page.$('tr[data-check="reach"] .show-countermodel'), null);
  assert.ok(await page.$('#pretableau svg'), 'the requirements\' graphs are drawn');
  const before = Number(await page.$eval('body', (b) => b.dataset.finished));
  await page.click('tr[data-check="never"] .show-countermodel');
  await wait_finished(page, before + 1);
  assert.equal(await page.$eval('#countermodel', (f) => f.hidden), false);
  assert.ok(await page.$('#countermodel svg g.node'));
  assert.match(await text_of(page, '#countermodel'), /never \(line 6\) fails at the initial state/);
  assert.match(await text_of(page, '#countermodel'), /The model checker finds the requirements with the negated check true/);
  await page.screenshot({ path: join(artifacts, 'spec.png'), fullPage: true });
  assert.deepEqual(await axe_violations(page), [], 'a spec and its countermodel');
  // The fast engine answers alike, with its model and no graphs.
  await page.click('#fast');
  await decide(page, delivery);
  assert.match(await text_of(page, '#verdict'), /The spec is consistent/);
  assert.deepEqual(await page.$$eval('#spec-checks tbody tr', (list) => list.map((r) => r.dataset.verdict)),
    ['entailed', 'not entailed']);
  assert.equal(await page.$eval('#pretableau', (f) => f.hidden), true);
  assert.ok(await page.$('#model svg'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an inconsistent spec: its conflicting requirements by name and line, marked', async () => {
  const page = await open_page();
  await wait_ready(page);
  await decide(page, 'agents robot\nkeep:   <<robot>>G p\nfree:   q\nreach:  <<>>F !p');
  assert.equal(await text_of(page, '#verdict'),
    '*\n* The spec is inconsistent: its 3 requirements cannot hold together.\n*');
  assert.equal(await text_of(page, '#spec-core-sentence'), 'These 2 requirements cannot hold ' +
    'together, and without any one of them the others can: keep (line 2), reach (line 4).');
  assert.deepEqual(await page.$$eval('#spec-core-copy mark', (list) => list.map((m) =>
    [m.dataset.line, m.textContent])), [['2', 'keep:   <<robot>>G p'], ['4', 'reach:  <<>>F !p']]);
  await page.screenshot({ path: join(artifacts, 'spec-core.png'), fullPage: true });
  await page.close();
});

test('a spec with a fault: its line and column, marked; an .atl file opened', async () => {
  const page = await open_page();
  await wait_ready(page);
  const cases = [
    { text: 'agents robot\nok: p\nbad:  <<robto>>X p',
      message: "Error : unknown agent 'robto' at line 3, column 9", marked: 'r' },
    { text: 'ok: p\ncheck later: p &', message: "Error : expected a formula after '&' at line 2, column 17",
      marked: ' ' },
    { text: 'agents robot\n  p', message: /^Error : .* at line 2$/, marked: null },
    { text: 'agents robot, robot\nok: p',
      message: "Error : agent 'robot' declared twice at line 1", marked: null },
  ];
  for (const c of cases) {
    await decide(page, c.text);
    const message = (await text_of(page, '#error-text')).split('\n')[0];
    if (c.message instanceof RegExp) assert.match(message, c.message, c.text);
    else assert.equal(message, c.message, c.text);
    if (c.marked !== null) assert.equal(await text_of(page, '#error-mark'), c.marked, c.text);
    assert.equal(await page.$eval('#error-hints', (e) => e.hidden), true, c.text);
    assert.equal(await page.$eval('#spec', (e) => e.hidden), true, c.text);
    assert.equal(await text_of(page, '#status'), 'Not decided: the spec could not be read.', c.text);
    assert.equal(await page.$eval('#fast-offer', (e) => e.hidden), true, c.text);
  }
  // Opened as a .atl file, a text of bare requirements is a spec.
  const folder = mkdtempSync(join(tmpdir(), 'vorn-atl-'));
  try {
    const path = join(folder, 'plain.atl');
    writeFileSync(path, '<<1>>G p\n<<>>F ~p\n');
    const before = Number(await page.$eval('body', (b) => b.dataset.finished ?? 0));
    await (await page.$('#open-file')).uploadFile(path);
    await wait_finished(page, before + 1);
    assert.match(await text_of(page, '#file-note'), /plain\.atl, a spec/);
    assert.equal(await text_of(page, '#verdict'),
      '*\n* The spec is inconsistent: its 2 requirements cannot hold together.\n*');
    assert.match(await text_of(page, '#spec-core-sentence'), /the others can: line 1, line 2\.$/);
    // Its address reads it again as a spec.
    const again = await open_page(new URL(page.url()).hash);
    await wait_finished(again, 1);
    assert.match(await text_of(again, '#verdict'), /The spec is inconsistent/);
    await again.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an E3 removal shows the path to its eventuality, or that none is reachable', async () => {
  const page = await open_page();
  await wait_ready(page);
  for (const text of ['<<1>>G p /\\ <<>>F ~p', '<<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r']) {
    await decide(page, text);
    const e3 = await page.$$eval('#why-text li[data-vertex]', (items) => items
      .filter((li) => / by rule E3\./.test(li.firstChild.nextSibling.textContent))
      .map((li) => li.dataset.vertex));
    assert.ok(e3.length > 0, text);
    await page.click(`#why-text li[data-vertex="${e3[0]}"] > .show-removal`);
    const told = await text_of(page, '#why-shown');
    const on_path = await page.$$eval('#pretableau g.node.on-path', (l) => l.map((n) => n.dataset.vertex));
    const lines = await page.$$eval('#pretableau g.rerouted .on-path', (l) => l.map((n) => n.dataset.ends));
    const path = /The path ([S\d →]+), drawn in purple, leads to a state holding (.+?), but the coalition cannot/.exec(told);
    if (path) {
      const names = path[1].split(' → ');
      assert.deepEqual(on_path.sort(), names.slice(1).sort(), text);
      assert.deepEqual(lines, names.slice(1).map((to, i) => names[i] + ' ' + to), text);
      const last = await page.$eval(`#pretableau tr[data-vertex="${names.at(-1)}"]`, (r) => r.cells[2].textContent);
      assert.ok(last.split(' ; ').includes(path[2]), text);
    } else {
      assert.match(told, /No state that S\d+ can still reach holds /, text);
      assert.deepEqual(on_path, [], text);
    }
  }
  await page.screenshot({ path: join(artifacts, 'e3-path.png'), fullPage: true });
  await page.close();
});
