"""vorn.decide_many: the decisions of a batch, in input order, from local
processes, from threads of this process and from a Dask cluster, the same
as deciding one after another."""

import os
import threading

import distributed
import pytest

import vorn


def _summary(decisions):
    return [(d.text, d.verdict, d.engine, d.counts, d.figures) for d in decisions]


@pytest.fixture(scope="module")
def sequential(random_batch):
    return _summary(vorn.decide(t) for t in random_batch)


# The local ways of deciding a batch.
WAYS = {
    "in this process": {"processes": 1},
    "two processes": {"processes": 2},
    "one thread": {"threads": 1},
    "three threads": {"threads": 3},
}


@pytest.mark.parametrize("way", list(WAYS))
def test_local_batches_decide_as_one_after_another(way, random_batch, sequential):
    assert {v for _, v, *_ in sequential} == {"satisfiable", "unsatisfiable"}
    assert _summary(vorn.decide_many(random_batch, **WAYS[way])) == sequential


def _shown(d):
    """Everything of a Decision but its processor times."""
    graphs = [g if g is None else g.to_dot() for g in (d.pretableau, d.tableau)]
    model = None if d.model is None else d.model.to_json()
    return (d.text, d.verdict, d.engine, d.counts, d.figures, graphs, model,
            d.model_certified, d.model_problem, d.error)


@pytest.mark.parametrize("engine", ["exact", "fast"])
def test_threads_give_what_decide_gives(engine):
    texts = vorn.examples()
    options = {"engine": engine, "model": True, "graphs": True}
    alone = [vorn.decide(t, **options) for t in texts]
    batch = vorn.decide_many(texts, threads=4, **options)
    assert [_shown(d) for d in batch] == [_shown(d) for d in alone]
    assert all(type(d) is vorn.Decision for d in batch)
    assert all(type(d.times) is vorn.Times for d in batch if engine == "exact")


def test_batches_on_threads_from_several_threads_at_once(random_batch, sequential):
    # Each caller waits for its own batch on threads of the same kept pool.
    found = {}

    def decide(k):
        found[k] = _summary(vorn.decide_many(random_batch[k::3], threads=2))

    callers = [threading.Thread(target=decide, args=(k,)) for k in range(3)]
    for c in callers:
        c.start()
    for c in callers:
        c.join()
    assert {k: found[k] for k in range(3)} == {k: sequential[k::3] for k in range(3)}


@pytest.mark.parametrize("way", ["two processes", "three threads"])
def test_batch_options_reach_every_decision(way):
    texts = ["<<1>>F p", "p /\\ ~p", "<<1,2>>X q"]
    decisions = vorn.decide_many(texts, engine="fast", model=True, **WAYS[way])
    assert [d.verdict for d in decisions] == ["satisfiable", "unsatisfiable", "satisfiable"]
    assert all(d.engine == "fast" for d in decisions)
    for d in decisions:
        assert (d.model is not None) == bool(d)
        if d:
            assert d.model.check(d.text).holds


@pytest.mark.parametrize("way", list(WAYS))
def test_a_text_that_cannot_be_decided_fails_alone(way):
    texts = ["p", "q /\\ (r", "s $ t", "<<1>>X p"]
    decisions = vorn.decide_many(texts, **WAYS[way])
    assert [(d.text, d.verdict) for d in decisions] == [
        ("p", "satisfiable"),
        ("q /\\ (r", "error"),
        ("s $ t", "error"),
        ("<<1>>X p", "satisfiable"),
    ]
    assert decisions[1].error == "expected ')' after 'r' at column 8"
    assert decisions[2].error == "unexpected character '$' at column 3"
    assert not decisions[1] and decisions[0].error == ""


# One decision at a time: the budget counts the whole process's heap.
@pytest.mark.parametrize("way", ["two processes", "one thread"])
def test_the_memory_budget_reaches_every_decision(way):
    fan = " /\\ ".join(f"<<{i}>>X p{i} /\\ ~<<{i}>>X q{i}" for i in range(1, 8))
    decisions = vorn.decide_many([fan, "<<1>>X p"], memory=64 << 20, **WAYS[way])
    assert [d.verdict for d in decisions] == ["memory", "satisfiable"]


def test_threads_decide_the_deepest_formulas():
    deepest = "<<1>>X" * 10239 + "p"
    decisions = vorn.decide_many([deepest, "<<1>>X" + deepest, "p"], threads=2)
    assert [d.verdict for d in decisions] == ["satisfiable", "error", "satisfiable"]
    with pytest.raises(vorn.Error) as alone:
        vorn.decide("<<1>>X" + deepest)
    assert decisions[1].error == str(alone.value)


def test_the_default_workers_are_the_processors_this_process_may_use(monkeypatch):
    from vorn import _batch

    monkeypatch.setattr(os, "sched_getaffinity", lambda pid: {0, 3})
    monkeypatch.setattr(os, "cpu_count", lambda: 64)
    assert _batch._usable_processors() == 2


def test_batch_errors_and_empty_batches():
    assert vorn.decide_many([]) == []
    with pytest.raises(TypeError):
        vorn.decide_many(["p", 3])
    with pytest.raises(ValueError):
        vorn.decide_many(["p"], processes=0)
    for wrong in ({"threads": 0}, {"threads": 2, "processes": 2},
                  {"threads": 2, "client": object()}):
        with pytest.raises(ValueError, match="threads"):
            vorn.decide_many(["p"], **wrong)
    with pytest.raises(ValueError, match="timeout"):
        vorn.decide_many(["p"], threads=2, timeout=0)
    assert vorn.decide_many([], threads=2) == []


def test_dask_cluster_decides_as_one_after_another(random_batch, sequential):
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        decided = vorn.decide_many(random_batch, client=client)
        assert _summary(decided) == sequential
        assert [d.verdict for d in vorn.decide_many(["p", "(q"], client=client)] == [
            "satisfiable", "error"]
