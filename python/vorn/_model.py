"""What the package adds to game models and graphs: the model checker on a
formula text, and pictures for notebooks."""

from collections import namedtuple

from . import _vorn
from ._errors import Error, ParseError
from ._pictures import svg_of_dot


class Check(namedtuple("Check", "formula states holds")):
    """What the model checker says of a formula on a model: the states where
    it holds (indices, ascending) and whether it holds at the initial state,
    which is also bool(check)."""

    __slots__ = ()

    def __bool__(self):
        return self.holds


def check(self, formula):
    """Checks the formulas of a text (";" between formulas) on the model:
    returns a Check with the states where all of them hold. A proposition
    the model does not list is false everywhere. Raises ParseError when the
    text does not read, ValueError when it names an agent the model lacks."""
    states, message, position = self._check(formula)
    if position is not None:
        raise ParseError.at_byte(message, position, formula)
    if message == _vorn.unexpected_failure:
        raise Error(message)
    if message:
        raise ValueError(message)  # an agent the model lacks
    return Check(formula, tuple(states), self.initial in states)


def to_ispl(self, formula=""):
    """The model as an interpreted system in ISPL, the language of model
    checkers of multi-agent systems, with the formulas of a text (";"
    between formulas) in its Formulae section and their coalitions as
    groups; vorn-mc and Model.from_ispl read it back. Raises ParseError when
    the text does not read, ValueError when it names an agent the model
    lacks or a proposition is not a name ISPL can write."""
    if formula:
        self.check(formula)  # the same errors as check
    return self._to_ispl(formula)


def _plural(count, noun):
    return f"{count} {noun}" if count == 1 else f"{count} {noun}s"


def _model_repr(self):
    return (
        f"<Model: {_plural(len(self), 'state')}, agents "
        f"{list(self.agent_names) or list(self.agents)}, "
        f"propositions {list(self.propositions)}>"
    )


# Graphviz takes minutes over graphs of many thousand vertices, which no one
# reads as a picture anyway: larger ones show as text; to_dot() still
# writes them.
largest_picture = 2000


def _svg(self):
    if len(self) > largest_picture:
        return None
    return svg_of_dot(self.to_dot())


def _model_eq(self, other):
    return isinstance(other, _vorn.Model) and self.to_json() == other.to_json()


_vorn.Model.check = check
_vorn.Model.to_ispl = to_ispl
_vorn.Model.__repr__ = _model_repr
_vorn.Model.__eq__ = _model_eq
_vorn.Model.__hash__ = None
_vorn.Model._repr_svg_ = _svg
_vorn.Graph._repr_svg_ = _svg

Model = _vorn.Model
Graph = _vorn.Graph
