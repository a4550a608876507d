"""Problems to decide: vorn's built-in formulas, coalition-logic problem
files (.clf) and the formula families of vorn-gen."""

from collections import namedtuple

from . import _vorn
from ._errors import ParseError


def examples():
    """The 42 built-in formulas of vorn's menu, in menu order."""
    return _vorn.examples()


ClProblem = namedtuple("ClProblem", "formula agents")
ClProblem.__doc__ = (
    "A coalition-logic problem as an ATL formula (vorn's input syntax) and "
    "the agents it ranges over."
)


class ClfError(ParseError):
    """A .clf text that does not read; line and column count from 1."""

    def __init__(self, message, position, text, line, column):
        super().__init__(message, position, text)
        self.args = (message, position, text, line, column)  # for pickling
        self.line = line
        self.column = column

    def __str__(self):
        return f"line {self.line}, column {self.column}: {self.message}"


def read_clf(text, agents=0):
    """Reads a coalition-logic problem in clause form (a .clf file's text) and
    returns it as a ClProblem over at least `agents` agents; decide its
    formula, e.g. with the fast engine. Raises ClfError (a ParseError) with
    the line and column where the text stops making sense."""
    formula, over, syntax_error = _vorn.translate_clf(text, agents)
    if syntax_error is not None:
        message, line, column = syntax_error
        raise ClfError(message, _position(text, line, column), text, line, column)
    return ClProblem(formula, tuple(over))


def _position(text, line, column):
    """The str index of a 1-based line and byte column."""
    lines = text.encode("utf-8").split(b"\n")
    byte_offset = sum(len(l) + 1 for l in lines[: line - 1]) + column - 1
    return len(text.encode("utf-8")[:byte_offset].decode("utf-8", "ignore"))


def to_clf(formula):
    """A formula of coalition logic (X the only temporal operator, apart
    from <<>>G around whole top-level conjuncts) as a .clf text, satisfiable
    exactly when the formula is. ValueError when it has none."""
    return _vorn.clf_of_formula(formula)


Family = namedtuple("Family", "name parameters minimum maximum required defaults summary")
Family.__doc__ = (
    "A formula family of vorn-gen: its parameters, their limits, how many "
    "must be given (the others take defaults) and what it makes."
)


def families():
    """The formula families of vorn-gen, by name."""
    return {f[0]: Family(*f) for f in _vorn.families()}


def generate(family, *values):
    """The formula of a family for these parameter values, e.g.
    generate("random", seed, size) or generate("next_fan", 3, 2). ValueError
    for an unknown family or values outside its limits."""
    return _vorn.generate(family, list(values))


def generate_clf(family, *values):
    """The instance of a family as a .clf text, as vorn-gen --clf writes it.
    ValueError when the family's formula is not of coalition logic."""
    return _vorn.generate_clf(family, list(values))
