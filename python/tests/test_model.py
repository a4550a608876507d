"""Models: built by either engine, checked, written to JSON and read back,
and the model checker on formulas of the user's."""

import json
import threading

import pytest

import vorn

# Matching pennies: agent 1 wins (p) when the coins agree; neither can force
# the outcome alone, both together can.
pennies = """{"agents": [1, 2], "propositions": ["p"], "initial": 0,
 "states": [
  {"name": "start", "true": [], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "win", "true": ["p"], "moves": [1, 1], "next": [1]},
  {"name": "lose", "true": [], "moves": [1, 1], "next": [2]}]}"""


@pytest.mark.parametrize("engine", ["exact", "fast"])
def test_models_of_the_builtins_round_trip_and_check(engine):
    satisfiable = 0
    for text in vorn.examples():
        d = vorn.decide(text, engine=engine, model=True)
        if not d:
            assert d.model is None
            continue
        satisfiable += 1
        assert d.model is not None, (text, d.model_problem)
        assert d.model_certified
        back = vorn.Model.from_json(d.model.to_json())
        assert back == d.model
        assert back.to_json() == d.model.to_json()
        # As an interpreted system, with the formula in its Formulae.
        ispl = d.model.to_ispl(text)
        assert "Formulae\n  " in ispl
        assert vorn.Model.from_ispl(ispl) == d.model
        # The formula holds at the initial state of the model read back.
        c = back.check(text)
        assert c.holds and bool(c) and back.initial in c.states
    assert satisfiable > 0


def test_check_names_the_states_where_a_formula_holds():
    m = vorn.Model.from_json(pennies)
    assert [s.name for s in m.states] == ["start", "win", "lose"]
    assert m.states[1].propositions == ["p"] and m.states[0].moves == [2, 2]
    cases = [
        ("p", (1,)),
        ("<<1>>X p", (1,)),
        ("<<2>>X p", (1,)),
        ("<<1,2>>X p", (0, 1)),
        ("~<<1>>X p", (0, 2)),
        ("<<>>G ~p", (2,)),
        ("<<1,2>>F p", (0, 1)),
        ("<<1,2>>F p ; ~p", (0,)),
        ("q", ()),  # not listed: false everywhere
    ]
    for formula, states in cases:
        c = m.check(formula)
        assert c.states == states, formula
        assert c.holds == (0 in states)


def test_check_refuses_what_it_cannot_read():
    m = vorn.Model.from_json(pennies)
    with pytest.raises(vorn.ParseError) as caught:
        m.check("<<1>>X (p")
    assert caught.value.position == len("<<1>>X (p")
    with pytest.raises(ValueError, match="agent 3 of the formula is not an agent of the model"):
        m.check("<<3>>X p")


def test_successor_follows_a_move_vector():
    m = vorn.Model.from_json(pennies)
    assert [m.successor(0, v) for v in ([0, 0], [0, 1], [1, 0], [1, 1])] == [1, 2, 2, 1]
    with pytest.raises(ValueError):
        m.successor(0, [2, 0])
    with pytest.raises(ValueError):
        m.successor(0, [0])


@pytest.mark.parametrize(
    "text, place",
    [
        ("{", "line 1"),
        (pennies.replace('"next": [1, 2, 2, 1]', '"next": [1, 2, 2]'), "states[0].next"),
        (pennies.replace('"initial": 0', '"initial": 5'), "initial"),
        ("", "line 1, column 1"),
        ("\x00\xff junk", "line 1, column 1"),
        (pennies.replace('"initial": 0', '"initial": 1e400'), "line 1, column "),
        (pennies.replace('"initial": 0', '"initial": -1e400'), "1e400"),
        (pennies.replace('"initial": 0', '"initial": 1e300'), "initial"),
    ],
)
def test_bad_model_json_names_the_place(text, place):
    with pytest.raises(ValueError, match=place.replace("[", r"\[").replace("]", r"\]")):
        vorn.Model.from_json(text)


def test_model_json_is_the_format_of_vorn_mc():
    d = vorn.decide("<<1>>X p /\\ <<2>>X ~q", model=True)
    written = json.loads(d.model.to_json())
    assert written["agents"] == d.model.agents == [1, 2]
    assert written["propositions"] == d.model.propositions
    for s, state in zip(written["states"], d.model.states, strict=True):
        assert (s["name"], s["true"], s["moves"], s["next"]) == (
            state.name, state.propositions, state.moves, state.next)


def test_ispl_errors_are_those_of_check_and_of_the_reader():
    m = vorn.Model.from_json(pennies)
    with pytest.raises(vorn.ParseError):
        m.to_ispl("<<1>>X (")
    with pytest.raises(ValueError, match="agent 3 of the formula"):
        m.to_ispl("<<3>>X p")
    with pytest.raises(ValueError, match="ISPL line 1: expected Agent"):
        vorn.Model.from_ispl("Agents\n")
    assert "Formulae\nend Formulae\n" in m.to_ispl()


def test_reprs_say_one_state_and_round_times():
    one = vorn.Model.from_json(
        '{"agents": [], "propositions": [], "initial": 0,'
        ' "states": [{"name": "only", "true": [], "moves": [], "next": [0]}]}'
    )
    assert repr(one) == "<Model: 1 state, agents [], propositions []>"
    assert repr(vorn.Model.from_json(pennies)).startswith("<Model: 3 states,")
    times = vorn.Times(8.451999999999993e-06, 0.0, 1.5)
    assert repr(times) == (
        "Times(construction=0.000008, prestate_elimination=0.000000, "
        "state_elimination=1.500000)"
    )
    assert times.construction == 8.451999999999993e-06


def _on_a_small_stack(job):
    """What job returns when run on a thread with a 1 MiB stack."""
    results = []
    previous = threading.stack_size(1 << 20)
    try:
        thread = threading.Thread(target=lambda: results.append(job()))
        thread.start()
        thread.join()
    finally:
        threading.stack_size(previous)
    (result,) = results
    return result


@pytest.mark.parametrize("operator", ["<<1>>X", "<<1>>G", "<<1>>F", "<<1>>p U "])
def test_the_deepest_formulas_check_on_a_thread_with_a_small_stack(operator):
    # One operator nested as deeply as the reader accepts; reading recurses
    # once per level, which a 1 MiB stack could not hold.
    m = vorn.Model.from_json(pennies)
    deepest = operator * 10239 + "p"
    c = _on_a_small_stack(lambda: m.check(deepest))
    assert c.states == (1,)  # only "win" has p, for ever
    with pytest.raises(vorn.Error):
        m.check(operator + deepest)  # one level beyond
    # Writing it as ISPL reads and writes it on a big stack too.
    assert _on_a_small_stack(lambda: m.to_ispl(deepest)).count("(") > 10000
