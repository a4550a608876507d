'use strict';
// The page: reads a formula, has a worker decide it with VORN compiled to
// WebAssembly, shows the verdict, the counts and the phase times in the words
// of the console program, and has a second worker draw both graphs and, for a
// satisfiable formula, the game model. A checkbox has the fast engine decide
// instead, for formulas too large for the exact engine: its figures and its
// model, no graphs. The graphs' view is in graph_view.js, the slider's steps
// in steps.js, the explanation in explain_view.js, the hints on reading
// errors in reading_hints.js, the pictures saved in exports.js, the examples'
// groups and verdicts in examples.js.

// The console's message when a decision fails in an unforeseen way; the page
// also shows it when the worker runs out of memory or stack.
const UNEXPECTED_ERROR = 'Error : an unexpected error has occurred.';

const $ = (id) => document.getElementById(id);

// A worker that answers one request at a time and can be ended at any moment;
// `make` builds a fresh one.
class Worker_slot {
  constructor(make) {
    this.make = make;
    this.worker = null;
  }
  get current() {
    if (!this.worker) this.worker = this.make();
    return this.worker;
  }
  end() {
    if (this.worker) this.worker.terminate();
    this.worker = null;
  }
}

// Decisions: one worker per formula. The next worker is started as soon as
// the previous one is done, so that it is ready when the next formula comes.
class Decider {
  // on_ready receives the worker's {examples, fast_available}.
  constructor(module, on_ready) {
    this.module = module;
    this.on_ready = on_ready;
    this.slot = new Worker_slot(() => this.start_worker());
    this.ready = null;
    this.abandon = null; // rejects the decision under way, when stopped
    this.slot.current; // warm the first worker
  }

  start_worker() {
    const worker = new Worker('decision_worker.js');
    this.ready = new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        if (event.data.kind === 'ready') {
          this.on_ready(event.data);
          resolve();
        } else {
          reject(new Error(event.data.reason));
        }
      };
      worker.onerror = (event) => reject(new Error(event.message));
    });
    this.ready.catch(() => {});
    worker.postMessage({ kind: 'start', module: this.module });
    return worker;
  }

  // Resolves with the parsed JSON of the decision, or with null when the
  // worker failed (trap, abort, memory); rejects when stopped. options:
  // {with_graphs, with_model} for the exact engine, or {fast: true}.
  decide(text, options) {
    return this.ask('decide', 'decided', text, options);
  }

  // The same for the questions of a spec file.
  ask_spec(text, options) {
    return this.ask('ask_spec', 'asked', text, options);
  }

  ask(kind, reply, text, options) {
    const worker = this.slot.current;
    return new Promise((resolve, reject) => {
      this.abandon = reject;
      const done = (value) => {
        this.abandon = null;
        this.slot.end();
        this.slot.current; // the next one starts loading now
        resolve(value);
      };
      this.ready.then(() => {
        worker.onmessage = (event) => {
          if (event.data.kind === reply) {
            done(JSON.parse(event.data.json));
          } else {
            console.warn('the decision failed:', event.data.reason);
            done(null);
          }
        };
        worker.onerror = (event) => {
          event.preventDefault();
          console.warn('the decision worker failed:', event.message);
          done(null);
        };
        worker.postMessage({ kind, text, ...options });
      }, () => done(null));
    });
  }

  // Resolves with the parsed JSON of a coalition-logic problem's reading;
  // rejects when the worker fails. The worker stays for the next decision.
  read_cl_problem(text) {
    const worker = this.slot.current;
    return this.ready.then(() => new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        if (event.data.kind === 'cl_problem') resolve(JSON.parse(event.data.json));
        else reject(new Error(event.data.reason));
      };
      worker.postMessage({ kind: 'read_cl_problem', text });
    }));
  }

  stop() {
    this.slot.end();
    if (this.abandon) this.abandon(new Error('stopped'));
    this.abandon = null;
    this.slot.current;
  }
}

// Graph layouts, in a worker that lives until a drawing is stopped.
class Drawer {
  constructor() {
    this.slot = new Worker_slot(() => new Worker('drawing_worker.js'));
    this.pending = new Map();
    this.next_id = 1;
  }
  svg_of(dot) {
    const worker = this.slot.current;
    const id = this.next_id++;
    worker.onmessage = (event) => {
      const job = this.pending.get(event.data.id);
      if (!job) return;
      this.pending.delete(event.data.id);
      if (event.data.error) job.reject(new Error(event.data.error));
      else job.resolve(event.data.svg);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.abandon_all(new Error(event.message || 'drawing failed'));
      this.slot.end();
    };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      worker.postMessage({ id, dot });
    });
  }
  abandon_all(error) {
    for (const job of this.pending.values()) job.reject(error);
    this.pending.clear();
  }
  stop() {
    if (this.pending.size === 0) return;
    this.slot.end();
    this.abandon_all(new Error('stopped'));
  }
}

// The formula is kept in the address as #f=<url-encoded formula>, followed
// by &engine=fast when the fast engine decides it, and by
// &read=spec for an opened spec file (a pasted one is
// told by its text). Gives {text, fast, spec}, or null.
function formula_in_address() {
  const match = /^#f=([^&]*)(&engine=fast)?(&read=spec)?$/s.exec(location.hash);
  if (!match) return null;
  try {
    return { text: decodeURIComponent(match[1]), fast: match[2] !== undefined,
      spec: match[3] !== undefined };
  } catch {
    return null;
  }
}

function keep_in_address(text, fast, spec) {
  const hash = '#f=' + encodeURIComponent(text) + (fast ? '&engine=fast' : '') +
    (spec ? '&read=spec' : '');
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

// The index in a JavaScript string of a byte offset into its UTF-8 form.
function index_of_byte_offset(text, offset) {
  const bytes = new TextEncoder().encode(text);
  return new TextDecoder().decode(bytes.subarray(0, offset)).length;
}

function count_text(n, one, many) {
  return n + ' ' + (n === 1 ? one : many);
}

// The browser's clock is coarse (a tenth of a millisecond at best): times
// are shown to that precision.
function seconds_text(seconds) {
  return seconds.toFixed(4);
}

// A vertex as the first line of its listing in "vorn -v".
function vertex_line(vertex) {
  const consistency = vertex.kind === 'state'
    ? ' (' + (vertex.inconsistent ? 'Inconsistant' : 'Consistant') + ') ' : '';
  return vertex.name + consistency + ': ' + vertex.formulae;
}

// How a removal is told beside the vertex's line.
function removal_text(entry) {
  return 'Removed by ' + (entry.rule === 'prestate' ? 'prestate elimination'
    : 'rule ' + entry.rule + ' in round ' + entry.round + ' of state elimination') +
    ': ' + entry.reason;
}

class Page {
  constructor(decider_module) {
    this.formula = $('formula');
    this.decide_button = $('decide');
    this.stop_button = $('stop');
    this.examples = $('examples');
    this.fast = $('fast');
    this.status = $('status');
    this.drawer = new Drawer();
    this.decider = new Decider(decider_module, (info) => {
      this.fill_examples(info.examples);
      this.offer_fast_engine(info.fast_available);
    });
    this.running = false;
    this.opened_spec = false; // the box holds an opened .atl file
    this.finished = 0;
    this.run_number = 0;
    this.download_urls = [];
    this.chosen = null;

    this.decide_button.addEventListener('click', () => this.decide());
    this.stop_button.addEventListener('click', () => this.stop());
    this.formula.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
        event.preventDefault();
        this.decide();
      }
    });
    this.formula.addEventListener('input', () => {
      this.formula.classList.remove('has-error');
      $('file-note').textContent = ''; // the box no longer holds what was opened
      this.opened_spec = false;
    });
    this.listen_to_examples();
    window.addEventListener('hashchange', () => this.decide_from_address());
    this.steps = [];
    this.step_removals = new Map(); // name -> removal, at the step shown
    this.pointed = null; // what the vertex under the pointer tells
    $('phase-slider').addEventListener('input', () => this.show_step(Number($('phase-slider').value)));
    $('phase-back').addEventListener('click', () => this.show_step(this.step - 1));
    $('phase-next').addEventListener('click', () => this.show_step(this.step + 1));
    $('copy-link').addEventListener('click', () => this.copy_link());
    $('open-file').addEventListener('change', () => {
      const file = $('open-file').files[0];
      if (file) this.open_file(file);
    });
    $('read-clf').addEventListener('click', () =>
      this.use_cl_problem(this.formula.value, 'The box'));
    $('use-fast').addEventListener('click', () => {
      this.fast.checked = true;
      this.decide();
    });
    for (const id of ['pretableau', 'tableau']) {
      $(id).querySelector('.show-sets').addEventListener('change', () => this.redraw(id));
    }
  }

  // A file opened: a coalition-logic problem (its name ends in .clf) is
  // read as one; any other file is a formula. Either is then decided.
  async open_file(file) {
    if (this.running) return;
    const text = await file.text();
    if (/\.clf$/i.test(file.name)) {
      await this.use_cl_problem(text, file.name);
      return;
    }
    this.formula.value = text.trimEnd();
    this.opened_spec = /\.atl$/i.test(file.name);
    $('file-note').textContent = 'Opened ' + file.name +
      (this.opened_spec ? ', a spec: its questions are answered below.' : '.');
    this.decide();
  }

  // The formula of a coalition-logic problem in the box, and decided; or
  // why the text is no such problem.
  async use_cl_problem(text, source) {
    if (this.running) return;
    const note = $('file-note');
    let problem;
    try {
      problem = await this.decider.read_cl_problem(text);
    } catch (error) {
      note.textContent = source + ' could not be read: ' + error.message;
      return;
    }
    if (problem.error !== null) {
      note.textContent = source + ' does not read as a coalition-logic problem: ' +
        problem.error + '.';
      return;
    }
    this.formula.value = problem.formula;
    note.textContent = source + ' holds a coalition-logic problem of ' +
      count_text(problem.clauses, 'clause', 'clauses') +
      (problem.agents.length === 0 ? ' with no agent' : ' over agents ' + problem.agents.join(', ')) +
      ': the box now holds its formula, which vorn-check -F ' +
      'decides for it.';
    this.decide();
  }

  // The address of the formula in the box, to the clipboard (or shown for
  // the user to copy, where the browser refuses the clipboard).
  async copy_link() {
    keep_in_address(this.formula.value, this.fast.checked, this.opened_spec);
    const told = $('copy-told');
    try {
      await navigator.clipboard.writeText(location.href);
      told.textContent = 'The link is copied.';
    } catch {
      told.textContent = 'Copy this link: ' + location.href;
    }
  }

  // A graph drawn again, with or without its formula sets.
  async redraw(id) {
    if (this.running || !this.result || !this.result[id]) return;
    const figure = $(id);
    for (const controls of figure.querySelectorAll('.zoom')) controls.remove();
    figure.querySelector('.drawing').textContent = '';
    const run = this.run_number;
    this.set_state('drawing');
    await this.draw_graph(figure, id, this.result[id], run);
    if (run === this.run_number) this.set_state('done');
  }

  // A pick with the mouse decides the example. The arrow keys on the closed
  // list only move through it, showing each example in the box; Enter
  // decides the one shown.
  listen_to_examples() {
    let browsing = false;
    this.examples.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && this.examples.value !== '') {
        event.preventDefault();
        this.pick_example();
      } else if (/^(Arrow|Page|Home|End)/.test(event.key)) {
        browsing = true;
      }
    });
    this.examples.addEventListener('change', () => {
      if (this.examples.value === '') return;
      this.describe_example();
      if (browsing) {
        browsing = false;
        this.formula.value = this.examples.value;
        return;
      }
      this.pick_example();
    });
  }

  // What the example shown in the list shows, under the list.
  describe_example() {
    const option = this.examples.selectedOptions[0];
    const number = option ? [...this.examples.options].indexOf(option) : 0;
    $('example-description').textContent = number > 0
      ? 'Example ' + number + ': ' + option.dataset.description : '';
  }

  pick_example() {
    this.formula.value = this.examples.value;
    this.examples.value = ''; // the same example can be picked again
    this.decide();
  }

  // The examples in the program's order, in groups of what they show; each
  // gets its verdict (label_examples) once a worker of its own has decided
  // them all.
  fill_examples(list) {
    if (this.examples.options.length > 1) return;
    let group = null;
    list.forEach((text, i) => {
      const heading = EXAMPLE_GROUPS.find((g) => g.first === i + 1);
      if (heading) {
        group = document.createElement('optgroup');
        group.label = heading.label;
        this.examples.append(group);
      }
      const option = document.createElement('option');
      option.value = text;
      option.textContent = (i + 1) + '. ' + text;
      option.title = EXAMPLE_DESCRIPTIONS[i];
      option.dataset.description = EXAMPLE_DESCRIPTIONS[i];
      (group ?? this.examples).append(option);
    });
    this.examples.disabled = false;
    this.example_texts = list;
  }

  // Decides the examples, once, when the page has nothing else to do: at
  // start, or after the decision that the address asked for.
  label_examples() {
    if (!this.example_texts || this.examples.dataset.verdicts !== undefined) return;
    this.examples.dataset.verdicts = 'deciding';
    example_verdicts(this.decider.module, this.example_texts).then((verdicts) => {
      const options = [...this.examples.options].slice(1);
      verdicts.forEach((verdict, i) => {
        if (verdict && options[i]) options[i].textContent += ' (' + verdict + ')';
      });
      this.examples.dataset.verdicts = 'shown';
    }, (error) => console.warn('the examples could not be decided:', error.message));
  }

  offer_fast_engine(available) {
    this.fast.disabled = !available;
    if (!available) {
      this.fast.checked = false;
      $('fast-choice').title = 'This build of the page has no fast engine.';
    }
  }

  start() {
    this.set_state('ready');
    this.status.textContent = 'Ready.';
    if (!this.decide_from_address()) {
      this.formula.focus();
      this.label_examples();
    }
  }

  decide_from_address() {
    const address = formula_in_address();
    if (address === null) return false;
    this.formula.value = address.text;
    this.fast.checked = address.fast && !this.fast.disabled;
    this.opened_spec = address.spec;
    this.decide();
    return true;
  }

  // The page's state is also kept in <body data-state>, with the number of
  // decisions shown so far in <body data-finished>: what the tests wait for.
  set_state(state) {
    this.running = state === 'deciding' || state === 'drawing';
    this.decide_button.disabled = this.running;
    this.stop_button.disabled = !this.running;
    document.body.dataset.state = state;
    if (state === 'done') document.body.dataset.finished = String(++this.finished);
    if (state === 'done' || state === 'stopped') this.label_examples();
  }

  async decide() {
    if (this.running) return;
    const text = this.formula.value;
    const fast = this.fast.checked;
    keep_in_address(text, fast, this.opened_spec);
    const run = ++this.run_number;
    this.set_state('deciding');
    this.clear_results();
    const started = performance.now();
    const tell_elapsed = () => {
      this.status.textContent = 'Deciding… ' +
        ((performance.now() - started) / 1000).toFixed(1) + ' s elapsed';
    };
    tell_elapsed();
    const ticking = setInterval(tell_elapsed, 100);
    const options = fast ? { fast: true, with_model: true } : { with_graphs: true, with_model: true };
    const spec = this.opened_spec || looks_like_spec(text);
    let result;
    try {
      result = spec
        ? this.decision_of_spec(await this.decider.ask_spec(text, options), text)
        : await this.decider.decide(text, options);
    } catch {
      return; // stopped: stop() has told the user
    } finally {
      clearInterval(ticking);
    }
    if (run !== this.run_number) return;
    const elapsed = performance.now() - started;
    if (result === null) {
      this.show_error(UNEXPECTED_ERROR, text, null, null, fast);
    } else if (result.verdict === 'error') {
      this.show_error(result.message, text, result.error_position, result.failure ?? null, fast,
        spec);
    } else {
      this.show_outcome(result);
      if (spec) this.show_spec(text);
    }
    performance.mark('vorn-verdict');
    const failed = result === null || result.verdict === 'error';
    const decided = failed
      ? (result !== null && ((result.error_position ?? null) !== null || result.failure)
        ? 'Not decided: the ' + (spec ? 'spec' : 'formula') + ' could not be read.'
        : 'Not decided: the decision failed after ' + Math.round(elapsed) + ' ms.')
      : 'Decided in ' + Math.round(elapsed) + ' ms elapsed (in this page)' +
        (fast ? ' by the fast engine.' : '.');
    this.status.textContent = decided;
    if (!failed &&
        (result.engine === 'exact' || result.model || result.model_problem)) {
      this.status.textContent += ' Drawing…';
      this.set_state('drawing');
      await this.draw_graphs(result, run);
      if (run !== this.run_number) return;
      this.status.textContent = decided;
    }
    this.set_state('done');
  }

  stop() {
    if (!this.running) return;
    this.run_number++;
    this.decider.stop();
    this.drawer.stop();
    this.set_state('stopped');
    this.status.textContent = 'Stopped.';
  }

  clear_results() {
    $('error').hidden = true;
    $('outcome').hidden = true;
    $('graphs').hidden = true;
    this.formula.classList.remove('has-error');
    for (const url of this.download_urls) URL.revokeObjectURL(url);
    this.download_urls = [];
    this.chosen = null;
    $('vertex-info').textContent = '';
    $('model').hidden = true;
    $('core').hidden = true;
    $('spec').hidden = true;
    $('countermodel').hidden = true;
    this.spec = null;
    $('phases').hidden = true;
    $('why').hidden = true;
    $('copy-told').textContent = '';
    this.result = null;
    this.steps = [];
    this.step_removals = new Map();
    this.pointed = null;
    for (const controls of document.querySelectorAll('#graphs .zoom')) controls.remove();
    for (const id of ['pretableau', 'tableau', 'model']) {
      const figure = $(id);
      figure.querySelector('.graph-note').textContent = '';
      figure.querySelector('.drawing').textContent = '';
    }
  }

  // The message of the console, and for a reading error the place where
  // reading stopped: selected in the box and marked in a copy of the text.
  // Below it, what the page can tell more: hints on the reading error, or,
  // when the exact engine failed, the offer of the fast engine.
  show_error(message, text, byte_offset, failure, fast, spec = false) {
    const error_text = $('error-text');
    error_text.textContent = message;
    // A failure the decision describes is one of reading (too deep included).
    const read_failed = (byte_offset !== null && byte_offset !== undefined) || failure !== null;
    // A spec's messages name the line and column themselves.
    const hints = !spec && (read_failed || text.trim() === '')
      ? reading_hints(text, failure, message) : [];
    const list = $('error-hints');
    list.textContent = '';
    for (const hint of hints) {
      const item = document.createElement('li');
      item.textContent = hint;
      list.append(item);
    }
    list.hidden = hints.length === 0;
    $('fast-offer').hidden = read_failed || fast || this.fast.disabled;
    $('clf-offer').hidden = !read_failed || spec || !looks_like_cl_problem(text);

    if (byte_offset !== null && byte_offset !== undefined) {
      const at = index_of_byte_offset(text, byte_offset);
      const end = Math.min(text.length, at + 1);
      const copy = document.createElement('div');
      copy.className = 'error-copy';
      const mark = document.createElement('mark');
      mark.id = 'error-mark';
      mark.dataset.offset = String(at);
      // At the end of the text the mark is a blank after it.
      mark.textContent = at < text.length ? text.slice(at, end) : ' ';
      copy.append(text.slice(0, at), mark, text.slice(end));
      error_text.append('\n', copy);
      this.formula.classList.add('has-error');
      this.formula.focus();
      this.formula.setSelectionRange(at, end);
    }
    $('error').hidden = false;
  }

  // The answers about a spec as a decision that the page shows as
  // any other (that of its requirements' consistency), the answers kept
  // aside for show_spec; an error, at its line and column.
  decision_of_spec(answers, text) {
    if (answers === null) return null;
    if (answers.error !== null) {
      const at = answers.error.line === null ? null
        : byte_offset_of_place(text, answers.error.line, answers.error.column);
      // A fault of the text is one of reading, as for a formula.
      return { verdict: 'error', message: 'Error : ' + answers.error.message, error_position: at,
        failure: answers.error.kind === 'reading' ? { kind: 'spec' } : null };
    }
    this.spec = answers;
    return answers.consistency.decision;
  }

  show_spec(text) {
    const answers = this.spec;
    const decision = answers.consistency.decision;
    $('verdict').textContent = '*\n* ' + consistency_words(answers.consistency,
      answers.requirements.length) + '\n*';
    const agents = (list) => (list.length === 1 ? ' agent ' : ' agents ') + list.join(', ');
    $('spec-about').textContent = count_text(answers.requirements.length, 'requirement',
      'requirements') + ' and ' + (answers.checks.length === 0 ? 'no check'
      : count_text(answers.checks.length, 'check', 'checks')) +
      (answers.agents.length > 0 ? ', over the declared' + agents(answers.agents)
        : decision.agent_names.length > 0 ? ', over the' + agents(decision.agent_names)
          : '') + '. The graphs below are those of the requirements together.';
    const checks = $('spec-checks-holder');
    checks.textContent = '';
    if (answers.checks.length > 0)
      checks.append(checks_table(answers.checks, (check) => this.show_countermodel(check)));
    const core = $('spec-core');
    core.textContent = '';
    if (answers.core && answers.core.length > 0)
      core.append(element('p', { id: 'spec-core-sentence', text: core_sentence(answers.core) }),
        core_copy(text, answers.core));
    else if (answers.core_problem)
      core.append(element('p', { text: 'The conflicting requirements could not be found: ' +
        answers.core_problem + '.' }));
    $('spec').hidden = false;
  }

  // The model of the requirements where a check fails at the initial state.
  async show_countermodel(check) {
    if (this.running) return;
    const figure = $('countermodel');
    figure.hidden = false;
    figure.querySelector('.countermodel-about').textContent = 'A model of the requirements ' +
      'where ' + check.name + ' (line ' + check.line + ') fails at the initial state: ' +
      check.text + '.';
    figure.querySelector('.drawing').textContent = '';
    for (const controls of figure.querySelectorAll('.zoom')) controls.remove();
    const model = check.decision.model;
    const checked = model.certified
      ? 'The model checker finds the requirements with the negated check true at the initial state. '
      : 'The model checker does not confirm this model: it is wrong. ';
    const run = this.run_number;
    this.set_state('drawing');
    const drawing = await this.draw_dot(figure, 'countermodel', model.dot, model.dot, model.states,
      [count_text(model.states, 'state', 'states') + '. ', checked,
        this.download_link(model.json, 'countermodel.json', 'application/json', 'json-download',
          'Model file'), ' '], run);
    if (run !== this.run_number) return;
    if (drawing) new Zoom(drawing);
    this.set_state('done');
    figure.scrollIntoView({ block: 'start' });
  }

  show_outcome(result) {
    const verdict = $('verdict');
    verdict.className = result.verdict;
    verdict.textContent = '*\n* ' + result.message + '\n*';
    const fast = result.engine === 'fast';
    $('counts').hidden = fast;
    $('times').hidden = fast;
    $('fast-figures').hidden = !fast;
    if (fast) {
      for (const [key, value] of Object.entries(result.fast))
        $('fast-' + key.replaceAll('_', '-')).textContent =
          key === 'seconds' ? seconds_text(value) : String(value);
    } else {
      for (const [key, value] of Object.entries(result.counts))
        $(key.replaceAll('_', '-')).textContent = String(value);
      $('construction-seconds').textContent = seconds_text(result.seconds.construction);
      $('prestate-elimination-seconds').textContent =
        seconds_text(result.seconds.prestate_elimination);
      $('state-elimination-seconds').textContent = seconds_text(result.seconds.state_elimination);
    }
    this.show_core(result);
    $('outcome').hidden = false;
  }

  // The conflicting conjuncts of an unsatisfiable formula, marked in a copy
  // of its text.
  show_core(result) {
    const core = result.core;
    if (!core || core.length === 0) return;
    const text = this.formula.value;
    const copy = $('core-copy');
    copy.textContent = '';
    let at = 0;
    for (const span of core) {
      const first = index_of_byte_offset(text, span.first - 1);
      const last = index_of_byte_offset(text, span.last);
      const mark = document.createElement('mark');
      mark.className = 'core-mark';
      mark.textContent = text.slice(first, last);
      copy.append(text.slice(at, first), mark);
      at = last;
    }
    copy.append(text.slice(at));
    const quoted = core.map((span) => span.text).join(', ');
    $('core-sentence').textContent = core.length === 1
      ? 'This conjunct alone cannot hold: ' + quoted + '.'
      : 'These ' + core.length + ' conjuncts cannot hold together, and without any one of ' +
        'them the others can: ' + quoted + '.';
    $('core').hidden = false;
  }

  // The fast engine has no tableau to draw: its model alone.
  async draw_graphs(result, run) {
    $('graphs').hidden = false;
    this.result = result;
    this.result_eliminated = result.eliminated;
    const tableaux = result.engine === 'exact';
    for (const id of ['graphs-hint', 'pretableau', 'tableau']) $(id).hidden = !tableaux;
    $('vertex-info').hidden = !tableaux && !result.model;
    this.show_why(result);
    this.offer_listing(result);
    for (const id of tableaux ? ['pretableau', 'tableau'] : []) {
      if (run !== this.run_number) return;
      await this.draw_graph($(id), id, result[id], run);
    }
    if (run !== this.run_number) return;
    if (result.model || result.model_problem) await this.draw_model(result, run);
  }

  // The listing of both graphs that "vorn -o -v" prints, to read and to save.
  offer_listing(result) {
    const holder = $('listing');
    holder.hidden = result.engine !== 'exact';
    holder.open = false;
    const text = $('listing-text');
    const note = $('listing-note');
    note.textContent = '';
    text.textContent = result.listing ?? '';
    text.hidden = !result.listing;
    if (result.listing)
      note.append(this.download_link(result.listing, 'listing.txt', 'text/plain',
        'full-listing-download', 'Save it'));
    else
      note.textContent = 'This listing is too long for the page: vorn -o -v prints it.';
  }

  // "Why", in words, and the trace of removals as a table.
  show_why(result) {
    const why = $('why');
    why.querySelector('.why-body').textContent = '';
    const words = why_in_words(result, (name) => this.show_removal(name));
    why.hidden = words === null;
    if (words === null) return;
    why.querySelector('.why-body').append(words);
    if (result.eliminated.length > 0) {
      const trace = document.createElement('details');
      trace.id = 'trace';
      const summary = document.createElement('summary');
      summary.textContent = 'Every removal, in order (' + result.eliminated.length + ')';
      trace.append(summary, trace_table(result.eliminated));
      why.querySelector('.why-body').append(trace);
    }
  }

  download_link(text, file_name, type, class_name, description) {
    const url = URL.createObjectURL(text instanceof Blob ? text : new Blob([text], { type }));
    this.download_urls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = file_name;
    link.className = class_name;
    link.textContent = description + ' (' + file_name + ')';
    return link;
  }

  dot_link(dot, name) {
    return this.download_link(dot, name + '.dot', 'text/vnd.graphviz', 'dot-download',
      'DOT');
  }

  // Draws the page's DOT of a graph in the figure after the note's text and
  // links, unless it is too large: then the note says so, with the table
  // of vertices. Resolves with the drawing, or null.
  async draw_dot(figure, name, dot, shown_dot, vertex_count, note_items, run) {
    const note = figure.querySelector('.graph-note');
    const drawing = figure.querySelector('.drawing');
    note.textContent = '';
    if (too_large_to_draw(vertex_count, shown_dot)) {
      note.append(...note_items, 'Too large to draw here: ' + drawing_limit_text() +
        ', and this one has ' + count_text(vertex_count, 'vertex', 'vertices') + ' and ' +
        shown_dot.length.toLocaleString('en') + ' characters. ', this.dot_link(dot, name));
      figure.classList.add('not-drawn');
      return null;
    }
    figure.classList.remove('not-drawn');
    note.append(...note_items, this.dot_link(dot, name));
    let svg;
    try {
      svg = await this.drawer.svg_of(shown_dot);
    } catch (error) {
      if (run === this.run_number) note.append(' The drawing failed: ' + error.message);
      return null;
    }
    if (run !== this.run_number) return null;
    drawing.innerHTML = svg;
    const picture = drawing.querySelector('svg');
    picture.dataset.whole = picture.getAttribute('viewBox');
    picture.setAttribute('role', 'group');
    picture.setAttribute('aria-label', figure.querySelector('figcaption').textContent +
      ': the table of vertices below tells the same');
    note.append(' ', picture_buttons(name, drawing));
    return drawing;
  }

  async draw_graph(figure, name, graph, run) {
    const size = graph.vertices.length === 0 ? 'Empty: no state is left. '
      : count_text(graph.vertices.length, 'vertex', 'vertices') + ', ' +
        count_text(graph.edges, 'edge', 'edges') + '. ';
    const listing = this.download_link(graph.vertices.map(vertex_line).join('\n') + '\n',
      name + '.txt', 'text/plain', 'listing-download', 'Vertices as text');
    const sets = figure.querySelector('.show-sets');
    const shown_dot = display_dot(graph.dot, { names_only: !sets.checked });
    this.show_vertex_table(figure, name, graph);
    const drawing = await this.draw_dot(figure, name, graph.dot, shown_dot,
      graph.vertices.length, [size, listing, ' '], run);
    if (!drawing) {
      figure.querySelector('.table-of-vertices').open = true;
      return;
    }
    const removals = name === 'pretableau' ? this.step_removals : new Map();
    this.connect_vertices(drawing, graph, (vertex) => {
      const removal = removals.get(vertex.name);
      return vertex_line(vertex) + (removal ? '\n' + removal_text(removal) : '');
    });
    new Zoom(drawing);
    if (name === 'pretableau' && this.result_eliminated) this.offer_steps(drawing, graph);
  }

  show_vertex_table(figure, name, graph) {
    const holder = figure.querySelector('.table-of-vertices');
    for (const old of holder.querySelectorAll('.vertex-table')) old.remove();
    holder.open = false;
    if (graph.vertices.length === 0) {
      holder.hidden = true;
      return;
    }
    holder.hidden = false;
    const removals = name === 'pretableau' && this.result_eliminated
      ? new Map(this.result_eliminated.map((e) => [e.vertex, e])) : null;
    holder.append(vertex_table(graph, name, removals));
  }

  // The removal of a vertex shown in the pre-tableau: the step just before
  // it, the vertex outlined, the removals its reason rests on and, for rule
  // E3, the states it could still reach, marked. Without a drawing, its row
  // of the table.
  show_removal(name) {
    const figure = $('pretableau');
    const told = $('why-shown');
    if (!this.step_drawing) {
      const holder = figure.querySelector('.table-of-vertices');
      holder.open = true;
      const row = holder.querySelector(`tr[data-vertex="${name}"]`);
      if (row) row.scrollIntoView({ block: 'center' });
      told.textContent = 'The pre-tableau is not drawn: its row in the table of vertices is shown.';
      return;
    }
    const removals = new Map(this.result_eliminated.map((entry, order) => [entry.vertex, { entry, order }]));
    const index = this.steps.findIndex((s) => s.removed?.some((e) => e.vertex === name));
    if (index < 1 || !removals.has(name)) return;
    this.show_step(index - 1);
    const { entry } = removals.get(name);
    const causes = new Set(causes_of(entry, removals));
    const reachable = entry.rule === 'E3'
      ? reachable_before(name, removals, this.successors) : new Set();
    const sought = entry.rule === 'E3'
      ? eventuality_path(entry, removals, this.successors, this.result.pretableau.vertices) : null;
    const path = new Set(sought?.path ?? []);
    for (const node of this.step_drawing.querySelectorAll('g.node[data-vertex]')) {
      const vertex = node.dataset.vertex;
      node.classList.toggle('explained', vertex === name);
      node.classList.toggle('cause', causes.has(vertex));
      node.classList.toggle('reachable', vertex !== name && reachable.has(vertex));
      node.classList.toggle('on-path', vertex !== name && path.has(vertex));
    }
    const steps = new Set((sought?.path ?? []).slice(1).map((to, i) => sought.path[i] + ' ' + to));
    for (const line of this.step_drawing.querySelectorAll('g.rerouted [data-ends]'))
      line.classList.toggle('on-path', steps.has(line.dataset.ends));
    told.textContent = name + ' is outlined at step ' + index + ', before its removal' +
      (causes.size > 0 ? '; what it rests on is marked red' : '') +
      (entry.rule === 'E3' ? '; the states it could still reach are marked green' : '') + '.' +
      (sought ? ' ' + path_words(name, sought) : '');
    figure.scrollIntoView({ block: 'start' });
  }

  // The slider over the steps of construction, then of elimination.
  offer_steps(drawing, graph) {
    this.successors = state_successors(graph);
    this.steps = [...construction_steps(graph), ...elimination_steps(this.result_eliminated)];
    this.step_drawing = drawing;
    const slider = $('phase-slider');
    slider.max = String(this.steps.length - 1);
    $('phases').hidden = false;
    this.show_step(this.steps.findIndex((s) => s.removed !== undefined));
  }

  show_step(index) {
    if (index < 0 || index >= this.steps.length) return;
    this.step = index;
    $('phase-slider').value = String(index);
    $('phase-back').disabled = index === 0;
    $('phase-next').disabled = index === this.steps.length - 1;
    const step = this.steps[index];
    const building = step.removed === undefined;
    this.step_removals.clear();
    for (const entry of step.removed ?? []) this.step_removals.set(entry.vertex, entry);
    $('phase-label').textContent = (index + 1) + '/' + this.steps.length + ': ' + step.label +
      (building ? '' : ' (' + count_text(step.removed.length, 'vertex', 'vertices') + ' removed)');
    for (const node of this.step_drawing.querySelectorAll('g.node[data-vertex]')) {
      const name = node.dataset.vertex;
      node.classList.toggle('not-built', building && !step.built.has(name));
      node.classList.toggle('newly-built', building && step.added.has(name));
      const removal = this.step_removals.get(name);
      node.classList.toggle('removed', removal !== undefined);
      node.dataset.rule = removal ? removal.rule : '';
      let mark = node.querySelector('text.rule-mark');
      if (removal && !mark) {
        const box = node.getBBox();
        mark = document.createElementNS('http://www.w3.org/2000/svg', 'text');
        mark.setAttribute('class', 'rule-mark');
        mark.setAttribute('x', String(box.x + box.width - 2));
        mark.setAttribute('y', String(box.y + 2));
        mark.setAttribute('text-anchor', 'end');
        node.append(mark);
      }
      if (mark) mark.textContent = removal ? removal.rule : '';
    }
    for (const node of this.step_drawing.querySelectorAll('g.node.explained, g.node.cause, g.node.reachable, g.node.on-path'))
      node.classList.remove('explained', 'cause', 'reachable', 'on-path');
    $('why-shown').textContent = '';
    const rerouted = !building && step.removed.some((e) => e.rule === 'prestate');
    for (const edge of this.step_drawing.querySelectorAll('g.edge[data-ends]')) {
      const [from, to] = edge.dataset.ends.split(' ');
      edge.classList.toggle('not-built', building && !(step.built.has(from) && step.built.has(to)));
      edge.classList.toggle('through-prestate', rerouted);
    }
    draw_rerouted_edges(this.step_drawing, this.successors, rerouted ? this.step_removals : null);
    // A vertex pointed at is told anew at this step.
    if (this.pointed) $('vertex-info').textContent = this.pointed();
  }

  // The model of a satisfiable formula: its size, what the model checker
  // says of it, its JSON file to download, and its drawing.
  async draw_model(result, run) {
    const figure = $('model');
    figure.hidden = false;
    const model = result.model;
    if (!model) {
      figure.querySelector('.graph-note').textContent =
        'No model could be built: ' + result.model_problem + '.';
      return;
    }
    const checked = model.certified
      ? 'The model checker finds the formula true at the initial state. '
      : 'The model checker finds the formula false at the initial state: this model is wrong. ';
    const size = count_text(model.states, 'state', 'states') + ' (' +
      model.states_before_shrinking + ' before shrinking), built and checked in ' +
      seconds_text(model.seconds) + ' s. ';
    const json_link = this.download_link(model.json, 'model.json', 'application/json',
      'json-download', 'Model file');
    const drawing = await this.draw_dot(figure, 'model', model.dot, model.dot, model.states,
      [size, checked, json_link, ' '], run);
    if (!drawing) return;
    this.connect_model_states(drawing, model);
    new Zoom(drawing);
  }

  // Pointing at a state of the model lists the formula's subformulas that
  // hold there, as the model checker finds them.
  connect_model_states(drawing, model) {
    const info = $('vertex-info');
    for (const node of drawing.querySelectorAll('g.node')) {
      const title = node.querySelector('title');
      const match = title && /^s(\d+)$/.exec(title.textContent);
      if (!match || !model.holds) continue;
      const holds = model.holds[Number(match[1])] ?? [];
      const line = 'Model state ' + match[1] + ': ' + (holds.length === 0
        ? 'no subformula of the formula holds here.'
        : 'these subformulas of the formula hold here:\n  ' + holds.join('\n  '));
      node.dataset.state = match[1];
      node.addEventListener('mouseenter', () => { info.textContent = line; });
      node.addEventListener('mouseleave', () => {
        info.textContent = this.chosen ? this.chosen.line : '';
      });
      make_focusable(node, 'Model state');
      node.addEventListener('focus', () => { info.textContent = line; });
    }
  }

  // Pointing at a vertex shows its formula set (and what describe adds, at
  // that moment); a click keeps it shown.
  connect_vertices(drawing, graph, describe) {
    const info = $('vertex-info');
    for (const node of drawing.querySelectorAll('g.node')) {
      const title = node.querySelector('title');
      const match = title && /^v(\d+)$/.exec(title.textContent);
      if (!match) continue;
      const vertex = graph.vertices[Number(match[1])];
      if (!vertex) continue;
      title.textContent = vertex_line(vertex);
      node.dataset.vertex = vertex.name;
      node.addEventListener('mouseenter', () => {
        this.pointed = () => describe(vertex);
        info.textContent = this.pointed();
      });
      node.addEventListener('mouseleave', () => {
        this.pointed = null;
        info.textContent = this.chosen ? this.chosen.line : '';
      });
      node.addEventListener('click', () => {
        if (this.chosen) this.chosen.node.classList.remove('chosen');
        this.chosen = { node, line: describe(vertex) };
        node.classList.add('chosen');
        info.textContent = this.chosen.line;
      });
      make_focusable(node, 'Vertex');
      node.addEventListener('focus', () => { info.textContent = describe(vertex); });
    }
    // Each edge knows its ends by vertex name, for the steps of construction.
    for (const edge of drawing.querySelectorAll('g.edge')) {
      const title = edge.querySelector('title');
      const match = title && /^v(\d+)->v(\d+)$/.exec(title.textContent);
      if (!match) continue;
      const [from, to] = [graph.vertices[Number(match[1])], graph.vertices[Number(match[2])]];
      if (from && to) edge.dataset.ends = from.name + ' ' + to.name;
    }
  }
}

// The path of an E3 removal in words.
function path_words(name, sought) {
  if (sought.path === null)
    return 'No state that ' + name + ' can still reach holds ' + sought.awaited +
      ': its eventuality cannot be met at all.';
  if (sought.path.length === 1)
    return name + ' holds ' + sought.awaited + ' itself.';
  return 'The path ' + sought.path.join(' → ') + ', drawn in purple, leads to a state ' +
    'holding ' + sought.awaited + ', but the coalition cannot keep to it whatever the ' +
    'other agents do.';
}

// A drawn vertex that the keyboard reaches: Tab to it, Enter or Space
// chooses it as a click does. Its name for a screen reader is what kind it
// is, then the text it shows.
function make_focusable(node, kind) {
  node.setAttribute('tabindex', '0');
  node.setAttribute('role', 'button');
  node.setAttribute('aria-label', kind + ' ' +
    [...node.querySelectorAll('text')].map((t) => t.textContent).join(' '));
  node.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    node.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
}

async function main() {
  const status = $('status');
  try {
    const module = await WebAssembly.compileStreaming(fetch('vorn.wasm'))
      .catch(async () => WebAssembly.compile(await (await fetch('vorn.wasm')).arrayBuffer()));
    const page = new Page(module);
    await page.decider.ready;
    page.start();
  } catch (error) {
    status.textContent = 'VORN could not be loaded: ' + error.message;
  }
}

main();
