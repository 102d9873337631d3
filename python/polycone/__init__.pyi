# Type stubs of the polycone package (the compiled polycone._polycone and the
# Python layer over it).
from fractions import Fraction
from numbers import Rational
from os import PathLike
from typing import Any, Iterable, List, Literal, NamedTuple, Optional, Sequence, Tuple, Union

__version__: str

# An entry of a row: an int of any size (or anything with __index__, as numpy
# integers), a Fraction or another rational, or a string such as "-7/2".
Number = Union[int, Fraction, Rational, str, Any]
Rows = Iterable[Sequence[Number]]
Row = Tuple[int, ...]

class Optimum(NamedTuple):
    status: str
    value: Optional[Fraction]
    vertex: Optional[Tuple[Fraction, ...]]
    ray: Optional[Tuple[int, ...]]

class FacetPairing(NamedTuple):
    word: Tuple[int, ...]
    element: Optional[Tuple[Tuple[int, ...], ...]]
    partner: Optional[int]

class Hyperbolic(NamedTuple):
    vertex_kinds: List[str]
    finite_volume: bool
    volume: Optional[float]
    area: Optional[float]
    decimal: Optional[str]
    unpaired_facets: int
    facet_pairing: List[FacetPairing]

class Cone:
    def __init__(
        self,
        *,
        inequalities: Optional[Rows] = ...,
        equations: Optional[Rows] = ...,
        rays: Optional[Rows] = ...,
        lines: Optional[Rows] = ...,
        points: Optional[Rows] = ...,
        ambient_dimension: Optional[int] = ...,
    ) -> None: ...
    @property
    def ambient_dimension(self) -> int: ...
    @property
    def facets(self) -> List[Row]: ...
    @property
    def rays(self) -> List[Row]: ...
    @property
    def linearity_basis(self) -> List[Row]: ...
    @property
    def linearity(self) -> List[Row]: ...
    @property
    def equations(self) -> List[Row]: ...
    @property
    def rays_of_facets(self) -> List[List[int]]: ...
    @property
    def incidences(self) -> List[List[int]]: ...
    @property
    def facets_of_rays(self) -> List[List[int]]: ...
    @property
    def edge_rays(self) -> List[Tuple[int, int]]: ...
    @property
    def edge_facets(self) -> List[Tuple[int, int]]: ...
    @property
    def edges(self) -> List[Tuple[int, int]]: ...
    @property
    def is_pointed(self) -> bool: ...
    @property
    def dimension(self) -> int: ...
    @property
    def linearity_dimension(self) -> int: ...
    @property
    def homogenised(self) -> bool: ...
    @property
    def words(self) -> Optional[int]: ...
    @property
    def distinct_points(self) -> Optional[int]: ...
    @property
    def distinct_elements(self) -> Optional[int]: ...
    @property
    def word_length(self) -> Optional[int]: ...
    @property
    def hyperbolic(self) -> Optional[Hyperbolic]: ...
    def report(self) -> str: ...
    def text(self, format: str) -> Union[str, bytes]: ...
    def write(self, path: Union[str, PathLike[str]], format: Optional[str] = ...) -> None: ...
    def picture(
        self,
        size: int = ...,
        cube: bool = ...,
        view: Optional[Sequence[Sequence[float]]] = ...,
        *,
        zoom: float = ...,
        seed: Optional[int] = ...,
    ) -> bytes: ...
    def _repr_png_(self) -> Optional[bytes]: ...
    def to_mesh(self) -> Tuple[List[Tuple[float, float, float]], List[Tuple[int, ...]]]: ...
    def maximize(self, objective: Sequence[Number]) -> Optimum: ...
    def minimize(self, objective: Sequence[Number]) -> Optimum: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def dirichlet(
    form: Sequence[Sequence[int]],
    point: Sequence[int],
    generators: Iterable[Sequence[Sequence[int]]],
    word_length: Union[int, Literal["auto"]],
    conjugating: Optional[Sequence[Sequence[int]]] = ...,
    threads: Optional[int] = ...,
    orbit: bool = ...,
    max_word_length: Optional[int] = ...,
) -> Cone: ...

def read(
    path: Union[str, PathLike[str]], *, threads: Optional[int] = ..., orbit: bool = ...
) -> Cone: ...
