#!/usr/bin/env python3
"""Writes e_decimals.txt: the first 50001 decimals of e, the most the program
prints (7143 groups of seven for the request 49999), for e_decimals.sh to
compare with.

The value comes from the series e = sum of 1/k!, summed in decimal floating
point at 50020 significant digits with Python's decimal module: a method that
shares nothing with the program's digit array. The decimals are cut, not
rounded, and the script checks that the digits after the cut are far enough
from ...000 and ...999 for the cut to be exact despite the rounding of the
sum.

    python3 tests/e2e/e_decimals.py            # rewrites tests/e2e/e_decimals.txt
"""
import decimal
import pathlib

DECIMALS = 50001
PRECISION = 50020
GUARD = 10  # digits after the cut that the sum's rounding cannot reach


def e_by_series():
    context = decimal.Context(prec=PRECISION, rounding=decimal.ROUND_HALF_EVEN)
    total = decimal.Decimal(1)
    term = decimal.Decimal(1)
    smallest = decimal.Decimal(10) ** -(PRECISION + 2)
    k = 1
    while term > smallest:
        term = context.divide(term, k)
        total = context.add(total, term)
        k += 1
    # Each step rounds twice by at most half a unit of the 50020th digit and
    # the terms left out sum to less than the last one: with some 13,500
    # steps the sum is within 10^-50014 of e, far below the GUARD digits.
    return total, k


def main():
    total, terms = e_by_series()
    text = format(total, "f")
    assert text.startswith("2."), text[:10]
    decimals = text[2:2 + DECIMALS]
    after = text[2 + DECIMALS:2 + DECIMALS + GUARD]
    assert len(decimals) == DECIMALS and len(after) == GUARD
    assert after not in ("0" * GUARD, "9" * GUARD), "the cut is too close to a rounding boundary"
    assert decimals.startswith("71828182845904523536")
    path = pathlib.Path(__file__).with_name("e_decimals.txt")
    path.write_text(decimals + "\n")
    print(f"{path}: {DECIMALS} decimals from {terms} terms")


if __name__ == "__main__":
    main()
