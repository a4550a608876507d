'use strict';
// The 42 example formulas: their groups, and their verdicts, decided by a
// worker of their own.

// The groups of the 42 examples, by the number of the first of each.
const EXAMPLE_GROUPS = [
  { first: 1, label: 'Propositions and connectives' },
  { first: 5, label: 'One agent, one temporal operator' },
  { first: 11, label: 'Coalitions together' },
  { first: 19, label: 'Conflicts, and formulas close to them' },
  { first: 31, label: 'Nested strategies and several eventualities' },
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

