'use strict';
// Lays out DOT graphs with Graphviz compiled to WebAssembly, off the page's
// thread. Messages:
//   in:  {id, dot}
//   out: {id, svg} or {id, error}
importScripts('viz-global.js');

const viz_ready = Viz.instance();

self.onmessage = async (event) => {
  const { id, dot } = event.data;
  try {
    const viz = await viz_ready;
    postMessage({ id, svg: viz.renderString(dot, { format: 'svg' }) });
  } catch (error) {
    postMessage({ id, error: String(error) });
  }
};
