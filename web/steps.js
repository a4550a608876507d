'use strict';
// The steps that the slider shows on the pre-tableau: construction, prestate
// by prestate, then elimination, round by round; and the edges from state to
// state that prestate elimination makes.

// The steps of construction shown on the pre-tableau: P0, then each
// prestate in the order of the graph's vertices, with its states and the successor
// prestates they demand. Each step holds what is built by then (built) and
// what it added (added), by vertex name.
function construction_steps(graph) {
  const names = graph.vertices.map((v) => v.name);
  const next = new Map(names.map((name) => [name, []]));
  for (const [from, to] of dot_edges(graph.dot))
    next.get(names[Number(from.slice(1))])?.push(names[Number(to.slice(1))]);
  const prestates = graph.vertices.filter((v) => v.kind === 'prestate').map((v) => v.name);
  const built = new Set(['P0']);
  const steps = [{ label: 'Construction starts from P0, the formula', built: new Set(built),
    added: new Set(['P0']) }];
  for (const prestate of prestates) {
    const added = new Set();
    for (const state of next.get(prestate) ?? []) {
      added.add(state);
      for (const successor of next.get(state) ?? []) if (!built.has(successor)) added.add(successor);
    }
    for (const name of added) built.add(name);
    const states = (next.get(prestate) ?? []).length;
    steps.push({ label: 'Construction: ' + prestate + ' is expanded into ' +
      count_text(states, 'state', 'states') + ', with their successors',
    built: new Set(built), added });
  }
  return steps;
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

// After prestate elimination each state leads straight to the states of
// its successor prestates: those edges, between the states still there,
// drawn as dashed arrows (a small loop for a state that leads to itself);
// removed is the set of names removed at the step, or null to draw none.
function draw_rerouted_edges(drawing, successors, removed) {
  const svg_name = 'http://www.w3.org/2000/svg';
  for (const old of drawing.querySelectorAll('g.rerouted')) old.remove();
  if (!removed) return;
  const centres = new Map();
  for (const node of drawing.querySelectorAll('g.node[data-vertex]')) {
    if (removed.has(node.dataset.vertex) || !successors.has(node.dataset.vertex))
      continue;
    const box = node.getBBox();
    centres.set(node.dataset.vertex, { x: box.x + box.width / 2, y: box.y + box.height / 2,
      rx: box.width / 2, ry: box.height / 2, top: box.y, right: box.x + box.width });
  }
  const layer = document.createElementNS(svg_name, 'g');
  layer.setAttribute('class', 'rerouted');
  layer.setAttribute('aria-hidden', 'true');
  layer.innerHTML = '<defs><marker id="rerouted-arrow" viewBox="0 0 10 10" refX="10" refY="5" ' +
    'markerWidth="7" markerHeight="7" orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z"/>' +
    '</marker></defs>';
  for (const [from, at] of centres) {
    for (const to of successors.get(from)) {
      const end = centres.get(to);
      if (!end) continue;
      const line = document.createElementNS(svg_name, from === to ? 'circle' : 'line');
      if (from === to) {
        line.setAttribute('cx', String(at.right - 4));
        line.setAttribute('cy', String(at.top + 2));
        line.setAttribute('r', '7');
      } else {
        // From the centre to the edge of the target's ellipse, where the
        // arrowhead shows.
        const [dx, dy] = [end.x - at.x, end.y - at.y];
        const inside = 1 / Math.hypot(dx / end.rx, dy / end.ry);
        line.setAttribute('x1', String(at.x));
        line.setAttribute('y1', String(at.y));
        line.setAttribute('x2', String(end.x - dx * inside));
        line.setAttribute('y2', String(end.y - dy * inside));
        line.setAttribute('marker-end', 'url(#rerouted-arrow)');
      }
      line.dataset.ends = from + ' ' + to;
      layer.append(line);
    }
  }
  // Under the vertices: after the graph's background, before its edges.
  const graph = drawing.querySelector('svg > g');
  const background = graph.querySelector(':scope > polygon');
  if (background) background.after(layer);
  else graph.prepend(layer);
}

