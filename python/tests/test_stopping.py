"""Decisions from several threads, and decisions stopped by their timeout
or by Ctrl+C. A decision of the exact engine that takes seconds serves as
the long one."""

import _thread
import signal
import threading
import time

import pytest

import vorn


@pytest.fixture(scope="module")
def long_text():
    return vorn.generate("disj_width", 17)


@pytest.fixture(scope="module")
def uncut(long_text):
    """The long decision run to its end."""
    d = vorn.decide(long_text)
    assert d.verdict == "satisfiable"
    return d


def test_timeout_stops_the_decision(long_text, uncut):
    d = vorn.decide(long_text, timeout=uncut.seconds / 20)
    assert d.verdict == "stopped"
    assert not d
    # The engine ended when asked, not at its verdict.
    assert d.seconds < uncut.seconds / 2


def test_timeout_longer_than_the_decision_keeps_the_verdict():
    assert vorn.decide("<<1>>F p /\\ <<2>>G q", timeout=60).verdict == "satisfiable"


def test_ctrl_c_stops_the_decision_and_raises(long_text, uncut):
    # A shell starts a background job with Ctrl+C ignored, and Python then
    # leaves it ignored: Ctrl+C is given its usual handler for the test.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(uncut.seconds / 20, _thread.interrupt_main)
    start = time.process_time()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vorn.decide(long_text)
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    assert time.process_time() - start < uncut.seconds / 2
    assert vorn.decide("p /\\ ~p").verdict == "unsatisfiable"


def _decide_in_thread(text, results):
    thread = threading.Thread(target=lambda: results.append(vorn.decide(text)))
    thread.start()
    return thread


def test_python_runs_while_a_thread_decides(long_text):
    results = []
    thread = _decide_in_thread(long_text, results)
    ticks = 0
    while thread.is_alive():
        ticks += 1
        time.sleep(0.005)
    thread.join()
    assert results[0].verdict == "satisfiable"
    assert ticks >= 20  # the GIL was free during the decision


def test_threads_decide_at_once(long_text):
    results = []
    thread = _decide_in_thread(long_text, results)
    time.sleep(0.2)
    assert thread.is_alive()
    # A small decision beside the long one ends first: the long one is
    # still running once its thread had the time to take its verdict.
    assert vorn.decide("<<1>>X p ; ~<<2>>X p").verdict == "satisfiable"
    time.sleep(0.05)
    assert thread.is_alive() and not results
    thread.join()
    assert results[0].verdict == "satisfiable"


def test_threads_get_their_own_verdicts():
    texts = vorn.examples()
    expected = [vorn.decide(t).verdict for t in texts]
    found = [None] * len(texts)

    def work(offset):
        for i in range(offset, len(texts), 4):
            found[i] = vorn.decide(texts[i], model=True).verdict

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert found == expected
