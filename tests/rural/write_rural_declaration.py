#!/usr/bin/env python3
"""Test-only writer of a declaration file (.DEC) of the official program with a rural activity.

The header and the identification come from the declaration writer of the exchange tests; the
rural records ("50" to "57") are placed here from their body positions (1-based, inclusive, the
body starting at the line's third character). It shares nothing with the program's reader.

    write_rural_declaration.py OUT_DIR current|previous|none|zero-dollar
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "exchange"))
from write_declaration import Line, header, identification  # noqa: E402

CPF = "52998224725"
NAME = "JOÃO DA CONCEIÇÃO"


def rural(rtype):
    r = Line(rtype, body=True)
    r.put(1, 11, CPF)
    return r


def prop(activity, register, code, name, location, area_tenths, share_cents, condition, kind):
    r = rural("50")
    r.put(12, 12, activity)
    r.put(13, 20, register)  # where a file of the base year keeps the register number
    r.put(21, 80, name)
    r.put(81, 135, location)
    r.put(136, 145, str(area_tenths), number=True)
    r.put(146, 150, str(share_cents), number=True)
    r.put(151, 151, str(condition))
    r.put(152, 153, str(kind), number=True)
    r.put(154, 161, register)
    r.put(162, 166, str(code), number=True)
    return r.text()


def month(m, expenses, receipts):
    r = rural("51")
    r.put(12, 12, "0")
    r.put(13, 14, str(m), number=True)
    r.cents(15, 27, expenses)
    r.cents(28, 40, receipts)
    return r.text()


def result(activity, loss_current, loss_previous, advance, advance_before, option):
    r = rural("52")
    r.put(12, 12, activity)
    r.cents(52, 64, loss_current)
    r.cents(104, 116, loss_previous)
    r.cents(117, 129, advance)
    r.cents(130, 142, advance_before)
    r.put(143, 168, "")
    r.put(169, 169, option)
    return r.text()


def herd(activity, kind, initial, bought, born, consumed, sold):
    r = rural("53")
    r.put(12, 12, activity)
    r.put(13, 13, str(kind))
    for i, v in enumerate((initial, bought, born, consumed, sold)):
        r.cents(14 + 10 * i, 23 + 10 * i, v * 100)
    return r.text()


def asset(activity, country, code, description, before, now):
    r = rural("54")
    r.put(12, 12, activity)
    r.put(13, 15, country)
    r.put(16, 17, str(code), number=True)
    r.put(18, 529, description)
    r.cents(530, 542, before)
    r.cents(543, 555, now)
    return r.text()


def debt(activity, description, before, now, paid):
    r = rural("55")
    r.put(12, 12, activity)
    r.put(13, 524, description)
    r.cents(525, 537, before)
    r.cents(538, 550, now)
    r.cents(551, 563, paid)
    return r.text()


def abroad(country, receipts, expenses, reais, dollars):
    r = rural("56")
    r.put(12, 14, country)
    r.cents(15, 27, receipts)
    r.cents(28, 40, expenses)
    r.cents(41, 53, reais)
    r.cents(54, 66, dollars)
    return r.text()


def partner(doc, name, reference):
    r = rural("57")
    r.put(12, 25, doc)
    r.put(26, 85, name)
    r.put(86, 86, "")
    r.put(87, 91, str(reference), number=True)
    return r.text()


def main():
    out, scenario = sys.argv[1], sys.argv[2]
    year = 2021 if scenario == "previous" else 2022
    lines = [header(CPF, NAME, year), identification(CPF, NAME), "T9" + CPF]
    if scenario == "zero-dollar":
        # A result abroad of zero dollars, and no property abroad for it.
        lines += [prop("0", "11112222", 1, "SITIO", "ESTRADA", 10, 10000, 1, 1),
                  abroad("063", 500000, 500000, 0, 0)]
    elif scenario != "none":
        lines += [
            prop("0", "11112222", 7, "SÍTIO BOA VISTA", "ESTRADA DO CAFÉ KM 5", 1255, 10000, 1, 1),
            prop("0", "33334444", 9, "FAZENDA RIO", "ESTRADA KM 9", 3000, 5000, 2, 2),
            prop("1", "55556666", 3, "RANCHO DEL SUR", "RUTA 3", 800, 10000, 1, 1),
            month(3, 32055, 150000),
            month(11, 10000, 0),
            result("0", 120000, 90000, 50000, 20000, "1"),
            result("1", 0, 0, 0, 0, "0"),
            herd("0", 1, 10, 5, 3, 2, 6),
            herd("0", 5, 4, 0, 1, 0, 0),
            asset("0", "105", 1, "TRATOR", 8000000, 7500000),
            asset("1", "063", 2, "TERRA NA ARGENTINA", 1000000, 0),
            debt("0", "FINANCIAMENTO DO TRATOR", 4000000, 3000000, 1200000),
            debt("0", "EMPRESTIMO QUITADO", 500000, 0, 500000),
            abroad("063", 500000, 200000, 300000, 60000),
            partner("11144477735", "PEDRO PARCEIRO", 2),
            partner("", "ESTRANGEIRO ÚNICO", 2),
            partner("11222333000181", "EMPRESA AGRÍCOLA", 9),
        ]
    name = "%s-IRPF-A-%d-%d-ORIGI.DEC" % (CPF, year, year - 1)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write("\r\n".join(lines).encode("cp1252") + b"\r\n")
    print(os.path.join(out, name))


if __name__ == "__main__":
    main()
