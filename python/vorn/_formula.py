"""Formulas of the extended language as Python values."""

from . import _vorn
from ._errors import ParseError

# The LaTeX of each temporal operator and connective, as notebooks show them.
_LATEX_OPERATOR = {
    "next": r"\mathsf{X}",
    "always": r"\mathsf{G}",
    "eventually": r"\mathsf{F}",
}


class Formula:
    """A formula: its kind ("true", "prop", "not", "and", "or", "next",
    "always", "eventually", "until"), its name (a proposition's), its
    coalition (the agents of "next", "always", "eventually" and "until", by
    name or number as written) and its operands (Formula values).

    str() gives it in VORN's syntax (the agents by name); notebooks show it
    with the usual symbols (_repr_latex_).
    """

    __slots__ = ("kind", "name", "coalition", "operands")

    def __init__(self, kind, name="", coalition=(), operands=()):
        self.kind = kind
        self.name = name
        self.coalition = tuple(coalition)
        self.operands = tuple(operands)

    def __eq__(self, other):
        return isinstance(other, Formula) and self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def _key(self):
        return (self.kind, self.name, self.coalition, self.operands)

    def __repr__(self):
        return f"<Formula {self}>"

    def __str__(self):
        return _text(self, _vorn_text)

    def _repr_latex_(self):
        return "$" + _text(self, _latex_text) + "$"


def _text(formula, render):
    """The text of a formula, its operands' texts made first, without
    recursion (a formula may be nested thousands of times)."""
    done = {}
    stack = [formula]
    while stack:
        f = stack[-1]
        waiting = [o for o in f.operands if id(o) not in done]
        if waiting:
            stack.extend(waiting)
            continue
        stack.pop()
        done[id(f)] = render(f, [done[id(o)] for o in f.operands])
    return done[id(formula)]


def _vorn_text(f, parts):
    coalition = "<<" + ",".join(f.coalition) + ">>"
    if f.kind == "true":
        return "T"
    if f.kind == "prop":
        return f.name
    if f.kind == "not":
        return "~" + _wrapped(f.operands[0], parts[0])
    if f.kind in ("and", "or"):
        connective = " /\\ " if f.kind == "and" else " \\/ "
        return connective.join(_wrapped(o, p) for o, p in zip(f.operands, parts))
    if f.kind == "until":
        return f"{coalition}({parts[0]}) U ({parts[1]})"
    letter = {"next": "X", "always": "G", "eventually": "F"}[f.kind]
    return f"{coalition}{letter} {_wrapped(f.operands[0], parts[0])}"


def _wrapped(operand, text):
    """An operand's text, in parentheses when it is a connective's."""
    return f"({text})" if operand.kind in ("and", "or") else text


def _latex_text(f, parts):
    coalition = (
        r"\langle\!\langle "
        + ",".join(r"\mathit{" + a.replace("_", r"\_") + "}" for a in f.coalition)
        + r" \rangle\!\rangle "
    )
    if f.kind == "true":
        return r"\top"
    if f.kind == "prop":
        return r"\mathit{" + f.name.replace("_", r"\_") + "}"
    if f.kind == "not":
        return r"\neg " + _latex_wrapped(f.operands[0], parts[0])
    if f.kind in ("and", "or"):
        connective = r" \wedge " if f.kind == "and" else r" \vee "
        return connective.join(
            _latex_wrapped(o, p) for o, p in zip(f.operands, parts)
        )
    if f.kind == "until":
        return coalition + rf"({parts[0]} \mathbin{{\mathsf{{U}}}} {parts[1]})"
    return coalition + _LATEX_OPERATOR[f.kind] + " " + _latex_wrapped(
        f.operands[0], parts[0]
    )


def _latex_wrapped(operand, text):
    return rf"({text})" if operand.kind in ("and", "or") else text


def _formula_of(tree):
    """The Formula of a tree (kind, name, coalition, operands) from the
    extension, without recursion."""
    made = {}
    stack = [tree]
    while stack:
        t = stack[-1]
        waiting = [o for o in t[3] if id(o) not in made]
        if waiting:
            stack.extend(waiting)
            continue
        stack.pop()
        made[id(t)] = Formula(t[0], t[1], t[2], [made[id(o)] for o in t[3]])
    return made[id(tree)]


def parse(text, agents=()):
    """The Formula of a text of the extended language: VORN's own syntax, and
    agents by name (<<robot, env>>X p), "_" in propositions, !, &, &&, |, ||,
    =>, <-> and <=>, true, false and T, and CTL's AX, AG, AF, A(f U g), EX,
    EG, EF, E(f U g). agents: the declared agents, in order (then no other
    may occur, and the E forms range over them).

    Raises ParseError, whose message says what was expected where, and
    ValueError for a text of several ";"-separated formulas.
    """
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    result = _vorn.parse(text, [str(a) for a in agents])
    if result[0] is None:
        raise ParseError.at_byte(result[1], result[2], text)
    trees = result[0]
    if len(trees) != 1:
        raise ValueError(f"parse reads one formula; this text has {len(trees)}")
    return _formula_of(trees[0])
