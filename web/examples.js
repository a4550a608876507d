'use strict';
// The 42 example formulas: their groups, what each shows, and their
// verdicts, decided by a worker of their own.

// The groups of the 42 examples, by the number of the first of each.
const EXAMPLE_GROUPS = [
  { first: 1, label: 'Propositions and connectives' },
  { first: 5, label: 'One agent, one temporal operator' },
  { first: 11, label: 'Coalitions together' },
  { first: 19, label: 'Conflicts, and formulas close to them' },
  { first: 31, label: 'Nested strategies and several eventualities' },
];

// What each example shows, in the menu's order (number 1 first).
const EXAMPLE_DESCRIPTIONS = [
  'A single proposition: the smallest tableau, one state and its successor.',
  'A conjunction: both parts go into the same state.',
  'A disjunction: P0 is expanded into one state for each side.',
  'An implication, read as ~p \/ q: again a state for each side.',
  'Agent 1 can make p hold next: a successor prestate that holds p.',
  'An eventuality: p is put off to a later state as long as needed.',
  'Agent 1 can keep p forever: every state holds p and passes G on.',
  'Until: either q now, or p now and the promise passed on.',
  'The negation of an until: the other agents can prevent it.',
  'Agent 1 cannot force p eventually: the others can keep p false.',
  'One coalition both for U and for X: their moves combine.',
  'Two disjoint coalitions of four agents: more move vectors.',
  'Coalitions that share agent 2: its move counts for both.',
  'The order of agents in a coalition does not matter: as example 13.',
  'The empty coalition: p U q holds whatever the agents do.',
  'Agent 1 keeps p, yet agents 1 and 2 cannot make p hold next: a conflict.',
  'As 16 with a coalition of three for G: agent 3 changes the verdict.',
  'Either ~p now, or agent 1 can bring p about.',
  'A clash of p and ~p: the one state is inconsistent.',
  'p /\ q now, while agent 1 keeps them from holding together: a clash.',
  'Agent 2 cannot undo for ever what agent 1 keeps forever: rules E2 and E3 at work.',
  'Agent 1 can and cannot make p hold next: no move vector works.',
  'Satisfiable through its second disjunct.',
  'A nested coalition inside an until.',
  'An until whose left side is a negated G of two agents.',
  'G of an until, whatever the agents do: an eventuality met again and again.',
  'Three conjuncts of coalitions 1, 2 and 1,2 about next steps.',
  'Five next-step demands of three agents that can all be met.',
  'The same conjuncts as 28 in another order: the same verdict.',
  'The same conjuncts again, in a third order.',
  'Nested G over overlapping coalitions of four agents.',
  'As 31 with agent 4 forcing ~p next: the nested G forbids it.',
  'A double negation is read away.',
  'Agent 1 can neither keep p nor keep ~p.',
  'Agent 1 cannot keep both p and ~p: satisfiable, unlike their conjunction.',
  'A negated until nested inside another negated until.',
  'q is promised by agent 2 while agent 1 keeps ~q: the eventuality is never met (E3).',
  'What agent 1 can keep, agents 1 and 2 can keep too: a conflict.',
  'Agent 1 cannot force p while agent 2 forces ~p: consistent.',
  'Agents 1 and 2 force opposite things next: no move vector pleases both.',
  'Two eventualities, with agent 2 keeping r false: still satisfiable.',
  'As 41 with agent 1 keeping r false: the eventualities cannot be met (E3).',
];

// The verdicts of texts, decided one after the other by a worker of their
// own (without graphs or model), which then ends.
async function example_verdicts(module, texts) {
  const worker = new Worker('decision_worker.js');
  const answer = () => new Promise((resolve, reject) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => reject(new Error(event.message));
  });
  try {
    worker.postMessage({ kind: 'start', module });
    const ready = await answer();
    if (ready.kind !== 'ready') throw new Error(ready.reason);
    const verdicts = [];
    for (const text of texts) {
      worker.postMessage({ kind: 'decide', text, with_graphs: false, with_model: false, fast: false });
      const reply = await answer();
      verdicts.push(reply.kind === 'decided' ? JSON.parse(reply.json).verdict : null);
    }
    return verdicts;
  } finally {
    worker.terminate();
  }
}

