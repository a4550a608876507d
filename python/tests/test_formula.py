"""vorn.parse: formulas of the extended language as values, their texts in
VORN's syntax and in LaTeX, and the messages of texts that do not read."""

import pytest

import vorn


def test_parse_gives_kind_coalition_and_operands():
    f = vorn.parse("<<robot, env>>X door_open & !AF alarm")
    assert f.kind == "and"
    left, right = f.operands
    assert (left.kind, left.coalition) == ("next", ("robot", "env"))
    assert left.operands[0] == vorn.Formula("prop", "door_open")
    assert right.kind == "not"
    assert right.operands[0].kind == "eventually"
    assert right.operands[0].coalition == ()


@pytest.mark.parametrize(
    "text",
    [
        "<<1,2>>Xp /\\ ~<<1>>Gq",
        "<<robot>>(p -> q) U (r | T)",
        "EX p & EG !p",
        "A(p U <<a>>F q) <-> false",
        "!(p & q) => <<x>>G <<y>>F z",
    ],
)
def test_text_reads_back_as_the_same_formula(text):
    f = vorn.parse(text)
    assert vorn.parse(str(f), agents=f_agents(f)) == f


def f_agents(f):
    """The agents of a formula in the order first met, as its text names
    them."""
    seen, stack = [], [f]
    while stack:
        g = stack.pop(0)
        seen += [a for a in g.coalition if a not in seen]
        stack = list(g.operands) + stack
    return seen


def test_latex_shows_the_usual_symbols():
    latex = vorn.parse("<<robot>>G !collision")._repr_latex_()
    assert latex == (
        r"$\langle\!\langle \mathit{robot} \rangle\!\rangle \mathsf{G} "
        r"\neg \mathit{collision}$"
    )


def test_deep_formulas_convert_without_recursion():
    depth = 5000
    f = vorn.parse("<<1>>X" * depth + "p")
    assert str(f).count("X") == depth


@pytest.mark.parametrize(
    "text, message, position",
    [
        ("p /\\ q &", "expected a formula after '&' at column 9", 8),
        ("<<robto>>X p", "unknown agent 'robto' at column 3", 2),
        ("F p", "'F' needs a coalition before it (such as <<1>>F or AF) at column 1", 0),
    ],
)
def test_messages_say_what_was_expected_where(text, message, position):
    with pytest.raises(vorn.ParseError) as caught:
        vorn.parse(text, agents=["robot"] if "robto" in text else ())
    assert caught.value.message == message
    assert caught.value.position == position


def test_a_list_of_formulas_is_refused():
    with pytest.raises(ValueError, match="one formula"):
        vorn.parse("p ; q")
