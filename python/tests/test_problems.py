"""Cores of unsatisfiable texts, coalition-logic problem files and the
formula families of vorn-gen."""

import pickle

import pytest

import vorn


# (text, the conjuncts of its core)
core_cases = [
    ("p ; q /\\ r ; ~p", ["p", "~p"]),
    ("<<1>>G p ; q ; <<2>>F ~p ; <<1,2>>X r", ["<<1>>G p", "<<2>>F ~p"]),
    ("(a /\\ b) /\\ c ; ~b", ["b", "~b"]),
    ("  p /\\ ~p  ", ["p", "~p"]),
    ("<<1>>X (p /\\ ~p)", ["<<1>>X (p /\\ ~p)"]),  # one conjunct: itself
]


@pytest.mark.parametrize("text, core", core_cases)
def test_core_is_the_clashing_conjuncts_by_column(text, core):
    found = vorn.core(text)
    assert [c.text for c in found] == core
    encoded = text.encode()
    for c in found:
        assert encoded[c.first - 1 : c.last].decode() == c.text
    # The core alone is unsatisfiable, and no smaller part of it is.
    assert not vorn.decide(" ; ".join(core))
    for left_out in range(len(core)):
        rest = core[:left_out] + core[left_out + 1 :]
        if rest:
            assert vorn.decide(" ; ".join(rest))


def test_core_of_a_satisfiable_or_unreadable_text():
    assert vorn.core("p ; <<1>>X q") is None
    with pytest.raises(vorn.ParseError):
        vorn.core("p ; (q")


def test_clf_problem_reads_as_its_formula():
    problem = vorn.read_clf("(i) a ;\n a -> [1] b ;\n b | ~c .", agents=2)
    assert problem.agents == (1, 2)
    assert vorn.decide(problem.formula, engine="fast")
    unsat = vorn.read_clf("(i) a ; a -> [1] b ; a -> [2] ~b .")
    assert not vorn.decide(unsat.formula, engine="fast")


def test_clf_syntax_error_has_line_and_column():
    text = "(i) a ;\n a -> [1 b ."
    with pytest.raises(vorn.ClfError) as caught:
        vorn.read_clf(text)
    e = caught.value
    assert (e.line, e.column) == (2, 10)
    assert text[e.position] == "b"
    assert isinstance(e, vorn.ParseError)
    # It crosses to and from worker processes.
    back = pickle.loads(pickle.dumps(e))
    assert (back.line, back.column, back.position, back.message) == (2, 10, e.position, e.message)


@pytest.mark.parametrize(
    "formula",
    ["<<1>>X p /\\ <<2>>X ~p", "<<1>>X p /\\ ~<<1,2>>X p", "<<>>G (p -> <<1>>X ~p) /\\ p"],
)
def test_formula_to_clf_and_back_keeps_the_verdict(formula):
    clf = vorn.to_clf(formula)
    assert clf.rstrip().endswith(".")
    back = vorn.read_clf(clf)
    assert bool(vorn.decide(back.formula, engine="fast")) == bool(vorn.decide(formula))


def test_to_clf_refuses_other_temporal_operators():
    with pytest.raises(ValueError):
        vorn.to_clf("<<1>>F p")


def test_families_generate_as_vorn_gen_does(vorn_gen):
    families = vorn.families()
    assert {"next_fan", "random", "until_chain"} <= families.keys()
    for name, values in [("next_fan", (4, 2)), ("until_chain", (3,)), ("random", (7, 9))]:
        assert [vorn.generate(name, *values)] == vorn_gen(name, *values)
    assert vorn.generate("random", 7, 9) == vorn.generate("random", 7, 9, 3, 3)
    assert vorn.generate_clf("next_fan", 2, 1).rstrip().endswith(".")


@pytest.mark.parametrize(
    "family, values",
    [("no_such_family", (1,)), ("next_fan", (2, 3)), ("next_fan", (0, 0)), ("until_chain", ()),
     ("until_chain", (1, 2))],
)
def test_family_values_outside_the_family_are_refused(family, values):
    with pytest.raises(ValueError):
        vorn.generate(family, *values)
