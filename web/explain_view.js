'use strict';
// "Why", in words: what the page tells beside the verdict of the exact
// engine. A model must start in one of the states into which P0, the initial
// prestate, was first expanded; the formula is satisfiable when one of them
// survives elimination. For an unsatisfiable formula the page follows each
// of P0's states from its removal back through the removals its reason names,
// down to a root: a clash, a move vector left without a successor, or an
// eventuality that cannot be realised. The whole trace is also a table.

const RULE_WORDS = {
  prestate: 'prestate elimination: a prestate gives way to its states, and each state ' +
    'that led to it leads to those states instead',
  E2: 'rule E2: a state goes when some move vector of its agents has no surviving ' +
    'successor (an inconsistent state has none at all)',
  E3: 'rule E3: a state goes when it holds an eventuality (F, or U) that no strategy ' +
    'can realise from it within what is left',
};

function element(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') e.textContent = value;
    else e.setAttribute(name, value);
  }
  e.append(...children);
  return e;
}

// The names of P0's states in the order of their numbers, from the
// pre-tableau's DOT and vertices.
function initial_states(pretableau) {
  const names = [];
  for (const [from, to] of dot_edges(pretableau.dot)) {
    if (from !== 'v0') continue;
    const vertex = pretableau.vertices[Number(to.slice(1))];
    if (vertex && vertex.kind === 'state') names.push(vertex.name);
  }
  return names.sort((a, b) => Number(a.slice(1)) - Number(b.slice(1)));
}

function when_removed(entry) {
  return entry.rule === 'prestate' ? 'by prestate elimination'
    : 'in round ' + entry.round + ' of state elimination, by rule ' + entry.rule;
}

// The states that a removal's reason names, removed before it: the causes
// it rests on.
function causes_of(entry, removals) {
  const order = removals.get(entry.vertex).order;
  const named = new Set(entry.reason.match(/\bS\d+\b/g) ?? []);
  named.delete(entry.vertex);
  return [...named].filter((name) => {
    const cause = removals.get(name);
    return cause && cause.order < order;
  });
}

// The states that each state leads to once the prestates are gone: the
// states of each of its successor prestates, by name.
function state_successors(pretableau) {
  const names = pretableau.vertices.map((v) => v.name);
  const next = new Map(names.map((name) => [name, []]));
  for (const [from, to] of dot_edges(pretableau.dot))
    next.get(names[Number(from.slice(1))]).push(names[Number(to.slice(1))]);
  const successors = new Map();
  for (const v of pretableau.vertices) {
    if (v.kind !== 'state') continue;
    const states = new Set();
    for (const prestate of next.get(v.name)) for (const s of next.get(prestate)) states.add(s);
    successors.set(v.name, states);
  }
  return successors;
}

// The states reachable from a state (itself included) among those not yet
// removed when it was: where an E3 removal looked for its eventuality.
function reachable_before(name, removals, successors) {
  const order = removals.get(name).order;
  const alive = (s) => !removals.has(s) || removals.get(s).order >= order;
  const seen = new Set([name]);
  const queue = [name];
  while (queue.length > 0) {
    for (const next of successors.get(queue.shift()) ?? []) {
      if (seen.has(next) || !alive(next)) continue;
      seen.add(next);
      queue.push(next);
    }
  }
  return seen;
}

// One removal as a list item, with the chain of its causes nested below it;
// with show, a button that shows the removal in the drawing.
function removal_item(name, removals, told, show) {
  const { entry } = removals.get(name);
  const item = element('li', { 'data-vertex': name });
  item.append(element('strong', { text: name }), ' was removed ' + when_removed(entry) + '. ' +
    entry.reason);
  if (show) {
    const button = element('button', { type: 'button', class: 'show-removal',
      'aria-label': 'Show the removal of ' + name + ' in the pre-tableau', text: 'Show' });
    button.addEventListener('click', () => show(name));
    item.append(' ', button);
  }
  if (told.has(name)) return item;
  told.add(name);
  const causes = causes_of(entry, removals);
  if (causes.length > 0) {
    const list = element('ul');
    for (const cause of causes) list.append(removal_item(cause, removals, told, show));
    item.append(list);
  } else if (entry.rule === 'E2' && /inconsistent/.test(entry.reason)) {
    item.append(' This is where the chain ends: a clash of a formula and its negation.');
  } else if (entry.rule === 'E3') {
    item.append(' This is where the chain ends: the eventuality cannot be reached.');
  }
  return item;
}

// The explanation of an exact decision with its trace, or null; show is
// called with the name of a removal to show in the drawing.
function why_in_words(result, show) {
  if (result.engine !== 'exact' || !result.pretableau || !result.eliminated) return null;
  const removals = new Map(result.eliminated.map((entry, order) =>
    [entry.vertex, { entry, order }]));
  const starts = initial_states(result.pretableau);
  const survivors = new Set(result.tableau.vertices.map((v) => v.name));
  const box = element('div', { id: 'why-text' });
  const list = (names) => names.join(', ');
  box.append(element('p', { text: 'A model must start in a state into which P0, the initial ' +
    'prestate, was expanded. P0 has ' + count_text(starts.length, 'state', 'states') +
    (starts.length > 0 ? ': ' + list(starts) : '') + '.' }));
  const kept = starts.filter((name) => survivors.has(name));
  if (result.verdict === 'satisfiable') {
    box.append(element('p', { text: list(kept) + (kept.length === 1 ? ' survives' : ' survive') +
      ' elimination, so the formula is satisfiable; the model below is built from the ' +
      'tableau, starting at one of them.' }));
    const gone = starts.filter((name) => !survivors.has(name));
    if (gone.length > 0) {
      const items = element('ul');
      for (const name of gone)
        if (removals.has(name)) items.append(removal_item(name, removals, new Set(), show));
      box.append(element('p', { text: 'The others were removed:' }), items);
    }
    return box;
  }
  box.append(element('p', { text: starts.length === 0 ? 'With no state to start in, no model exists.'
    : 'Each of them was removed, so no model exists:' }));
  const items = element('ul', { class: 'why-chain' });
  const told = new Set();
  for (const name of starts)
    if (removals.has(name)) items.append(removal_item(name, removals, told, show));
  box.append(items);
  const others = [...survivors].filter((name) => !starts.includes(name));
  if (others.length > 0) {
    box.append(element('p', { text: 'The tableau still holds ' + list(others) + ', but ' +
      (others.length === 1 ? 'it is not one of P0\'s states' : 'none of them is one of P0\'s states') +
      ': a model cannot start there, so ' + (others.length === 1 ? 'it does' : 'they do') +
      ' not make the formula satisfiable.' }));
  }
  const rules = element('ul');
  const used = new Set(result.eliminated.map((e) => e.rule));
  for (const [rule, words] of Object.entries(RULE_WORDS))
    if (used.has(rule)) rules.append(element('li', { text: words[0].toUpperCase() + words.slice(1) + '.' }));
  box.append(element('p', { text: 'The rules:' }), rules);
  return box;
}

// Every removal in order, as a table.
function trace_table(eliminated) {
  const table = element('table', { id: 'trace-table' });
  table.append(element('caption', { text: 'Every removal, in order' }));
  const head = element('tr');
  for (const title of ['vertex', 'phase', 'round', 'rule', 'why'])
    head.append(element('th', { scope: 'col', text: title }));
  table.append(element('thead', {}, head));
  const body = element('tbody');
  for (const e of eliminated) {
    body.append(element('tr', { 'data-vertex': e.vertex },
      element('th', { scope: 'row', text: e.vertex }), element('td', { text: e.phase }),
      element('td', { text: e.rule === 'prestate' ? '' : String(e.round) }),
      element('td', { text: e.rule }), element('td', { text: e.reason })));
  }
  table.append(body);
  return table;
}

// The vertices of a graph as a table with a search box: for a graph too
// large to draw, and as the drawing's text alternative.
function vertex_table(graph, name, removals) {
  const wrapper = element('div', { class: 'vertex-table' });
  const search = element('input', { type: 'search', id: name + '-search',
    placeholder: 'S12, or a formula such as <<1>>Xp' });
  const label = element('label', { for: name + '-search', text: 'Find a vertex ' });
  const table = element('table');
  const head = element('tr');
  for (const title of ['vertex', 'kind', 'formula set', 'removed'])
    head.append(element('th', { scope: 'col', text: title }));
  table.append(element('thead', {}, head));
  const body = element('tbody');
  for (const v of graph.vertices) {
    const removal = removals ? removals.get(v.name) : undefined;
    body.append(element('tr', { 'data-vertex': v.name },
      element('th', { scope: 'row', text: v.name }),
      element('td', { text: v.kind === 'state' ? (v.inconsistent ? 'state (inconsistent)' : 'state')
        : 'prestate' }),
      element('td', { text: v.formulae }),
      element('td', { text: removal ? removal_text(removal) : '' })));
  }
  table.append(body);
  const shown = element('p', { class: 'hint', 'aria-live': 'polite' });
  const filter = () => {
    const wanted = search.value.trim().toLowerCase();
    let count = 0;
    for (const row of body.rows) {
      const hit = wanted === '' || row.textContent.toLowerCase().includes(wanted);
      row.hidden = !hit;
      if (hit) count++;
    }
    shown.textContent = count_text(count, 'vertex', 'vertices') + ' shown.';
  };
  search.addEventListener('input', filter);
  filter();
  const scroller = element('div', { class: 'table-scroll', tabindex: '0',
    'aria-label': 'Vertices of the ' + (name === 'pretableau' ? 'pre-tableau' : name) }, table);
  wrapper.append(label, search, shown, scroller);
  return wrapper;
}
