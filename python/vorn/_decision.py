"""Deciding a formula text: vorn.decide and the Decision it returns."""

import dataclasses
import html
from collections import namedtuple
from typing import Optional

from . import _vorn
from ._errors import Error, ParseError

Counts = namedtuple(
    "Counts",
    "pretableau_prestates pretableau_states tableau_prestates tableau_states",
)
Counts.__doc__ = "The sizes of the exact engine's pre-tableau and tableau."

class Times(namedtuple("Times", "construction prestate_elimination state_elimination")):
    """Processor seconds of each phase of the exact engine: reading the text
    and building the pre-tableau, prestate elimination, state elimination.
    Shown to the microsecond, as vorn-check shows them; the values are not
    rounded."""

    __slots__ = ()

    def __repr__(self):
        shown = ", ".join(f"{k}={v:.6f}" for k, v in self._asdict().items())
        return f"Times({shown})"

Figures = namedtuple(
    "Figures", "prestates states sat_calls cache_hits eliminated learnt rounds"
)
Figures.__doc__ = "What the fast engine did."


@dataclasses.dataclass(frozen=True)
class Decision:
    """The outcome of vorn.decide.

    verdict: "satisfiable", "unsatisfiable", "stopped" when the timeout
    or a stop request ended the decision first, or "memory" when the memory
    ran out first; bool(decision) is whether it is satisfiable. vorn.decide_many also gives "error" for a text that
    could not be decided, with vorn's message in error. engine: "exact" or "fast". seconds: processor time.
    counts and times: the exact engine's graph sizes and phase times (None
    for the fast engine); figures: the fast engine's (None for the exact
    one). pretableau, tableau: the exact engine's graphs when asked for.
    model: a game model of a satisfiable formula when asked for;
    model_certified: whether the model checker found the formula true at its
    initial state; model_problem: why no model could be built.
    """

    text: str
    verdict: str
    engine: str
    seconds: float
    counts: Optional[Counts] = None
    times: Optional[Times] = None
    figures: Optional[Figures] = None
    pretableau: Optional[_vorn.Graph] = None
    tableau: Optional[_vorn.Graph] = None
    model: Optional[_vorn.Model] = None
    model_certified: Optional[bool] = None
    model_problem: str = ""
    error: str = ""

    def __bool__(self):
        return self.verdict == "satisfiable"

    def __repr__(self):
        return f"<Decision {self.verdict} ({self.engine} engine, {self.seconds:.3g} s): {self.text!r}>"

    def _rows(self):
        yield "formula", self.text
        yield "verdict", self.verdict
        yield "engine", self.engine
        yield "processor seconds", f"{self.seconds:.6f}"
        for group in (self.counts, self.times, self.figures):
            if group is not None:
                for name, value in group._asdict().items():
                    shown = f"{value:.6f}" if isinstance(value, float) else value
                    yield name.replace("_", " "), shown
        if self.model is not None:
            yield "model states", len(self.model)
            yield "model certified", self.model_certified
        if self.model_problem:
            yield "model problem", self.model_problem
        if self.error:
            yield "error", self.error

    def _repr_html_(self):
        rows = "".join(
            f"<tr><th style='text-align:left'>{html.escape(str(k))}</th>"
            f"<td style='text-align:left'><code>{html.escape(str(v))}</code></td></tr>"
            for k, v in self._rows()
        )
        return f"<table class='vorn-decision'>{rows}</table>"


# The failures that vorn reports as a problem of the text.
_TEXT_FAILURES = ("lexing", "parsing")


def _decision_of(text, fields):
    """The Decision of a raw one (the fields that vorn._vorn gives), or the
    exception its error is."""
    (verdict, engine, seconds, counts, times, figures, pretableau, tableau,
     model, certified, model_problem, failure, error_message) = fields
    if verdict == "error":
        if failure is not None and failure[0] in _TEXT_FAILURES:
            raise ParseError.at_byte(error_message, failure[1], text)
        raise Error(error_message)
    return Decision(
        text, verdict, engine, seconds,
        None if counts is None else Counts._make(counts),
        None if times is None else Times._make(times),
        None if figures is None else Figures._make(figures),
        pretableau, tableau, model, certified, model_problem,
    )


def decide(text, engine="exact", model=False, graphs=False, timeout=None,
           syntax="extended", memory=None):
    """Decides the formulas of text (";" between formulas) and returns a
    Decision.

    syntax: "extended" (vorn's own formulas, and agents by name, the field's
    spellings !, &, |, =>, <->, true, false, and CTL's AX, EF, A(f U g), ...;
    see vorn.parse) or "vorn" (vorn's own alone, with its messages).
    engine: "exact" (the tableau, with its counts, phase times and graphs)
    or "fast" (a SAT-based search, for large formulas and coalition-logic
    problems). model: build a game model when satisfiable and check the
    formula on it. graphs: keep the exact engine's pre-tableau and tableau.
    timeout: seconds after which the decision stops with the verdict
    "stopped". memory: the bytes of heap the decision may take; past them it
    stops with the verdict "memory", its memory given back (the heap is
    the process's: decisions on other threads at the same time count too).
    The GIL is released while deciding; Ctrl+C stops the decision and
    raises KeyboardInterrupt.

    Raises ParseError when the text does not read, Error for other failures
    (such as an agent number too large).
    """
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    return _decision_of(text, _vorn.decide(text, engine, model, graphs, timeout, syntax, memory))


Conjunct = namedtuple("Conjunct", "text first last")
Conjunct.__doc__ = (
    "A top-level conjunct of a text: its text and the 1-based columns "
    "(bytes, both ends included) where it is written."
)


def core(text):
    """The conflicting part of an unsatisfiable text: a minimal list of its
    top-level conjuncts (its ";"-separated formulas, cut at the "/\\" of
    their tops) that is still unsatisfiable, in input order; None when the
    text is satisfiable. Raises ParseError when the text does not read."""
    if decide(text, engine=_core_engine()).verdict == "satisfiable":
        return None
    encoded = text.encode("utf-8")
    return [
        Conjunct(encoded[first - 1 : last].decode("utf-8"), first, last)
        for first, last in _vorn.core_columns(text)
    ]


def _core_engine():
    return "fast" if _vorn.fast_engine_available() else "exact"
