'use strict';
// Decides formulas for the page with VORN compiled to WebAssembly. The page
// starts one such worker per formula and ends it to stop a decision, which
// also gives its memory back. Messages:
//   in:  {kind: 'start', module}  the compiled WebAssembly module
//        {kind: 'decide', text, with_graphs, with_model, fast}
//        {kind: 'read_cl_problem', text}  a coalition-logic problem file
//        {kind: 'ask_spec', text, with_graphs, with_model, fast}
//                                      a spec file's questions
//   out: {kind: 'ready', examples, fast_available}
//        {kind: 'decided', json}       the JSON of the decision
//        {kind: 'cl_problem', json}    the formula of the problem, or why none
//        {kind: 'asked', json}         the answers about the spec
//        {kind: 'failed', reason}      the module trapped or aborted (out of
//                                      memory or stack); the page shows the
//                                      unexpected error
importScripts('vorn.js');

function instantiate(module) {
  return create_vorn_module({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });
}

// A text made with malloc by the module, read and freed.
function take_text(vorn, pointer) {
  if (pointer === 0) throw new Error('the module could not allocate its answer');
  try {
    return vorn.UTF8ToString(pointer);
  } finally {
    vorn._free(pointer);
  }
}

// Calls the module's function on text (and the further arguments), and
// gives its answer.
function call_with_text(vorn, exported, text, ...rest) {
  const length = vorn.lengthBytesUTF8(text);
  const input = vorn._malloc(length + 1);
  if (input === 0) throw new Error('the module could not allocate the text');
  try {
    vorn.stringToUTF8(text, input, length + 1);
    return take_text(vorn, exported(input, length, ...rest));
  } finally {
    vorn._free(input);
  }
}

const flag = (value) => (value ? 1 : 0);

// The answer to each kind of request, and the kind of the reply.
const REQUESTS = {
  decide: ['decided', (vorn, r) => call_with_text(vorn, vorn._vorn_decide, r.text,
    flag(r.with_graphs), flag(r.with_model), flag(r.fast))],
  ask_spec: ['asked', (vorn, r) => call_with_text(vorn, vorn._vorn_ask_spec,
    r.text, flag(r.with_graphs), flag(r.with_model), flag(r.fast))],
  read_cl_problem: ['cl_problem', (vorn, r) => call_with_text(vorn, vorn._vorn_read_cl_problem,
    r.text)],
};

function serve(vorn_ready) {
  self.onmessage = async (event) => {
    const request = event.data;
    const answer = Object.hasOwn(REQUESTS, request.kind) ? REQUESTS[request.kind] : null;
    if (!answer) return;
    try {
      const vorn = await vorn_ready;
      postMessage({ kind: answer[0], json: answer[1](vorn, request) });
    } catch (error) {
      postMessage({ kind: 'failed', reason: String(error) });
    }
  };
}

self.onmessage = (event) => {
  if (event.data.kind !== 'start') return;
  const vorn_ready = instantiate(event.data.module);
  serve(vorn_ready);
  vorn_ready.then(
    (vorn) => postMessage({
      kind: 'ready',
      examples: JSON.parse(take_text(vorn, vorn._vorn_examples())),
      fast_available: vorn._vorn_fast_engine_available() !== 0,
    }),
    (error) => postMessage({ kind: 'failed', reason: String(error) }));
};
