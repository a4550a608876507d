'use strict';
// Errors that teach: what the page adds to a reading error, in words for a
// newcomer to the syntax. The reader's own message says what was expected
// where (a temporal operator without its coalition included), and the page
// reads the other notations' spellings; the decision may also describe its
// failure (what kind, the column, the token found, what was expected). The
// page adds a word on what the message cannot know: an empty box, a
// proposition written in uppercase.

// A capitalised word outside a coalition whose first letter is none of the
// operators' (X, G, F, U, T, CTL's A and E), which may be written close
// to what follows them (Xp, AGp): a proposition written in uppercase.
function uppercase_proposition(text) {
  const outside = text.replace(/<<[^>]*>>/g, ' ');
  return /(^|[^A-Za-z0-9_])[BCDHIJKLMNOPQRSVWYZ]/.test(outside);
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

// The sentences the page shows under a reading error of text, whose
// message is shown above them.
function reading_hints(text, failure, message = '') {
  if (text.trim() === '')
    return ['The box is empty: type a formula, such as <<1>>X p, or pick an example.'];
  const hints = [];
  // The extended language's message already says what was expected.
  const told = failure && failure.expected && message.includes(failure.expected);
  const sentence = told ? null : failure_sentence(failure);
  if (sentence) hints.push(sentence);
  if (uppercase_proposition(text))
    hints.push('Propositions are written in lowercase letters, digits and _: p, q1, door_open.');
  return hints;
}

// Whether a text that does not read as a formula may be a coalition-logic
// problem: an initial clause, a modal clause, or clauses ended by ";".
function looks_like_cl_problem(text) {
  return /\(i\)|->\s*[\[<][\d,\s]*[\]>]|;\s*$|\.\s*$/m.test(text) && /[|;]/.test(text);
}
