#!/usr/bin/python3
"""The reference for the list engine's speed: a naive check of a CSV list with Python's csv module.

It reads the list (windows-1250), compares the header with the company, checks every payment
row's tax number (eight digits and the check digit) and amount, completes missing cents, drops
zero rows, tags the rows as
"POD;tax number;amount;plan" and writes the corrected list; the error list goes to standard
output. No report, no questions (every one answered Yes).

    naivno_preverjanje.py LIST.csv OUTPUT.csv TAX_NUMBER CONTRACT
"""

import csv
import sys


def davcna_ustreza(tax):
    """Eight digits, the first not 0, the last the check digit of the seven before it."""
    if len(tax) != 8 or not tax.isdigit() or tax[0] == "0":
        return False
    ostanek = sum(int(tax[i]) * (8 - i) for i in range(7)) % 11
    return ostanek != 0 and (11 - ostanek) % 10 == int(tax[7])


def popravi_znesek(znesek):
    """The amount with two digits of cents, or None when it needs a hand."""
    if "," not in znesek:
        return znesek + ",00" if znesek.isdigit() else None
    evri, _, centi = znesek.partition(",")
    if len(centi) == 1:
        centi += "0"
    if len(centi) != 2 or not (evri.isdigit() and centi.isdigit()):
        return None
    return evri + "," + centi


def main(vhod, izhod, davcna, pogodba):
    napake = []
    with open(vhod, encoding="cp1250", newline="") as f, \
            open(izhod, "w", encoding="cp1250", newline="") as out:
        vrstice = csv.reader(f, delimiter=";")
        glava = next(vrstice, None)
        if not glava:
            sys.exit("empty list")
        polja = [p.strip() for p in glava]
        if len(polja) < 6 or polja[1] != davcna or not polja[5].endswith(pogodba):
            napake.append("header differs from the company")
        out.write("QXZ;" + davcna + ";15022018;01;F;0088" + pogodba + "\r\n")
        nacrt = None
        n = 0
        for vrstica in vrstice:
            polja = [p.replace(" ", "") for p in vrstica if p.strip()]
            if len(";".join(polja)) <= 8:
                continue
            if polja[0].upper() == "POD":
                polja = polja[1:]
            if len(polja) < 2:
                napake.append("row without an amount: " + ";".join(vrstica))
                continue
            tax, znesek = polja[0], popravi_znesek(polja[1])
            if nacrt is None:
                nacrt = "01" if "".join(polja[2:3]).lstrip("0") == "1" else "03"
            if not davcna_ustreza(tax):
                napake.append("tax number: " + tax)
            if znesek is None:
                napake.append("amount: " + polja[1])
                continue
            if znesek.replace("0", "") == ",":
                continue  # a zero row goes
            n += 1
            out.write("POD;" + tax + ";" + znesek + ";" + nacrt + "\r\n")
    sys.stdout.write("\n".join(napake))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
