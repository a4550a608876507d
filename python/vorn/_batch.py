"""Batches: many decisions in parallel, on local processes or on a Dask
cluster."""

import concurrent.futures
import multiprocessing
import os
import signal

from . import _vorn
from ._decision import Decision, _decision_of, decide
from ._errors import Error, ParseError


def _or_failure(text, engine, decide_text):
    """What decide_text() gives; a text that cannot be decided gives the
    verdict "error" with its message, so that the batch goes on."""
    try:
        return decide_text()
    except ParseError as e:
        return Decision(text=text, verdict="error", engine=engine, seconds=0.0, error=e.message)
    except Error as e:
        return Decision(text=text, verdict="error", engine=engine, seconds=0.0, error=str(e))


def _decide_or_fail(text, engine, model, graphs, timeout, memory):
    """The Decision of text, or its failure."""
    return _or_failure(text, engine, lambda: decide(
        text, engine=engine, model=model, graphs=graphs, timeout=timeout, memory=memory))


def _decide_on_threads(texts, threads, engine, model, graphs, timeout, memory):
    """The Decisions of texts, decided in this process on `threads` threads
    with big stacks, the GIL released once for them all."""

    def convert(i, fields):
        return _or_failure(texts[i], engine, lambda: _decision_of(texts[i], fields))

    return _vorn.decide_all(texts, engine, model, graphs, timeout, "extended", memory, threads, convert)


def _decide_chunk(texts, engine, model, graphs, timeout, memory):
    """The decisions of a chunk of texts, in order; run by a worker."""
    return [_decide_or_fail(t, engine, model, graphs, timeout, memory) for t in texts]


def _leave_interrupts_to_the_parent():
    """In a worker: Ctrl+C reaches the whole process group, and the parent
    ends the workers itself."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def _end_workers(pool):
    """Ends the pool's workers now, dropping the chunks not yet decided."""
    terminate = getattr(pool, "terminate_workers", None)  # Python 3.14
    if terminate is not None:
        terminate()
        return
    # Before 3.14 the pool has no public way to end its workers; shutdown
    # forgets them, so they are taken first.
    workers = list((getattr(pool, "_processes", None) or {}).values())
    pool.shutdown(wait=False, cancel_futures=True)
    for process in workers:
        process.terminate()


def _usable_processors():
    """The processors this process may run on (its affinity), not all the
    machine has."""
    try:
        return len(os.sched_getaffinity(0)) or 1
    except (AttributeError, OSError):
        return os.cpu_count() or 1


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
    memory=None,
    processes=None,
    threads=None,
):
    """Decides every text and returns the Decisions in input order.

    Without a client the texts are decided in parallel by `processes` local
    worker processes (default: one per processor this process may use; 1
    decides in this process); Ctrl+C ends the workers at once and raises
    KeyboardInterrupt. With a dask.distributed Client they are decided on
    its cluster; vorn must be importable on every worker. model, graphs,
    timeout and memory apply to each decision as in vorn.decide (each
    worker decides one text at a time, so memory is that decision's). A
    text that cannot be decided (one that vorn.decide answers with
    ParseError or Error) gives a Decision with the verdict "error" and
    vorn's message in its error.

    With threads, the texts are decided in this process on that many
    threads (each with a big stack, kept from call to call), the GIL
    released once for the whole batch: many small decisions scale with
    the threads, where a thread of one's own per vorn.decide call would
    wait for the GIL at every call. Each decision's timeout counts from its
    own start; Ctrl+C stops every decision and raises KeyboardInterrupt.
    threads excludes client and processes.
    """
    texts = list(texts)
    for t in texts:
        if not isinstance(t, str):
            raise TypeError(f"texts must be str, not {type(t).__name__}")
    options = (engine, model, graphs, timeout, memory)
    if threads is not None:
        if client is not None or processes is not None:
            raise ValueError("threads excludes client and processes")
        if threads < 1:
            raise ValueError("threads must be at least 1")
    if not texts:
        return []
    if threads is not None:
        return _decide_on_threads(texts, threads, *options)
    if client is not None:
        chunks = _chunks(texts, _dask_workers(client))
        futures = client.map(_decide_chunk, chunks, *[[o] * len(chunks) for o in options], pure=False)
        return [d for chunk in client.gather(futures) for d in chunk]
    workers = _usable_processors() if processes is None else processes
    if workers < 1:
        raise ValueError("processes must be at least 1")
    if workers == 1:
        return _decide_chunk(texts, *options)
    chunks = _chunks(texts, workers)
    # Fresh processes, not forks: a fork copies this process in whatever
    # state its other threads (deciding, perhaps) left it.
    context = multiprocessing.get_context("forkserver")
    pool = concurrent.futures.ProcessPoolExecutor(
        workers, mp_context=context, initializer=_leave_interrupts_to_the_parent
    )
    try:
        done = list(pool.map(_decide_chunk, chunks, *[[o] * len(chunks) for o in options]))
    except BaseException:
        # Ctrl+C: the workers are ended, not left to finish their chunks.
        _end_workers(pool)
        raise
    pool.shutdown()
    return [d for chunk in done for d in chunk]
