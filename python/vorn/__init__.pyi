# Types of the package vorn, for editors and type checkers.

import os
from typing import Any, Dict, Iterable, List, NamedTuple, Optional, Sequence, Tuple, Union

__all__: List[str]

class Error(RuntimeError): ...

class ParseError(ValueError):
    message: str
    position: int
    text: str
    def __init__(self, message: str, position: int, text: str) -> None: ...
    @classmethod
    def at_byte(cls, message: str, byte_offset: int, text: str) -> "ParseError": ...

class ClfError(ParseError):
    line: int
    column: int
    def __init__(
        self, message: str, position: int, text: str, line: int, column: int
    ) -> None: ...

class Counts(NamedTuple):
    pretableau_prestates: int
    pretableau_states: int
    tableau_prestates: int
    tableau_states: int

class Times(NamedTuple):
    construction: float
    prestate_elimination: float
    state_elimination: float

class Figures(NamedTuple):
    prestates: int
    states: int
    sat_calls: int
    cache_hits: int
    eliminated: int
    learnt: int
    rounds: int

class Conjunct(NamedTuple):
    text: str
    first: int
    last: int

class Vertex:
    @property
    def name(self) -> str: ...
    @property
    def kind(self) -> str: ...
    @property
    def inconsistent(self) -> bool: ...
    @property
    def formulae(self) -> str: ...
    @property
    def initial(self) -> bool: ...

class Edge:
    @property
    def source(self) -> int: ...
    @property
    def target(self) -> int: ...
    @property
    def moves(self) -> str: ...
    @property
    def move_count(self) -> int: ...

class Graph:
    @property
    def vertices(self) -> List[Vertex]: ...
    @property
    def edges(self) -> List[Edge]: ...
    def to_dot(self, name: str = "tableau") -> str: ...
    def __len__(self) -> int: ...
    def _repr_svg_(self) -> Optional[str]: ...

class State:
    @property
    def index(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def propositions(self) -> List[str]: ...
    @property
    def moves(self) -> List[int]: ...
    @property
    def next(self) -> List[int]: ...

class Check(NamedTuple):
    formula: str
    states: Tuple[int, ...]
    holds: bool
    def __bool__(self) -> bool: ...

class Model:
    @property
    def agents(self) -> List[int]: ...
    @property
    def agent_names(self) -> List[str]: ...
    @property
    def propositions(self) -> List[str]: ...
    @property
    def initial(self) -> int: ...
    @property
    def states(self) -> List[State]: ...
    def state(self, index: int) -> State: ...
    def successor(self, state: int, moves: Sequence[int]) -> int: ...
    def __len__(self) -> int: ...
    def check(self, formula: str) -> Check: ...
    def to_json(self) -> str: ...
    @staticmethod
    def from_json(text: str) -> "Model": ...
    def to_ispl(self, formula: str = "") -> str: ...
    @staticmethod
    def from_ispl(text: str) -> "Model": ...
    def to_dot(self, name: str = "model") -> str: ...
    def _repr_svg_(self) -> Optional[str]: ...

class Decision:
    text: str
    verdict: str
    engine: str
    seconds: float
    counts: Optional[Counts]
    times: Optional[Times]
    figures: Optional[Figures]
    pretableau: Optional[Graph]
    tableau: Optional[Graph]
    model: Optional[Model]
    model_certified: Optional[bool]
    model_problem: str
    error: str
    def __init__(
        self,
        text: str,
        verdict: str,
        engine: str,
        seconds: float,
        counts: Optional[Counts] = None,
        times: Optional[Times] = None,
        figures: Optional[Figures] = None,
        pretableau: Optional[Graph] = None,
        tableau: Optional[Graph] = None,
        model: Optional[Model] = None,
        model_certified: Optional[bool] = None,
        model_problem: str = "",
        error: str = "",
    ) -> None: ...
    def __bool__(self) -> bool: ...
    def _repr_html_(self) -> str: ...

def decide(
    text: str,
    engine: str = "exact",
    model: bool = False,
    graphs: bool = False,
    timeout: Optional[float] = None,
    syntax: str = "extended",
    memory: Optional[int] = None,
) -> Decision: ...
def decide_many(
    texts: Iterable[str],
    engine: str = "exact",
    client: Any = None,
    *,
    model: bool = False,
    graphs: bool = False,
    timeout: Optional[float] = None,
    memory: Optional[int] = None,
    processes: Optional[int] = None,
    threads: Optional[int] = None,
) -> List[Decision]: ...
def core(text: str) -> Optional[List[Conjunct]]: ...
def fast_engine_available() -> bool: ...

class ClProblem(NamedTuple):
    formula: str
    agents: Tuple[int, ...]

class Family(NamedTuple):
    name: str
    parameters: List[str]
    minimum: List[int]
    maximum: List[int]
    required: int
    defaults: List[int]
    summary: str

def examples() -> List[str]: ...
def read_clf(text: str, agents: int = 0) -> ClProblem: ...
def to_clf(formula: str) -> str: ...
def families() -> Dict[str, Family]: ...
def generate(family: str, *values: Union[int, str]) -> str: ...
def generate_clf(family: str, *values: Union[int, str]) -> str: ...

class Formula:
    kind: str
    name: str
    coalition: Tuple[str, ...]
    operands: Tuple["Formula", ...]
    def __init__(
        self,
        kind: str,
        name: str = "",
        coalition: Iterable[str] = (),
        operands: Iterable["Formula"] = (),
    ) -> None: ...
    def _repr_latex_(self) -> str: ...

def parse(text: str, agents: Iterable[Union[str, int]] = ()) -> Formula: ...

class Requirement(NamedTuple):
    name: str
    line: int
    text: str
    column: int

class SpecError(ValueError):
    line: int
    message: str
    def __init__(self, line: int, message: str) -> None: ...

class Answer:
    question: str
    name: str
    verdict: str
    decision: Decision
    def __init__(self, question: str, name: str, verdict: str, decision: Decision) -> None: ...
    @property
    def model(self) -> Optional[Model]: ...
    @property
    def model_certified(self) -> Optional[bool]: ...
    def __bool__(self) -> bool: ...

class Spec:
    agents: List[str]
    requirements: List[Requirement]
    checks: List[Requirement]
    def __init__(self, text: str) -> None: ...
    @classmethod
    def from_file(cls, path: Union[str, "os.PathLike[str]"]) -> "Spec": ...
    def consistent(
        self,
        engine: str = "exact",
        model: bool = False,
        graphs: bool = False,
        timeout: Optional[float] = None,
    ) -> Answer: ...
    def entails(
        self,
        formula: str,
        engine: str = "exact",
        model: bool = False,
        graphs: bool = False,
        timeout: Optional[float] = None,
        name: str = "",
    ) -> Answer: ...
    def check(
        self, engine: str = "exact", model: bool = False, timeout: Optional[float] = None
    ) -> List[Answer]: ...
    def core(
        self, engine: Optional[str] = None, timeout: Optional[float] = None
    ) -> Optional[List[Requirement]]: ...
    def redundant(
        self, engine: Optional[str] = None, timeout: Optional[float] = None
    ) -> List[Requirement]: ...

def valid(
    formula: str,
    agents: Iterable[Union[str, int]] = (),
    engine: str = "exact",
    model: bool = False,
    graphs: bool = False,
    timeout: Optional[float] = None,
) -> Answer: ...
def equivalent(
    formula: str,
    other: str,
    agents: Iterable[Union[str, int]] = (),
    engine: str = "exact",
    model: bool = False,
    graphs: bool = False,
    timeout: Optional[float] = None,
) -> Answer: ...
