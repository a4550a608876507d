'use strict';
// How the page lays out and shows a graph: the DOT it draws (short labels,
// the rank direction chosen for the graph's shape), and a view of the drawing
// that keeps vertex names readable, with zoom, pan, pinch and an overview.

// Graphs above these sizes are not drawn (the layout would take long and the
// picture could not be read); a table of their vertices is shown instead.
// The text limit applies to the DOT that the page draws.
const DRAWING_LIMIT = { vertices: 150, dot_characters: 150000 };

// Graphviz draws in points. At this many pixels per point, the page's 14
// point labels are about 12 px high: the least scale of the first view.
const READABLE_PIXELS_PER_POINT = 0.75;

// Above this many vertices, Graphviz is asked to spend less effort on
// crossings and ranks: about three times faster on a graph of a hundred
// vertices with labelled edges, for a few more crossings.
const QUICK_LAYOUT_VERTICES = 60;

// The least height, in pixels, of a drawing's box.
const MIN_DRAWING_HEIGHT = 240;

// One node line of the DOT that vorn writes: its id, its label, the rest.
const NODE_LINE = /^(\s*(v\d+) \[label=")((?:[^"\\]|\\.)*)(".*)$/;
const EDGE_LINE = /^\s*(v\d+) -> (v\d+)/;
const EDGE_LABEL = /^(\s*v\d+ -> v\d+ \[label=")([^"]*)(".*)$/;

// Edge labels longer than this are shown as their number of move vectors.
const LONGEST_SHORT_LABEL = 16;

// A short edge label: the move vectors when few, else their number.
function short_edge_label(label) {
  if (label.length <= LONGEST_SHORT_LABEL) return label;
  const counted = /\.\.\. (\d+) vectors$/.exec(label);
  return (counted ? counted[1] : String((label.match(/\(/g) ?? []).length)) + ' vectors';
}

// The first line of a DOT label: the vertex's name, without the word that
// its red dashed outline already says.
function name_of_label(label) {
  return label.split('\\n')[0].replace(' (inconsistent)', '');
}

// The edges of a DOT text as [from, to] ids.
function dot_edges(dot) {
  const edges = [];
  for (const line of dot.split('\n')) {
    const match = EDGE_LINE.exec(line);
    if (match) edges.push([match[1], match[2]]);
  }
  return edges;
}

// Breadth-first levels from v0: how deep the graph is and how wide its
// widest level, which decide whether it is drawn top to bottom or left to
// right (the narrower of the two, since the box grows downwards).
function graph_shape(edges) {
  const next = new Map();
  for (const [from, to] of edges) {
    if (!next.has(from)) next.set(from, []);
    next.get(from).push(to);
  }
  const level = new Map([['v0', 0]]);
  const queue = ['v0'];
  const widths = [1];
  while (queue.length > 0) {
    const at = queue.shift();
    for (const to of next.get(at) ?? []) {
      if (level.has(to)) continue;
      const depth = level.get(at) + 1;
      level.set(to, depth);
      widths[depth] = (widths[depth] ?? 0) + 1;
      queue.push(to);
    }
  }
  return { depth: widths.length, widest: Math.max(...widths) };
}

// The DOT the page draws from vorn's: with names_only, each vertex labelled
// by its name alone and each edge by few move vectors or their number;
// compact spacing; left to right when the graph is wider
// than deep; a quicker layout for a large graph.
function display_dot(dot, { names_only }) {
  const { depth, widest } = graph_shape(dot_edges(dot));
  const sideways = widest > 1.4 * depth;
  let vertices = 0;
  const lines = dot.split('\n').map((line) => {
    const edge = names_only && EDGE_LABEL.exec(line);
    if (edge) return edge[1] + short_edge_label(edge[2]) + edge[3];
    const match = NODE_LINE.exec(line);
    if (!match) return line;
    vertices++;
    return names_only ? match[1] + name_of_label(match[3]) + match[4] : line;
  });
  const quick = vertices > QUICK_LAYOUT_VERTICES ? ', mclimit=0.3, nslimit=2, nslimit1=2' : '';
  const settings = `  graph [rankdir=${sideways ? 'LR' : 'TB'}, nodesep=0.2, ranksep=0.35${quick}];` +
    (names_only ? '\n  node [margin="0.06,0.03", height=0.35];' : '');
  lines.splice(1, 0, settings);
  return lines.join('\n');
}

function too_large_to_draw(vertex_count, dot) {
  return vertex_count > DRAWING_LIMIT.vertices || dot.length > DRAWING_LIMIT.dot_characters;
}

function drawing_limit_text() {
  return 'the page draws graphs of up to ' + DRAWING_LIMIT.vertices + ' vertices and ' +
    DRAWING_LIMIT.dot_characters.toLocaleString('en') + ' characters of DOT';
}

// Zoom (wheel, buttons, pinch), pan (drag) and the whole graph, through the
// SVG's viewBox. The first view shows the graph whole when its names can be
// read so, else at the least readable scale from its top left corner, with
// an overview of the whole graph in a corner of the box.
class Zoom {
  constructor(drawing) {
    this.drawing = drawing;
    this.svg = drawing.querySelector('svg');
    const box = this.svg.viewBox.baseVal;
    this.whole = { x: box.x, y: box.y, width: box.width, height: box.height };
    this.whole_text = this.svg.getAttribute('viewBox');
    this.size_to_box();
    drawing.classList.add('zoomable');
    this.add_controls();
    this.add_overview();
    drawing.addEventListener('wheel', (event) => {
      event.preventDefault();
      this.scale_by(event.deltaY > 0 ? 1.15 : 1 / 1.15, this.point_of(event));
    }, { passive: false });
    this.listen_for_pointers();
    this.readable();
  }

  add_controls() {
    const controls = document.createElement('div');
    controls.className = 'zoom';
    for (const [name, label, text, act] of [
      ['zoom-in', '+', 'Zoom in', () => this.scale_by(1 / 1.25)],
      ['zoom-out', '−', 'Zoom out', () => this.scale_by(1.25)],
      ['zoom-readable', 'Readable', 'Names at a readable size', () => this.readable()],
      ['zoom-fit', 'Whole', 'The whole graph in the box', () => this.fit()]]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = name;
      button.textContent = label;
      button.setAttribute('aria-label', text);
      button.addEventListener('click', act);
      controls.append(button);
    }
    this.drawing.before(controls);
  }

  // The box is as wide as the graph at its natural size (no wider than the
  // room), and as high as the graph at the first view's scale, within limits.
  size_to_box() {
    const natural = 4 / 3; // pixels per point at the graph's own size
    const room = this.drawing.clientWidth || this.whole.width * natural;
    const scale = Math.max(READABLE_PIXELS_PER_POINT,
      Math.min(natural, room / this.whole.width));
    this.first_scale = scale;
    const width = Math.min(room, this.whole.width * scale);
    const tallest = Math.max(MIN_DRAWING_HEIGHT, 0.8 * window.innerHeight);
    const height = Math.min(tallest, this.whole.height * scale);
    this.svg.setAttribute('width', String(Math.round(width)));
    this.svg.setAttribute('height', String(Math.round(height)));
    this.svg.setAttribute('preserveAspectRatio', 'xMidYMin meet');
    this.box = { width: Math.round(width), height: Math.round(height) };
  }

  // The view is kept here, at full precision; the SVG holds its text.
  get view() { return { ...this.shown }; }

  set view(v) {
    this.shown = { ...v };
    this.svg.setAttribute('viewBox', [v.x, v.y, v.width, v.height].join(' '));
    this.drawing.dataset.zoom = (this.whole.width / v.width).toFixed(3);
    this.show_in_overview();
  }

  // The whole graph in the box.
  fit() {
    const f = Math.max(this.whole.width / this.box.width, this.whole.height / this.box.height);
    this.view = { x: this.whole.x, y: this.whole.y, width: this.box.width * f,
      height: this.box.height * f };
  }

  // The first view: names readable, from the top left corner.
  readable() {
    const f = 1 / this.first_scale;
    this.view = { x: this.whole.x, y: this.whole.y, width: this.box.width * f,
      height: this.box.height * f };
  }

  // Graph coordinates of a point of the window.
  point_at(client_x, client_y) {
    const rect = this.svg.getBoundingClientRect();
    const v = this.view;
    return { x: v.x + (client_x - rect.left) / rect.width * v.width,
      y: v.y + (client_y - rect.top) / rect.height * v.height };
  }

  point_of(event) { return this.point_at(event.clientX, event.clientY); }

  // factor < 1 zooms in, about the point (the centre by default).
  scale_by(factor, about) {
    const v = this.view;
    const width = Math.min(this.whole.width * 4, Math.max(this.whole.width / 40, v.width * factor));
    const f = width / v.width;
    const c = about ?? { x: v.x + v.width / 2, y: v.y + v.height / 2 };
    this.view = { x: c.x - (c.x - v.x) * f, y: c.y - (c.y - v.y) * f,
      width, height: v.height * f };
  }

  centre_on(point) {
    const v = this.view;
    this.view = { ...v, x: point.x - v.width / 2, y: point.y - v.height / 2 };
  }

  // A small picture of the whole graph in a corner of the box, with the part
  // in view outlined; a click there brings that part into view. Shown while
  // part of the graph is out of view. It is an image, apart from the
  // drawing's own vertices.
  add_overview() {
    const overview = document.createElement('div');
    overview.className = 'overview';
    overview.setAttribute('aria-hidden', 'true');
    const copy = this.svg.cloneNode(true);
    copy.setAttribute('viewBox', this.whole_text);
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    const ratio = this.whole.height / this.whole.width;
    const width = Math.round(Math.min(180, 0.25 * this.box.width, 0.45 * this.box.height / ratio));
    const height = Math.round(width * ratio);
    copy.setAttribute('width', String(width));
    copy.setAttribute('height', String(height));
    const picture = new Image(width, height);
    picture.alt = '';
    picture.src = 'data:image/svg+xml;charset=utf-8,' +
      encodeURIComponent(new XMLSerializer().serializeToString(copy));
    const frame = document.createElement('div');
    frame.className = 'overview-frame';
    overview.append(picture, frame);
    overview.addEventListener('click', (event) => {
      const rect = picture.getBoundingClientRect();
      const w = this.whole;
      this.centre_on({ x: w.x + (event.clientX - rect.left) / rect.width * w.width,
        y: w.y + (event.clientY - rect.top) / rect.height * w.height });
      event.stopPropagation();
    });
    overview.addEventListener('pointerdown', (event) => event.stopPropagation());
    this.drawing.append(overview);
    this.overview = { element: overview, frame, width, height };
  }

  show_in_overview() {
    if (!this.overview) return;
    const v = this.shown;
    const w = this.whole;
    const whole_in_view = v.x <= w.x + 1 && v.y <= w.y + 1 &&
      v.x + v.width >= w.x + w.width - 1 && v.y + v.height >= w.y + w.height - 1;
    this.overview.element.hidden = whole_in_view;
    const { frame, width, height } = this.overview;
    const left = Math.max(0, (v.x - w.x) / w.width);
    const top = Math.max(0, (v.y - w.y) / w.height);
    const right = Math.min(1, (v.x + v.width - w.x) / w.width);
    const bottom = Math.min(1, (v.y + v.height - w.y) / w.height);
    frame.style.left = (left * width) + 'px';
    frame.style.top = (top * height) + 'px';
    frame.style.width = (Math.max(0, right - left) * width) + 'px';
    frame.style.height = (Math.max(0, bottom - top) * height) + 'px';
  }

  // One pointer drags the view; two pinch it. A click without a move still
  // reaches the node.
  listen_for_pointers() {
    const pointers = new Map();
    let start = null;
    let pinch = null;
    const begin_drag = (event) => {
      start = { x: event.clientX, y: event.clientY, view: this.view, moved: false };
    };
    this.drawing.addEventListener('pointerdown', (event) => {
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (pointers.size === 2) {
        const [a, b] = [...pointers.values()];
        pinch = { distance: Math.hypot(a.x - b.x, a.y - b.y) || 1 };
        start = null;
      } else if (pointers.size === 1) {
        begin_drag(event);
      }
    });
    this.drawing.addEventListener('pointermove', (event) => {
      if (!pointers.has(event.pointerId)) return;
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (pinch && pointers.size === 2) {
        const [a, b] = [...pointers.values()];
        const distance = Math.hypot(a.x - b.x, a.y - b.y) || 1;
        this.scale_by(pinch.distance / distance, this.point_at((a.x + b.x) / 2, (a.y + b.y) / 2));
        pinch.distance = distance;
        return;
      }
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
    const end = (event) => {
      pointers.delete(event.pointerId);
      if (pointers.size < 2) pinch = null;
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
