"""vorn.decide_many: the decisions of a batch, in input order, from local
processes and from a Dask cluster, the same as deciding one after another."""

import os

import distributed
import pytest

import vorn


def _summary(decisions):
    return [(d.text, d.verdict, d.engine, d.counts, d.figures) for d in decisions]


@pytest.fixture(scope="module")
def sequential(random_batch):
    return _summary(vorn.decide(t) for t in random_batch)


def test_local_processes_decide_as_one_after_another(random_batch, sequential):
    assert {v for _, v, *_ in sequential} == {"satisfiable", "unsatisfiable"}
    assert _summary(vorn.decide_many(random_batch, processes=2)) == sequential
    assert _summary(vorn.decide_many(random_batch, processes=1)) == sequential


def test_batch_options_reach_every_decision():
    texts = ["<<1>>F p", "p /\\ ~p", "<<1,2>>X q"]
    decisions = vorn.decide_many(texts, engine="fast", model=True, processes=2)
    assert [d.verdict for d in decisions] == ["satisfiable", "unsatisfiable", "satisfiable"]
    assert all(d.engine == "fast" for d in decisions)
    for d in decisions:
        assert (d.model is not None) == bool(d)
        if d:
            assert d.model.check(d.text).holds


@pytest.mark.parametrize("processes", [1, 2])
def test_a_text_that_cannot_be_decided_fails_alone(processes):
    texts = ["p", "q /\\ (r", "s $ t", "<<1>>X p"]
    decisions = vorn.decide_many(texts, processes=processes)
    assert [(d.text, d.verdict) for d in decisions] == [
        ("p", "satisfiable"),
        ("q /\\ (r", "error"),
        ("s $ t", "error"),
        ("<<1>>X p", "satisfiable"),
    ]
    assert decisions[1].error == "expected ')' after 'r' at column 8"
    assert decisions[2].error == "unexpected character '$' at column 3"
    assert not decisions[1] and decisions[0].error == ""


def test_the_memory_budget_reaches_every_decision():
    fan = " /\\ ".join(f"<<{i}>>X p{i} /\\ ~<<{i}>>X q{i}" for i in range(1, 8))
    decisions = vorn.decide_many([fan, "<<1>>X p"], memory=64 << 20, processes=2)
    assert [d.verdict for d in decisions] == ["memory", "satisfiable"]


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


def test_dask_cluster_decides_as_one_after_another(random_batch, sequential):
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        decided = vorn.decide_many(random_batch, client=client)
        assert _summary(decided) == sequential
        assert [d.verdict for d in vorn.decide_many(["p", "(q"], client=client)] == [
            "satisfiable", "error"]
