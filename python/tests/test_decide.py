"""vorn.decide: verdicts, counts and figures as vorn-check gives them,
reading errors with their positions, graphs, and decisions that pickle."""

import pickle
import subprocess
import sys

import pytest

import vorn


@pytest.mark.parametrize("engine", ["exact", "fast"])
def test_builtins_decide_as_vorn_check_does(engine, vorn_check_records):
    texts = vorn.examples()
    assert len(texts) == 42
    records = vorn_check_records(texts, f"--engine={engine}")
    for text, record in zip(texts, records, strict=True):
        d = vorn.decide(text, engine=engine)
        assert (d.verdict, d.engine) == (record["verdict"], engine), text
        assert bool(d) == (record["verdict"] == "satisfiable")
        if engine == "exact":
            assert d.counts._asdict() == {k: record[k] for k in vorn.Counts._fields}
            assert d.figures is None
            assert sum(d.times) <= d.seconds + 1e-6
        else:
            assert d.figures._asdict() == {k: record[k] for k in vorn.Figures._fields}
            assert d.counts is None and d.times is None


# (text, message, position): the position is where the token starts that
# could not be read or was not expected, len(text) when the text ended.
reading_errors = [
    ("p /\\ (q", "parsing", 7),
    ("p $ q", "lexing", 2),
    ("<<1>>X", "parsing", 6),
    ("", "parsing", 0),
    ("p ;; q", "parsing", 3),
    ("p ; q\n/\\ r ; s )", "parsing", 15),
    ("«p» ; q", "lexing", 0),
    ("p ; <<1>>X ü", "lexing", 11),
]


@pytest.mark.parametrize("syntax", ["vorn", "extended"])
@pytest.mark.parametrize("engine", ["exact", "fast"])
@pytest.mark.parametrize("text, stage, position", reading_errors)
def test_reading_error_has_message_and_position(text, stage, position, engine, syntax):
    with pytest.raises(vorn.ParseError) as caught:
        vorn.decide(text, engine=engine, syntax=syntax)
    e = caught.value
    if syntax == "vorn":
        assert e.message == f"a problem has occurred during {stage}. Please check your formula."
    else:  # what was expected, at the byte column
        column = len(text[:position].encode("utf-8")) + 1
        assert e.message.endswith(f" at column {column}")
    assert (e.position, e.text) == (position, text)
    assert isinstance(e, ValueError)
    # The message shows the line read and a caret under the place.
    line, caret = str(e).splitlines()[-2:]
    assert caret.index("^") - 2 == position - (text.rfind("\n", 0, position) + 1)


def test_bad_arguments_are_refused():
    with pytest.raises(ValueError, match="engine"):
        vorn.decide("p", engine="quick")
    for timeout in (0, -1, float("nan")):
        with pytest.raises(ValueError, match="timeout"):
            vorn.decide("p", timeout=timeout)
    with pytest.raises(TypeError):
        vorn.decide(b"p")


def test_agent_number_too_large_is_an_error_not_a_parse_error():
    with pytest.raises(vorn.Error):
        vorn.decide("<<99999999999999999999>>X p")


def test_graphs_are_the_listing_of_the_exact_engine():
    d = vorn.decide("<<1>>X p /\\ <<2>>X q /\\ ~<<1,2>>X r", graphs=True)
    assert d.verdict == "satisfiable"
    for graph, prestates, states in (
        (d.pretableau, d.counts.pretableau_prestates, d.counts.pretableau_states),
        (d.tableau, d.counts.tableau_prestates, d.counts.tableau_states),
    ):
        kinds = [v.kind for v in graph.vertices]
        assert kinds == ["prestate"] * prestates + ["state"] * states
        for e in graph.edges:
            assert 0 <= e.source < len(graph) and 0 <= e.target < len(graph)
            from_state = graph.vertices[e.source].kind == "state"
            assert (e.move_count > 0) == from_state == bool(e.moves)
        dot = graph.to_dot("g")
        assert dot.startswith('digraph "g" {')
        assert f"v{len(graph) - 1} [label=" in dot and f"v{len(graph)} [" not in dot
    assert d.pretableau.vertices[0].initial and d.pretableau.vertices[0].name == "P0"
    assert vorn.decide("p").pretableau is None


def test_unsatisfiable_graphs_mark_inconsistent_states():
    d = vorn.decide("p /\\ ~p", graphs=True)
    assert not d and d.counts.tableau_states == 0
    assert any(v.inconsistent for v in d.pretableau.vertices)


def test_decision_pickles_with_its_graphs_and_model():
    d = vorn.decide("<<1>>F p /\\ <<2>>G q", model=True, graphs=True)
    back = pickle.loads(pickle.dumps(d))
    for field in ("text", "verdict", "engine", "seconds", "counts", "times", "model_certified"):
        assert getattr(back, field) == getattr(d, field)
    assert back.model == d.model
    assert [(v.name, v.formulae) for v in back.tableau.vertices] == [
        (v.name, v.formulae) for v in d.tableau.vertices
    ]
    assert [(e.source, e.target, e.moves) for e in back.tableau.edges] == [
        (e.source, e.target, e.moves) for e in d.tableau.edges
    ]


_FAN = "<<1>>X p1 /\\ <<2>>X p2 /\\ <<3>>X p3 /\\ <<4>>X p4 /\\ <<5>>X p5 /\\ " \
    "<<6>>X p6 /\\ <<7>>X p7 /\\ ~<<1>>X q1 /\\ ~<<2>>X q2 /\\ ~<<3>>X q3 /\\ " \
    "~<<4>>X q4 /\\ ~<<5>>X q5 /\\ ~<<6>>X q6 /\\ ~<<7>>X q7"


@pytest.mark.parametrize(
    "text, memory, verdict",
    [
        (_FAN, 64 << 20, "memory"),
        ("<<1>>X p /\\ <<2>>G q", 64 << 20, "satisfiable"),
        ("p /\\ ~p", 1 << 20, "unsatisfiable"),
    ],
)
def test_a_memory_budget_ends_a_decision_that_passes_it(text, memory, verdict):
    assert vorn.decide(text, memory=memory).verdict == verdict


@pytest.mark.parametrize("memory", [0, -1])
def test_a_memory_budget_of_no_bytes_is_refused(memory):
    with pytest.raises(ValueError, match="memory"):
        vorn.decide("p", memory=memory)


def test_exhausted_memory_is_a_verdict_and_the_process_goes_on():
    # In a process of its own: the address-space limit stays there.
    script = (
        "import resource, vorn\n"
        "text = vorn.generate('next_fan', 7, 7)\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1500 << 20, 1500 << 20))\n"
        "print(vorn.decide(text).verdict, vorn.decide('<<1>>X p').verdict)\n"
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["memory", "satisfiable"]
