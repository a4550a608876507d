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
// screenshots and figures, default build/web-test), CHROMIUM (default
// /usr/bin/chromium).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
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

const PARSING = 'Error : a problem has occurred during parsing. Please check your formula.';
const LEXING = 'Error : a problem has occurred during lexing. Please check your formula.';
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

test('reading errors give the console message and mark where reading stopped', async () => {
  const page = await open_page();
  await wait_ready(page);
  const cases = [
    { text: '<<1>>Xp /\\ /\\ q', message: PARSING, at: 11, marked: '/' },
    { text: '<<1>>Xp /\\ ~<<1>>X', message: PARSING, at: 18, marked: ' ' },
    { text: 'p /\\ Q', message: LEXING, at: 5, marked: 'Q' },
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
  // Neither the exact engine's figures nor its graphs, but the model, whose
  // first state has the moves its formulas need (the tableau's scheme would
  // give it 9^8 move vectors, too many to build).
  assert.deepEqual(await page.$$eval('#figures, #times, #pretableau, #tableau, #model',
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
  // As built, after prestate elimination, after rounds 1 and 2, the tableau.
  assert.equal(await page.$eval('#phase-slider', (s) => s.max), '4');
  assert.deepEqual(await removed_in_drawing(page), []);
  assert.match(await text_of(page, '#phase-label'), /^1\/5: The pre-tableau as built/);
  await page.click('#phase-next');
  assert.deepEqual(await removed_in_drawing(page),
    marks((e) => e.phase === 'prestate elimination'));
  await show_step(page, 2);
  assert.match(await text_of(page, '#phase-label'), /After round 1 of state elimination/);
  assert.deepEqual(await removed_in_drawing(page),
    marks((e) => e.phase === 'prestate elimination' || e.round === 1));
  assert.ok((await removed_in_drawing(page)).includes('S2:E2'));
  await show_step(page, 4);
  assert.deepEqual(await removed_in_drawing(page), marks(() => true));
  assert.equal(await page.$eval('#phase-next', (b) => b.disabled), true);
  const s3 = eliminated.find((e) => e.vertex === 'S3');
  await page.hover('#pretableau g.node[data-vertex="S3"]');
  assert.equal((await text_of(page, '#vertex-info')).split('\n')[1],
    'Removed by rule E3 in round 2 of state elimination: ' + s3.reason);
  await page.screenshot({ path: join(artifacts, 'elimination-steps.png'), fullPage: true });
  // Back to the start: nothing removed, nothing told.
  await show_step(page, 0);
  assert.deepEqual(await removed_in_drawing(page), []);
  await page.hover('#pretableau g.node[data-vertex="S3"]');
  assert.equal((await text_of(page, '#vertex-info')).includes('Removed'), false);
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

test('drawings are fitted to their box, and zoom, pan and fit again', async () => {
  // A pre-tableau wider than its box: eight states side by side.
  const text = '(p1 \\/ q1) /\\ (p2 \\/ q2) /\\ (p3 \\/ q3)';
  const page = await open_page('#f=' + encodeURIComponent(text));
  await wait_finished(page, 1);
  const drawing = '#pretableau .drawing';
  const fitted = await page.$eval(drawing, (d) => {
    const svg = d.querySelector('svg');
    // Graphviz draws in points: 4/3 of a pixel each.
    const natural = svg.viewBox.baseVal.width * 4 / 3;
    return { zoom: d.dataset.zoom, fits: svg.getBoundingClientRect().width <= d.clientWidth + 1,
      wider: natural > d.clientWidth };
  });
  assert.deepEqual(fitted, { zoom: '1.000', fits: true, wider: true });
  const view = () => page.$eval(drawing + ' svg', (svg) => svg.getAttribute('viewBox'));
  const whole = await view();
  await page.click('#pretableau .zoom-in');
  assert.ok(Number(await page.$eval(drawing, (d) => d.dataset.zoom)) > 1);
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
  await page.screenshot({ path: join(artifacts, 'zoomed.png'), fullPage: true });
  await page.click('#pretableau .zoom-fit');
  assert.equal(await view(), whole);
  assert.equal(await page.$eval(drawing, (d) => d.dataset.zoom), '1.000');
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
