"""Specs and the questions asked of them from Python, with both
engines; every negative answer has a certified model."""

import pytest

import vorn

DELIVERY = """# a delivery robot and its environment
agents robot, env
safety:    AG !collision
delivery:  <<robot>>F delivered
fairness:  <<env>>G (request -> <<robot>>F served)
check reach: <<robot, env>>F delivered
check alone: <<robot>>G delivered
"""

ENGINES = ["exact"] + (["fast"] if vorn.fast_engine_available() else [])


@pytest.mark.parametrize("engine", ENGINES)
def test_consistency_and_the_checks(engine):
    spec = vorn.Spec(DELIVERY)
    assert spec.agents == ["robot", "env"]
    assert [r.name for r in spec.requirements] == ["safety", "delivery", "fairness"]
    consistent = spec.consistent(engine=engine, model=True)
    assert consistent.verdict == "satisfiable" and consistent
    assert consistent.model_certified
    reach, alone = spec.check(engine=engine, model=True)
    assert (reach.name, reach.verdict, bool(reach)) == ("reach", "entailed", True)
    assert (alone.name, alone.verdict) == ("alone", "not entailed")
    assert alone.model_certified
    assert spec.entails("AG !collision", engine=engine)


@pytest.mark.parametrize("engine", ENGINES)
@pytest.mark.parametrize(
    "formula, agents, verdict",
    [
        ("<<1>>G p -> p", (), "valid"),
        ("<<1>>X p \\/ <<1>>X ~p", (1,), "valid"),
        ("<<1>>X p \\/ <<1>>X ~p", (1, 2), "not valid"),
        ("<<1>>X true", (), "valid"),
        ("EX p & EX !p", (), "not valid"),
    ],
)
def test_validity_is_relative_to_the_agents(engine, formula, agents, verdict):
    answer = vorn.valid(formula, agents=agents, engine=engine, model=True)
    assert answer.verdict == verdict
    if not answer:
        assert answer.model_certified


@pytest.mark.parametrize("engine", ENGINES)
def test_equivalence(engine):
    assert vorn.equivalent("!(p & q)", "!p | !q", engine=engine)
    different = vorn.equivalent("<<1>>F p", "<<1>>G p", engine=engine, model=True)
    assert different.verdict == "not equivalent"
    assert different.model_certified


def test_core_and_redundancy_name_the_requirements():
    spec = vorn.Spec(
        "agents robot\nsafety: AG !p\nother: q\ndelivery: <<robot>>F p\n"
    )
    assert [r.name for r in spec.core()] == ["safety", "delivery"]
    fine = vorn.Spec("a: p & q\nb: p\nc: <<1>>G r\nd: r\n")
    assert fine.core() is None
    assert [r.name for r in fine.redundant()] == ["b", "d"]


@pytest.mark.parametrize(
    "text, line, message",
    [
        ("a: p\n  & \n", 2, "expected a formula after '&' at column 4"),
        ("agents robot\nx: <<robto>>X p\n", 2, "unknown agent 'robto' at column 6"),
        ("  p\n", 1, "a continuation line with no entry above it"),
    ],
)
def test_faults_name_their_line(text, line, message):
    with pytest.raises(vorn.SpecError) as caught:
        vorn.Spec(text)
    assert (caught.value.line, caught.value.message) == (line, message)


def test_a_faulty_formula_is_told_in_its_own_text():
    with pytest.raises(vorn.ParseError) as caught:
        vorn.valid("p &")
    assert caught.value.position == 3
