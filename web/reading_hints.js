'use strict';
// Errors that teach: what the page adds to a reading error, in words for a
// newcomer to the syntax. The decision may describe its failure (what kind,
// the column, the token found, what was expected); the page also looks at the
// text itself for the common mistakes: an empty box, a temporal operator
// without its coalition, and spellings of other notations.

// Spellings of other notations, and what this syntax writes instead.
const SPELLING_HINTS = [
  { pattern: /<->/, hint: '"<->" is not read here: write (f -> g) /\\ (g -> f).' },
  { pattern: /=>/, hint: 'Implication is written "->".' },
  { pattern: /!/, hint: 'Negation is written "~", as in ~p.' },
  { pattern: /&/, hint: 'Conjunction is written "/\\", as in p /\\ q.' },
  { pattern: /\|/, hint: 'Disjunction is written "\\/", as in p \\/ q.' },
  { pattern: /(^|[^A-Za-z0-9_>])T([^A-Za-z0-9_]|$)/,
    hint: 'T (true), which the drawings show, is not read in a formula: write p \\/ ~p.' },
  { pattern: /<<[^>]*[a-z][^>]*>>/, hint: 'Agents are numbers: <<1,2>>, not names.' },
  { pattern: /(^|[^A-Za-z0-9_])[A-EH-SV-WYZ][A-Za-z0-9_]*/,
    hint: 'Propositions are written in lowercase: p, q1, ready.' },
];

// The uppercase temporal operators X, G, F that do not follow a coalition,
// and U in a formula with no coalition at all.
function missing_coalition(written) {
  const text = written.replace(/>>\s+/g, '>>');
  const bare = /(^|[^>A-Za-z0-9_])\s*([XGF])(?![A-Z0-9_])/.exec(text);
  if (bare) return bare[2];
  if (/(^|[^A-Za-z0-9_])U([^A-Za-z0-9_]|$)/.test(text) && !text.includes('<<')) return 'U';
  return null;
}

function coalition_hint(operator) {
  const example = operator === 'U' ? '<<1>>p U q' : '<<1>>' + operator + ' p';
  return operator + ' needs a coalition before it: ' + example + ' says agent 1 can enforce ' +
    'it, <<>>' + (operator === 'U' ? 'p U q' : operator + ' p') +
    ' that it holds whatever the agents do.';
}

// What the decision says of its failure, in a sentence, or null.
function failure_sentence(failure) {
  if (!failure) return null;
  const at = failure.column ? 'At column ' + failure.column : 'Here';
  if (failure.kind === 'too deep')
    return 'The formula is nested more deeply than the program accepts.';
  if (failure.kind === 'agent number too large')
    return at + ', the agent number ' + (failure.found ? failure.found + ' ' : '') +
      'is larger than the program accepts.';
  const found = failure.found ? '"' + failure.found + '"' : 'the end of the text';
  return at + ', ' + found + ' was found' +
    (failure.expected ? ' where ' + failure.expected + ' was expected.' : ', which cannot be read.');
}

// The sentences the page shows under a reading error of text.
function reading_hints(text, failure) {
  if (text.trim() === '')
    return ['The box is empty: type a formula, such as <<1>>X p, or pick an example.'];
  const hints = [];
  const sentence = failure_sentence(failure);
  if (sentence) hints.push(sentence);
  const operator = missing_coalition(text);
  if (operator) hints.push(coalition_hint(operator));
  for (const { pattern, hint } of SPELLING_HINTS)
    if (pattern.test(text)) hints.push(hint);
  return hints;
}

// Whether a text that does not read as a formula may be a coalition-logic
// problem: an initial clause, a modal clause, or clauses ended by ";".
function looks_like_cl_problem(text) {
  return /\(i\)|->\s*[\[<][\d,\s]*[\]>]|;\s*$|\.\s*$/m.test(text) && /[|;]/.test(text);
}
