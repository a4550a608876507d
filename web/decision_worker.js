'use strict';
// Decides formulas for the page with VORN compiled to WebAssembly. The page
// starts one such worker per formula and ends it to stop a decision, which
// also gives its memory back. Messages:
//   in:  {kind: 'start', module}  the compiled WebAssembly module
//        {kind: 'decide', text, with_graphs, with_model, fast}
//        {kind: 'read_cl_problem', text}  a coalition-logic problem file
//   out: {kind: 'ready', examples, fast_available}
//        {kind: 'decided', json}       the JSON of the decision
//        {kind: 'cl_problem', json}    the formula of the problem, or why none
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

function decide(vorn, text, { with_graphs, with_model, fast }) {
  const length = vorn.lengthBytesUTF8(text);
  const input = vorn._malloc(length + 1);
  if (input === 0) throw new Error('the module could not allocate the formula');
  try {
    vorn.stringToUTF8(text, input, length + 1);
    return take_text(vorn, vorn._vorn_decide(input, length, with_graphs ? 1 : 0,
      with_model ? 1 : 0, fast ? 1 : 0));
  } finally {
    vorn._free(input);
  }
}

function read_cl_problem(vorn, text) {
  const length = vorn.lengthBytesUTF8(text);
  const input = vorn._malloc(length + 1);
  if (input === 0) throw new Error('the module could not allocate the problem');
  try {
    vorn.stringToUTF8(text, input, length + 1);
    return take_text(vorn, vorn._vorn_read_cl_problem(input, length));
  } finally {
    vorn._free(input);
  }
}

function serve(vorn_ready) {
  self.onmessage = async (event) => {
    const request = event.data;
    if (request.kind !== 'decide' && request.kind !== 'read_cl_problem') return;
    try {
      const vorn = await vorn_ready;
      if (request.kind === 'read_cl_problem')
        postMessage({ kind: 'cl_problem', json: read_cl_problem(vorn, request.text) });
      else
        postMessage({ kind: 'decided', json: decide(vorn, request.text, request) });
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
