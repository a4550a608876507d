"""Specs and the questions asked of them: consistency, entailment,
validity, equivalence, the core and redundancy."""

import os
from collections import namedtuple

from . import _vorn
from ._decision import _decision_of
from ._errors import ParseError

Requirement = namedtuple("Requirement", "name line text column")
Requirement.__doc__ = (
    "A requirement or a property of a spec: its name (as written, "
    'or "line N"), the line where it starts, its formula\'s text (its '
    "continuation lines as written), and the column where that starts."
)

_POSITIVE = ("satisfiable", "entailed", "valid", "equivalent")


class SpecError(ValueError):
    """A spec that does not read: line is where (from 1), message
    says why."""

    def __init__(self, line, message):
        super().__init__(line, message)
        self.line = line
        self.message = message

    def __str__(self):
        return f"line {self.line}: {self.message}"


class Answer:
    """The answer to a question: question ("consistency", "entailment",
    "validity", "equivalence"), name (a property's), verdict ("satisfiable"
    or "unsatisfiable", "entailed" or "not entailed", "valid" or "not
    valid", "equivalent" or "not equivalent", or "stopped"), and the
    decision that answered. bool(answer) is true for the positive verdicts.
    A negative answer's model (with model=True) shows it: the property fails
    at its initial state, or one side holds and the other does not; it is
    certified by the model checker (model_certified)."""

    def __init__(self, question, name, verdict, decision):
        self.question = question
        self.name = name
        self.verdict = verdict
        self.decision = decision

    @property
    def model(self):
        return self.decision.model

    @property
    def model_certified(self):
        return self.decision.model_certified

    def __bool__(self):
        return self.verdict in _POSITIVE

    def __repr__(self):
        named = f" {self.name}" if self.name else ""
        return f"<Answer {self.question}{named}: {self.verdict}>"


def _answer(raw, text, graphs):
    question, name, verdict, decision = raw
    return Answer(question, name, verdict, _decision_of(text, decision.fields(graphs)))


def _checked(text, agents, entry=None):
    """Reads text as the questions will, so that a fault is told in the
    user's own text rather than in the formula decided: raises ParseError,
    or SpecError at the line and column of a spec's entry."""
    if not isinstance(text, str):
        raise TypeError(f"a formula must be a str, not {type(text).__name__}")
    read = _vorn.parse(text, list(agents))
    if read[0] is not None:
        return
    if entry is None:
        raise ParseError.at_byte(read[1], read[2], text)
    line, column = _vorn.place_in_file(entry.line, entry.column, text, read[2])
    raise SpecError(line, f"{read[3]} at column {column}")


class Spec:
    """A spec: its agents (declared, in order), its requirements
    and the properties it checks (Requirement values), as a spec
    file (".atl") writes them:

        agents robot, env
        safety:   AG !collision
        delivery: <<robot>>F delivered
        check reach: <<robot, env>>F delivered

    Every question is relative to the agents: those declared, else those
    that occur. engine, model, graphs and timeout are those of vorn.decide.
    """

    def __init__(self, text):
        if not isinstance(text, str):
            raise TypeError(f"text must be a str, not {type(text).__name__}")
        read = _vorn.read_spec(text)
        if read[0] is None:
            raise SpecError(read[1], read[2])
        agents, requirements, checks = read[0]
        self.agents = list(agents)
        self.requirements = [Requirement(*r) for r in requirements]
        self.checks = [Requirement(*c) for c in checks]
        for entry in self.requirements + self.checks:
            _checked(entry.text, self.agents, entry)

    @classmethod
    def from_file(cls, path):
        with open(os.fspath(path), encoding="utf-8") as file:
            return cls(file.read())

    def _raw(self):
        return (self.agents, [tuple(r) for r in self.requirements],
                [tuple(c) for c in self.checks])

    def consistent(self, engine="exact", model=False, graphs=False, timeout=None):
        """Whether the requirements can hold together (an Answer)."""
        raw = _vorn.consistency(self._raw(), engine, model, graphs, timeout)
        return _answer(raw, "", graphs)

    def entails(self, formula, engine="exact", model=False, graphs=False,
                timeout=None, name=""):
        """Whether every model of the requirements satisfies formula (an
        Answer, "entailed" or "not entailed")."""
        _checked(formula, self.agents)
        raw = _vorn.entailment(self._raw(), name, formula, engine, model, graphs,
                               timeout)
        return _answer(raw, formula, graphs)

    def check(self, engine="exact", model=False, timeout=None):
        """The answer to each of the spec's own checks, in order."""
        return [
            self.entails(c.text, engine, model, False, timeout, c.name)
            for c in self.checks
        ]

    def core(self, engine=None, timeout=None):
        """The conflicting requirements: a minimal list of them that cannot
        hold together, in order; None when they can."""
        found = _vorn.core(self._raw(), engine or _default_engine(), timeout)
        return None if found is None else [self.requirements[i] for i in found]

    def redundant(self, engine=None, timeout=None):
        """The requirements that the others entail, in order."""
        found = _vorn.redundant(self._raw(), engine or _default_engine(), timeout)
        return [self.requirements[i] for i in found]

    def __repr__(self):
        return (
            f"<Spec: {len(self.agents)} agents declared, "
            f"{len(self.requirements)} requirements, {len(self.checks)} checks>"
        )


def valid(formula, agents=(), engine="exact", model=False, graphs=False,
          timeout=None):
    """Whether formula holds in every model (an Answer, "valid" or "not
    valid"), relative to the agents: those given, else those that occur."""
    agents = [str(a) for a in agents]
    _checked(formula, agents)
    raw = _vorn.validity(formula, agents, engine, model, graphs, timeout)
    return _answer(raw, formula, graphs)


def equivalent(formula, other, agents=(), engine="exact", model=False,
               graphs=False, timeout=None):
    """Whether two formulas hold in the same states of every model (an
    Answer, "equivalent" or "not equivalent")."""
    agents = [str(a) for a in agents]
    _checked(formula, agents)
    _checked(other, agents)
    raw = _vorn.equivalence(formula, other, agents, engine, model, graphs, timeout)
    return _answer(raw, formula, graphs)


def _default_engine():
    return "fast" if _vorn.fast_engine_available() else "exact"
