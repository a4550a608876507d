'use strict';
// The page: reads a formula, has a worker decide it with VORN compiled to
// WebAssembly, shows the verdict, the counts and the phase times in the words
// of the console program, and has a second worker draw both graphs and, for a
// satisfiable formula, the game model. A checkbox has the fast engine decide
// instead, for formulas too large for the exact engine: its figures and its
// model, no graphs.

// Graphs above these sizes are not drawn (the layout would take long and the
// picture could not be read); their DOT text is offered instead.
const DRAWING_LIMIT = { vertices: 150, dot_characters: 150000 };

// The least height, in pixels, of a drawing's box when it is fitted.
const MIN_DRAWING_HEIGHT = 240;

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
          if (event.data.kind === 'decided') {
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
        worker.postMessage({ kind: 'decide', text, ...options });
      }, () => done(null));
    });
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
// by &engine=fast when the fast engine decides it. Gives
// {text, fast}, or null.
function formula_in_address() {
  const match = /^#f=([^&]*)(&engine=fast)?$/s.exec(location.hash);
  if (!match) return null;
  try {
    return { text: decodeURIComponent(match[1]), fast: match[2] !== undefined };
  } catch {
    return null;
  }
}

function keep_in_address(text, fast) {
  const hash = '#f=' + encodeURIComponent(text) + (fast ? '&engine=fast' : '');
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

function seconds_text(seconds) {
  return seconds.toFixed(6);
}

// A vertex as the first line of its listing in "vorn -v".
function vertex_line(vertex) {
  const consistency = vertex.kind === 'state'
    ? ' (' + (vertex.inconsistent ? 'Inconsistant' : 'Consistant') + ') ' : '';
  return vertex.name + consistency + ': ' + vertex.formulae;
}

// The steps of elimination shown on the pre-tableau: as built, after
// prestate elimination, after each round of state elimination that removed
// something, and the tableau. Each step holds the removals made by then.
function elimination_steps(eliminated) {
  const rounds = [...new Set(eliminated.filter((e) => e.phase === 'state elimination')
    .map((e) => e.round))].sort((a, b) => a - b);
  const by = (keep) => eliminated.filter(keep);
  const steps = [
    { label: 'The pre-tableau as built', removed: [] },
    { label: 'After prestate elimination', removed: by((e) => e.phase === 'prestate elimination') },
  ];
  for (const round of rounds)
    steps.push({ label: 'After round ' + round + ' of state elimination',
      removed: by((e) => e.phase === 'prestate elimination' || e.round <= round) });
  steps.push({ label: 'The tableau', removed: eliminated });
  return steps;
}

// How a removal is told beside the vertex's line.
function removal_text(entry) {
  return 'Removed by ' + (entry.rule === 'prestate' ? 'prestate elimination'
    : 'rule ' + entry.rule + ' in round ' + entry.round + ' of state elimination') +
    ': ' + entry.reason;
}

// Zoom (wheel, buttons), pan (drag) and fit of one drawing, through the
// SVG's viewBox. The drawing is fitted to its box at first: a graph wider
// than the box is shown whole, a small one at its own size.
class Zoom {
  constructor(figure, drawing) {
    this.drawing = drawing;
    this.svg = drawing.querySelector('svg');
    const box = this.svg.viewBox.baseVal;
    this.whole = { x: box.x, y: box.y, width: box.width, height: box.height };
    this.whole_text = this.svg.getAttribute('viewBox');
    this.size_to_box();
    drawing.classList.add('zoomable');
    const controls = document.createElement('div');
    controls.className = 'zoom';
    for (const [name, label, act] of [['zoom-in', '+', () => this.scale_by(1 / 1.25)],
      ['zoom-out', '−', () => this.scale_by(1.25)], ['zoom-fit', 'Fit', () => this.fit()]]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = name;
      button.textContent = label;
      button.addEventListener('click', act);
      controls.append(button);
    }
    drawing.before(controls);
    drawing.addEventListener('wheel', (event) => {
      event.preventDefault();
      this.scale_by(event.deltaY > 0 ? 1.15 : 1 / 1.15, this.point_of(event));
    }, { passive: false });
    this.listen_for_drags();
    this.fit();
  }

  // The element keeps the graph's proportions, no wider than its box and
  // no taller than the box may grow (80% of the window).
  size_to_box() {
    const natural_width = this.svg.width.baseVal.value || this.whole.width;
    const room = this.drawing.clientWidth || natural_width;
    const width = Math.min(natural_width, room,
      0.8 * window.innerHeight * this.whole.width / this.whole.height);
    // A very wide graph would shrink to a sliver: its box keeps some height
    // (its own, when smaller), and the graph is centred in it.
    const natural_height = this.svg.height.baseVal.value || this.whole.height;
    const height = Math.max(width * this.whole.height / this.whole.width,
      Math.min(natural_height, MIN_DRAWING_HEIGHT));
    this.svg.setAttribute('width', String(Math.round(width)));
    this.svg.setAttribute('height', String(Math.round(height)));
  }

  // The view is kept here, at full precision; the SVG holds its text.
  get view() { return { ...this.shown }; }

  set view(v) {
    this.shown = { ...v };
    this.svg.setAttribute('viewBox', [v.x, v.y, v.width, v.height].join(' '));
    this.drawing.dataset.zoom = (this.whole.width / v.width).toFixed(3);
  }

  fit() {
    this.shown = { ...this.whole };
    this.svg.setAttribute('viewBox', this.whole_text);
    this.drawing.dataset.zoom = (1).toFixed(3);
  }

  // Graph coordinates of a pointer event.
  point_of(event) {
    const rect = this.svg.getBoundingClientRect();
    const v = this.view;
    return { x: v.x + (event.clientX - rect.left) / rect.width * v.width,
      y: v.y + (event.clientY - rect.top) / rect.height * v.height };
  }

  // factor < 1 zooms in, about the point (the centre by default).
  scale_by(factor, about) {
    const v = this.view;
    const width = Math.min(this.whole.width * 4, Math.max(this.whole.width / 40, v.width * factor));
    const f = width / v.width;
    const c = about ?? { x: v.x + v.width / 2, y: v.y + v.height / 2 };
    this.view = { x: c.x - (c.x - v.x) * f, y: c.y - (c.y - v.y) * f,
      width, height: v.height * f };
  }

  // A drag moves the view; a click without a move still reaches the node.
  listen_for_drags() {
    let start = null;
    this.drawing.addEventListener('pointerdown', (event) => {
      start = { x: event.clientX, y: event.clientY, view: this.view, moved: false };
    });
    this.drawing.addEventListener('pointermove', (event) => {
      if (!start) return;
      const dx = event.clientX - start.x;
      const dy = event.clientY - start.y;
      if (!start.moved && Math.hypot(dx, dy) < 4) return;
      if (!start.moved) this.drawing.setPointerCapture(event.pointerId);
      start.moved = true;
      this.drawing.classList.add('panning');
      const rect = this.svg.getBoundingClientRect();
      const v = start.view;
      this.view = { ...v, x: v.x - dx / rect.width * v.width, y: v.y - dy / rect.height * v.height };
    });
    const end = () => {
      if (start && start.moved) {
        // The click that ends a drag is not a choice of vertex.
        this.drawing.addEventListener('click', (e) => e.stopPropagation(),
          { capture: true, once: true });
      }
      start = null;
      this.drawing.classList.remove('panning');
    };
    this.drawing.addEventListener('pointerup', end);
    this.drawing.addEventListener('pointercancel', end);
  }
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
    this.formula.addEventListener('input', () => this.formula.classList.remove('has-error'));
    this.examples.addEventListener('change', () => {
      const text = this.examples.value;
      if (text === '') return;
      this.formula.value = text;
      this.examples.value = ''; // the same example can be picked again
      this.decide();
    });
    window.addEventListener('hashchange', () => this.decide_from_address());
    this.steps = [];
    this.step_removals = new Map(); // name -> removal, at the step shown
    this.pointed = null; // what the vertex under the pointer tells
    $('phase-slider').addEventListener('input', () => this.show_step(Number($('phase-slider').value)));
    $('phase-back').addEventListener('click', () => this.show_step(this.step - 1));
    $('phase-next').addEventListener('click', () => this.show_step(this.step + 1));
  }

  fill_examples(list) {
    if (this.examples.options.length > 1) return;
    list.forEach((text, i) => {
      const option = document.createElement('option');
      option.value = text;
      option.textContent = (i + 1) + '. ' + text;
      this.examples.append(option);
    });
    this.examples.disabled = false;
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
    if (!this.decide_from_address()) this.formula.focus();
  }

  decide_from_address() {
    const address = formula_in_address();
    if (address === null) return false;
    this.formula.value = address.text;
    this.fast.checked = address.fast && !this.fast.disabled;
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
  }

  async decide() {
    if (this.running) return;
    const text = this.formula.value;
    const fast = this.fast.checked;
    keep_in_address(text, fast);
    const run = ++this.run_number;
    this.set_state('deciding');
    this.clear_results();
    this.status.textContent = 'Deciding…';
    const started = performance.now();
    let result;
    try {
      result = await this.decider.decide(text,
        fast ? { fast: true, with_model: true } : { with_graphs: true, with_model: true });
    } catch {
      return; // stopped: stop() has told the user
    }
    if (run !== this.run_number) return;
    const elapsed = performance.now() - started;
    if (result === null) {
      this.show_error(UNEXPECTED_ERROR, text, null);
    } else if (result.verdict === 'error') {
      this.show_error(result.message, text, result.error_position);
    } else {
      this.show_outcome(result);
    }
    performance.mark('vorn-verdict');
    const decided = 'Decided in ' + Math.round(elapsed) + ' ms (in this page)' +
      (fast ? ' by the fast engine.' : '.');
    this.status.textContent = decided;
    if (result !== null && result.verdict !== 'error' &&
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
    $('phases').hidden = true;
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
  show_error(message, text, byte_offset) {
    const error_text = $('error-text');
    error_text.textContent = message;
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

  show_outcome(result) {
    const verdict = $('verdict');
    verdict.className = result.verdict;
    verdict.textContent = '*\n* ' + result.message + '\n*';
    const fast = result.engine === 'fast';
    $('figures').hidden = fast;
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
    this.result_eliminated = result.eliminated;
    const tableaux = result.engine === 'exact';
    for (const id of ['graphs-hint', 'pretableau', 'tableau']) $(id).hidden = !tableaux;
    $('vertex-info').hidden = !tableaux && !result.model;
    for (const id of tableaux ? ['pretableau', 'tableau'] : []) {
      if (run !== this.run_number) return;
      await this.draw_graph($(id), id, result[id], run);
    }
    if (run !== this.run_number) return;
    if (result.model || result.model_problem) await this.draw_model(result, run);
  }

  download_link(text, file_name, type, class_name, description) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    this.download_urls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = file_name;
    link.className = class_name;
    link.textContent = 'Download ' + description + ' (' + file_name + ')';
    return link;
  }

  dot_link(dot, name) {
    return this.download_link(dot, name + '.dot', 'text/vnd.graphviz', 'dot-download',
      'the DOT text');
  }

  // Draws dot in the figure after the note's text and links, unless it is
  // too large (more than the limit's vertices): then the note says so and
  // offers the DOT only. Resolves with the drawing, or null.
  async draw_dot(figure, name, dot, vertex_count, note_items, run) {
    const note = figure.querySelector('.graph-note');
    const drawing = figure.querySelector('.drawing');
    if (vertex_count > DRAWING_LIMIT.vertices || dot.length > DRAWING_LIMIT.dot_characters) {
      note.append(...note_items, 'Too large to draw here (the limit is ' +
        DRAWING_LIMIT.vertices + ' vertices). ', this.dot_link(dot, name));
      figure.classList.add('not-drawn');
      return null;
    }
    figure.classList.remove('not-drawn');
    note.append(...note_items, this.dot_link(dot, name));
    let svg;
    try {
      svg = await this.drawer.svg_of(dot);
    } catch (error) {
      if (run === this.run_number) note.append(' The drawing failed: ' + error.message);
      return null;
    }
    if (run !== this.run_number) return null;
    drawing.innerHTML = svg;
    return drawing;
  }

  async draw_graph(figure, name, graph, run) {
    const size = graph.vertices.length === 0 ? 'Empty: no state is left. '
      : count_text(graph.vertices.length, 'vertex', 'vertices') + ', ' +
        count_text(graph.edges, 'edge', 'edges') + '. ';
    const drawing = await this.draw_dot(figure, name, graph.dot, graph.vertices.length, [size], run);
    if (!drawing) return;
    const removals = name === 'pretableau' ? this.step_removals : new Map();
    this.connect_vertices(drawing, graph, (vertex) => {
      const removal = removals.get(vertex.name);
      return vertex_line(vertex) + (removal ? '\n' + removal_text(removal) : '');
    });
    new Zoom(figure, drawing);
    if (name === 'pretableau' && this.result_eliminated) this.offer_steps(drawing);
  }

  // The slider over the steps of elimination, from the pre-tableau as built.
  offer_steps(drawing) {
    this.steps = elimination_steps(this.result_eliminated);
    this.step_drawing = drawing;
    const slider = $('phase-slider');
    slider.max = String(this.steps.length - 1);
    $('phases').hidden = false;
    this.show_step(0);
  }

  show_step(index) {
    if (index < 0 || index >= this.steps.length) return;
    this.step = index;
    $('phase-slider').value = String(index);
    $('phase-back').disabled = index === 0;
    $('phase-next').disabled = index === this.steps.length - 1;
    const step = this.steps[index];
    this.step_removals.clear();
    for (const entry of step.removed) this.step_removals.set(entry.vertex, entry);
    $('phase-label').textContent = (index + 1) + '/' + this.steps.length + ': ' + step.label +
      ' (' + count_text(step.removed.length, 'vertex', 'vertices') + ' removed)';
    for (const node of this.step_drawing.querySelectorAll('g.node[data-vertex]')) {
      const removal = this.step_removals.get(node.dataset.vertex);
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
      'json-download', 'the model');
    const drawing = await this.draw_dot(figure, 'model', model.dot, model.states,
      [size, checked, json_link, ' '], run);
    if (!drawing) return;
    this.connect_model_states(drawing, model);
    new Zoom(figure, drawing);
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
    }
  }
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
