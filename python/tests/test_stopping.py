"""Decisions from several threads, and decisions stopped by their timeout
or by Ctrl+C. A decision of the exact engine that takes seconds serves as
the long one."""

import _thread
import math
import os
import signal
import subprocess
import sys
import textwrap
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


@pytest.mark.parametrize("timeout", [60, 1e10, 1e18, 1e308, 2**63, 2**70, math.inf])
def test_timeout_longer_than_the_decision_keeps_the_verdict(timeout):
    assert vorn.decide("<<1>>F p /\\ <<2>>G q", timeout=timeout).verdict == "satisfiable"


@pytest.mark.parametrize("timeout", [0, -1, -math.inf, math.nan])
def test_timeout_that_is_no_time_is_refused(timeout):
    with pytest.raises(ValueError, match="timeout"):
        vorn.decide("p", timeout=timeout)


@pytest.fixture
def ctrl_c_raises():
    """Ctrl+C raises KeyboardInterrupt even where the tests were started
    with SIGINT ignored (nohup, a script's background job)."""
    before = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, before)


def test_ctrl_c_stops_the_decision_and_raises(long_text, uncut, ctrl_c_raises):
    timer = threading.Timer(uncut.seconds / 20, _thread.interrupt_main)
    start = time.process_time()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vorn.decide(long_text)
    finally:
        timer.cancel()
    assert time.process_time() - start < uncut.seconds / 2
    assert vorn.decide("p /\\ ~p").verdict == "unsatisfiable"


def test_ctrl_c_stops_a_batch_on_threads_and_raises(long_text, uncut, ctrl_c_raises):
    timer = threading.Timer(uncut.seconds / 20, _thread.interrupt_main)
    start = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vorn.decide_many([long_text] * 6, threads=2)
    finally:
        timer.cancel()
    # Stopped, not decided to the end: three rounds of two would take 3 times as long.
    assert time.monotonic() - start < uncut.seconds
    assert [d.verdict for d in vorn.decide_many(["p /\\ ~p", "p"], threads=2)] == [
        "unsatisfiable", "satisfiable"]


def test_each_decision_of_a_batch_has_its_own_timeout(long_text, uncut):
    # The short text starts once the long one stopped: past a deadline
    # counted from the batch's start, within its own.
    texts = [long_text, "<<1>>F p"]
    decisions = vorn.decide_many(texts, threads=1, timeout=uncut.seconds / 20)
    assert [d.verdict for d in decisions] == ["stopped", "satisfiable"]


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


# Scripts that end while a decision runs on another thread; the script
# prints "deciding" once the thread has started. How each must end: its
# exit status (negative: the signal) after SIGINT, if sent.
_ENDINGS = {
    "a daemon thread deciding at exit": (
        """
        t = threading.Thread(target=lambda: vorn.decide(long), daemon=True)
        t.start()
        print("deciding", flush=True)
        time.sleep(0.3)
        """,
        False,
        0,
    ),
    "Ctrl+C while the main thread joins a deciding thread": (
        """
        t = threading.Thread(target=lambda: vorn.decide(long))
        t.start()
        print("deciding", flush=True)
        t.join()
        """,
        True,
        -signal.SIGINT,
    ),
    "Ctrl+C while the main thread joins a deciding daemon thread": (
        """
        t = threading.Thread(target=lambda: vorn.decide(long), daemon=True)
        t.start()
        print("deciding", flush=True)
        t.join()
        """,
        True,
        -signal.SIGINT,
    ),
    "a daemon thread deciding a batch on threads at exit": (
        """
        t = threading.Thread(target=lambda: vorn.decide_many([long] * 4, threads=2),
                             daemon=True)
        t.start()
        print("deciding", flush=True)
        time.sleep(0.3)
        """,
        False,
        0,
    ),
    "Ctrl+C during decide_many on threads": (
        """
        print("deciding", flush=True)
        vorn.decide_many([long] * 12, threads=3)
        """,
        True,
        -signal.SIGINT,
    ),
    "Ctrl+C during decide_many": (
        """
        print("deciding", flush=True)
        vorn.decide_many([long] * 12, processes=3)
        """,
        True,
        -signal.SIGINT,
    ),
}


def _run_script(body, interrupt):
    script = "import threading, time, vorn\nlong = vorn.generate('disj_width', 17)\n"
    script += "if __name__ == '__main__':\n" + textwrap.indent(textwrap.dedent(body), "    ")
    child = subprocess.Popen(
        [sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        text=True, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL),
    )
    assert child.stdout.readline() == "deciding\n"
    time.sleep(0.5)
    sent = time.monotonic()
    if interrupt:
        child.send_signal(signal.SIGINT)
    _, err = child.communicate(timeout=120)
    return child.returncode, err, time.monotonic() - sent


@pytest.mark.parametrize("case", list(_ENDINGS))
def test_the_interpreter_ends_normally_while_a_thread_decides(case, uncut):
    body, interrupt, status = _ENDINGS[case]
    returncode, err, seconds = _run_script(body, interrupt)
    assert "terminate called" not in err
    assert returncode == status, err
    if interrupt:
        assert "KeyboardInterrupt" in err
    if case.startswith("Ctrl+C during decide_many"):
        # The workers were ended, not left to decide their chunks.
        assert seconds < 1.0
