"""Batches: many decisions in parallel, on local processes or on a Dask
cluster."""

import concurrent.futures
import multiprocessing
import os

from ._decision import decide


def _decide_chunk(texts, engine, model, graphs, timeout):
    """The decisions of a chunk of texts, in order; run by a worker."""
    return [decide(t, engine=engine, model=model, graphs=graphs, timeout=timeout) for t in texts]


def _chunks(texts, workers):
    """Consecutive chunks, about four per worker: few enough that sending
    them costs little, enough that a slow one does not hold the others up."""
    size = max(1, -(-len(texts) // (4 * workers)))
    return [texts[i : i + size] for i in range(0, len(texts), size)]


def _dask_workers(client):
    return max(1, len(client.scheduler_info().get("workers", {})))


def decide_many(
    texts,
    engine="exact",
    client=None,
    *,
    model=False,
    graphs=False,
    timeout=None,
    processes=None,
):
    """Decides every text and returns the Decisions in input order.

    Without a client the texts are decided in parallel by `processes` local
    worker processes (default: one per processor; 1 decides in this
    process). With a dask.distributed Client they are decided on its
    cluster; vorn must be importable on every worker. model, graphs and
    timeout apply to each decision as in vorn.decide. The first error of a
    text (ParseError, Error) is raised.
    """
    texts = list(texts)
    for t in texts:
        if not isinstance(t, str):
            raise TypeError(f"texts must be str, not {type(t).__name__}")
    options = (engine, model, graphs, timeout)
    if not texts:
        return []
    if client is not None:
        chunks = _chunks(texts, _dask_workers(client))
        futures = client.map(_decide_chunk, chunks, *[[o] * len(chunks) for o in options], pure=False)
        return [d for chunk in client.gather(futures) for d in chunk]
    workers = (os.cpu_count() or 1) if processes is None else processes
    if workers < 1:
        raise ValueError("processes must be at least 1")
    if workers == 1:
        return _decide_chunk(texts, *options)
    chunks = _chunks(texts, workers)
    # Fresh processes, not forks: a fork copies this process in whatever
    # state its other threads (deciding, perhaps) left it.
    context = multiprocessing.get_context("forkserver")
    with concurrent.futures.ProcessPoolExecutor(workers, mp_context=context) as pool:
        done = pool.map(_decide_chunk, chunks, *[[o] * len(chunks) for o in options])
        return [d for chunk in done for d in chunk]
