'use strict';
// Spec files (".atl"): how the page tells one from a formula, and
// what it shows of the answers: the consistency of the requirements, the
// answer to each check with its countermodel on demand, and the
// conflicting requirements of an inconsistent spec, by name and
// line, marked in a copy of the text.

// A formula has no ":" and no "#", and a line of it that starts with the
// proposition "agents" or "check" goes on with an operator: a text with a
// line that starts with a comment, a name and ":", or "agents" or "check"
// and something else, is a spec.
function looks_like_spec(text) {
  return /^(#|[A-Za-z][A-Za-z0-9_]*\s*:|(agents|check)\s+(?!\/\\|\\\/|->|=>|<->|<=>|&|\||;|U\b)\S)/m
    .test(text);
}

// The byte offset in text of a 1-based line and byte column.
function byte_offset_of_place(text, line, column) {
  const before = text.split('\n').slice(0, line - 1).join('\n');
  return new TextEncoder().encode(before).length + (line > 1 ? 1 : 0) + (column ?? 1) - 1;
}

// An entry as the page names it: "safety (line 3)", or "line 3" for one
// without a name.
function entry_words(entry) {
  const lines = 'line ' + entry.line + (entry.last_line > entry.line ? '–' + entry.last_line : '');
  return entry.name === 'line ' + entry.line ? lines : entry.name + ' (' + lines + ')';
}

function consistency_words(answer, count) {
  const what = count_text(count, 'requirement', 'requirements');
  switch (answer.verdict) {
    case 'satisfiable':
      return 'The spec is consistent: its ' + what + ' can hold together.';
    case 'unsatisfiable':
      return 'The spec is inconsistent: its ' + what + ' cannot hold together.';
    default:
      return 'The consistency of the spec could not be decided (' + answer.verdict + ').';
  }
}

function check_answer_words(check) {
  if (check.verdict === 'entailed') return 'entailed: every model of the requirements satisfies it';
  if (check.verdict === 'not entailed')
    return 'not entailed: some model of the requirements does not satisfy it';
  return 'not decided (' + check.verdict + ')';
}

// The answer to each check as a table; show_countermodel is called with a
// check whose answer is "not entailed".
function checks_table(checks, show_countermodel) {
  const table = element('table', { id: 'spec-checks' });
  table.append(element('caption', { text: 'The checks' }));
  const head = element('tr');
  for (const title of ['check', 'line', 'property', 'answer'])
    head.append(element('th', { scope: 'col', text: title }));
  table.append(element('thead', {}, head));
  const body = element('tbody');
  for (const check of checks) {
    const answer = element('td', { class: 'check-answer', text: check_answer_words(check) });
    if (check.verdict === 'not entailed' && check.decision.model) {
      const button = element('button', { type: 'button', class: 'show-countermodel',
        'aria-label': 'Show a countermodel of ' + check.name, text: 'Show a countermodel' });
      button.addEventListener('click', () => show_countermodel(check));
      answer.append(' ', button);
    } else if (check.verdict === 'not entailed' && check.decision.model_problem) {
      answer.append(' (no countermodel could be built: ' + check.decision.model_problem + ')');
    }
    body.append(element('tr', { 'data-check': check.name, 'data-verdict': check.verdict },
      element('th', { scope: 'row', text: check.name }), element('td', { text: String(check.line) }),
      element('td', {}, element('code', { text: check.text })), answer));
  }
  table.append(body);
  return table;
}

// A copy of the text with the lines of the core's requirements marked.
function core_copy(text, core) {
  const copy = element('pre', { id: 'spec-core-copy' });
  const marked = new Set();
  for (const entry of core)
    for (let line = entry.line; line <= entry.last_line; line++) marked.add(line);
  text.split('\n').forEach((line, i) => {
    if (i > 0) copy.append('\n');
    if (marked.has(i + 1)) copy.append(element('mark', { class: 'core-mark', 'data-line': String(i + 1),
      text: line }));
    else copy.append(line);
  });
  return copy;
}

function core_sentence(core) {
  const named = core.map(entry_words).join(', ');
  return core.length === 1
    ? 'This requirement alone cannot hold: ' + named + '.'
    : 'These ' + core.length + ' requirements cannot hold together, and without any one of ' +
      'them the others can: ' + named + '.';
}
