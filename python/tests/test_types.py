"""The type stubs cover the whole API: every public name of the package and
every public attribute of its classes has a type, and no method is typed
that does not exist."""

import ast
import inspect
import pathlib

import vorn

stub_file = pathlib.Path(vorn.__file__).with_name("__init__.pyi")


def stubbed():
    """{name: (typed members, typed methods)} of the stubs' classes and
    functions (a function has neither); a class has its stubbed bases'."""
    tree = ast.parse(stub_file.read_text())
    out = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            methods = {i.name for i in node.body if isinstance(i, ast.FunctionDef)}
            attributes = {i.target.id for i in node.body if isinstance(i, ast.AnnAssign)}
            members = methods | attributes
            for base in node.bases:
                if isinstance(base, ast.Name) and base.id in out:
                    members |= out[base.id][0]
                    methods |= out[base.id][1]
            out[node.name] = (members, methods)
        elif isinstance(node, ast.FunctionDef):
            out[node.name] = (set(), set())
    return out


def public_members(cls):
    own = set()
    for klass in cls.__mro__:
        if klass.__module__ in ("builtins", "pybind11_builtins") or klass is tuple:
            continue
        own |= {name for name in vars(klass) if not name.startswith("_")}
    return own


def test_every_public_name_and_member_has_a_type():
    stubs = stubbed()
    assert set(vorn.__all__) <= set(stubs), set(vorn.__all__) - set(stubs)
    for name in vorn.__all__:
        thing = getattr(vorn, name)
        if inspect.isclass(thing):
            members, methods = stubs[name]
            missing = public_members(thing) - members
            assert not missing, (name, missing)
            invented = {m for m in methods if not hasattr(thing, m)}
            assert not invented, (name, invented)


def test_the_stubs_are_installed_beside_the_package():
    assert stub_file.is_file()
    assert stub_file.with_name("py.typed").is_file()
