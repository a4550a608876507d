#!/usr/bin/env python3
"""Print one ATL formula (one line) from a scaling family.

Usage:
  gen_family.py next_fan K M        <<i>>X pi (i=1..K), then ~<<i>>X qi (i=1..M), M <= K
  gen_family.py until_chain N       <<a>>p1 U (<<a>>p2 U (... U q))
  gen_family.py g_nest N            <<1,2>>G <<2,3>>G ... (p /\\ q) /\\ <<3>>X ~p
  gen_family.py disj_width N        (p1 \\/ q1) /\\ ... /\\ <<1>>G(p1 \\/ ~q1)
  gen_family.py eventualities N     <<a>>F pi (i=1..N) /\\ <<1>>G ~(p1 /\\ p2)
  gen_family.py random SEED SIZE    random formula with about SIZE operators

All numeric arguments must be >= 1 (SEED may be any integer).
"""
import random
import sys

AND = " /\\ "
OR = " \\/ "


def next_fan(k, m):
    if m > k:
        raise ValueError("next_fan needs M <= K")
    return AND.join([f"<<{i}>>X p{i}" for i in range(1, k + 1)]
                    + [f"~<<{i}>>X q{i}" for i in range(1, m + 1)])


def until_chain(n):
    text = "q"
    for i in range(n, 0, -1):
        a = (i - 1) % 3 + 1
        rest = text if text == "q" else f"({text})"
        text = f"<<{a}>>p{i} U {rest}"
    return text


def g_nest(n):
    text = "(p /\\ q)"
    for i in range(n, 0, -1):
        text = ("<<1,2>>G " if i % 2 else "<<2,3>>G ") + text
    return text + AND + "<<3>>X ~p"


def disj_width(n):
    return AND.join([f"(p{i}{OR}q{i})" for i in range(1, n + 1)]
                    + ["<<1>>G(p1 \\/ ~q1)"])


def eventualities(n):
    return AND.join([f"<<{i % 3 + 1}>>F p{i}" for i in range(1, n + 1)]
                    + ["<<1>>G ~(p1 /\\ p2)"])


def random_formula(seed, size):
    rng = random.Random(seed)

    def coalition():
        return ",".join(str(a) for a in (1, 2, 3) if rng.random() < 0.5)

    def wrap(f):  # parenthesize anything that is not a plain proposition
        return f if f in ("p", "q", "r") else f"({f})"

    def gen(budget):
        if budget <= 0:
            return rng.choice("pqr")
        op = rng.choice(["~", "X", "G", "F", "and", "or", "->", "U"])
        if op == "~":
            return "~" + wrap(gen(budget - 1))
        if op in ("X", "G", "F"):
            return f"<<{coalition()}>>{op} " + wrap(gen(budget - 1))
        left = rng.randint(0, budget - 1)
        lhs, rhs = gen(left), gen(budget - 1 - left)
        if op == "U":
            return f"<<{coalition()}>>({lhs}) U ({rhs})"
        sep = {"and": AND, "or": OR, "->": " -> "}[op]
        return wrap(lhs) + sep + wrap(rhs)

    return gen(size)


FAMILIES = {
    "next_fan": (next_fan, 2),
    "until_chain": (until_chain, 1),
    "g_nest": (g_nest, 1),
    "disj_width": (disj_width, 1),
    "eventualities": (eventualities, 1),
    "random": (random_formula, 2),
}


def main(argv):
    if len(argv) < 2 or argv[1] not in FAMILIES:
        sys.exit(__doc__)
    func, arity = FAMILIES[argv[1]]
    try:
        args = [int(a) for a in argv[2:]]
        if len(args) != arity:
            raise ValueError(f"{argv[1]} takes {arity} argument(s)")
        checked = args[1:] if argv[1] == "random" else args
        if any(a < 1 for a in checked):
            raise ValueError("sizes must be >= 1")
        print(func(*args))
    except ValueError as err:
        sys.exit(f"gen_family.py: {err}")


if __name__ == "__main__":
    main(sys.argv)
