"""VORN from Python: decides the satisfiability of ATL formulas, builds and
checks their game models, finds the conflicting part of unsatisfiable
requirement lists, and decides batches on local processes or a Dask cluster.

    >>> import vorn
    >>> d = vorn.decide("<<1>>F p /\\\\ <<2>>G q", model=True)
    >>> d.verdict, bool(d)
    ('satisfiable', True)
    >>> d.model.check("<<1>>F p").holds
    True
"""

from ._vorn import State, Vertex, Edge, fast_engine_available
from ._errors import Error, ParseError
from ._decision import Counts, Conjunct, Decision, Figures, Times, core, decide
from ._formula import Formula, parse
from ._spec import Answer, Requirement, Spec, SpecError, equivalent, valid
from ._model import Check, Graph, Model
from ._problems import (
    ClfError,
    ClProblem,
    Family,
    examples,
    families,
    generate,
    generate_clf,
    read_clf,
    to_clf,
)
from ._batch import decide_many

__all__ = [
    "Answer",
    "Check",
    "ClProblem",
    "ClfError",
    "Conjunct",
    "Counts",
    "Decision",
    "Edge",
    "Error",
    "Family",
    "Figures",
    "Formula",
    "Graph",
    "Model",
    "ParseError",
    "Requirement",
    "Spec",
    "SpecError",
    "State",
    "Times",
    "Vertex",
    "core",
    "decide",
    "decide_many",
    "examples",
    "families",
    "fast_engine_available",
    "generate",
    "generate_clf",
    "parse",
    "read_clf",
    "to_clf",
    "equivalent",
    "valid",
]
