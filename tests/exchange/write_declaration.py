#!/usr/bin/env python3
"""Test-only writer of the official program's declaration files (.DEC) and receipts (.REC).

Written from the record positions of the file format (1-based, inclusive; header and record
"16" counted in the line, every other record in its body, which starts at the line's third
character). It shares nothing with the program's reader.

    write_declaration.py OUT_DIR SCENARIO [options]

Scenarios: "full" (a current-exercise return with a receipt), "previous" (the base year's
return), "original" and "rectification" (the same taxpayer twice), "carne-leao" (the carnê-leão
program's export file). Options:
    --cpf CPF  --year YYYY  --crlf  --utf8  --name NAME  --file NAME
    --gains    (the capital-gain records after the main part)
"""
import argparse
import os


class Line:
    def __init__(self, rtype=None, body=False):
        self.chars = {}
        self.offset = 2 if body else 0
        if rtype:
            self.chars[1] = rtype[0]
            self.chars[2] = rtype[1]

    def put(self, start, end, value, number=False):
        width = end - start + 1
        text = str(value)
        text = text.rjust(width, "0") if number else text.ljust(width)
        assert len(text) == width, (start, end, value)
        for i, ch in enumerate(text):
            self.chars[start + self.offset + i] = ch
        return self

    def cents(self, start, end, amount_in_cents):
        return self.put(start, end, str(amount_in_cents), number=True)

    def text(self, length=None):
        last = max(self.chars) if length is None else length
        return "".join(self.chars.get(i, " ") for i in range(1, last + 1))


def header(cpf, name, year, receipt="1234567890", previous="9876543210", rectified="",
           totals=(0, 0, 0, 0), complete="S", result="2", kind="IRPF", code="3604"):
    h = Line()
    h.put(1, 4, kind)
    h.put(9, 12, str(year))
    h.put(17, 20, code)
    h.put(21, 21, "1" if rectified else "0")
    h.put(22, 32, cpf)
    h.put(40, 92, name)
    h.put(102, 111, "1111111111")
    h.put(121, 121, complete)
    h.put(122, 122, result)
    if rectified:
        h.put(124, 133, rectified)
    h.put(165, 174, receipt)
    h.put(204, 213, previous)
    shift = 13 if year == 2020 else 0
    for (start, end), value in zip(((683, 695), (724, 736), (737, 749), (750, 762)), totals):
        h.cents(start + shift, end + shift, value)
    return h.text(780)


def identification(cpf, name, rectification="N"):
    r = Line("16")
    r.put(3, 13, cpf)
    r.put(14, 66, name)
    r.put(74, 88, "RUA")
    r.put(89, 125, "DAS FLORES")
    r.put(129, 134, "100")
    r.put(135, 155, "APTO 12")
    r.put(156, 174, "CENTRO")
    r.put(175, 182, "13010000")
    r.put(184, 187, "6291")
    r.put(188, 217, "CAMPINAS")
    r.put(228, 229, "SP")
    r.put(236, 325, "joao@example.com")
    r.put(348, 351, "0019", number=True)
    r.put(361, 368, "15031980")
    r.put(382, 384, "225")
    r.put(385, 386, "11")
    r.put(387, 387, "1")
    r.put(388, 388, "S")
    r.put(389, 389, rectification)
    r.put(391, 391, "N")
    r.put(404, 406, "001")
    r.put(407, 410, "1234")
    r.put(411, 411, "N")
    r.put(426, 426, "7")
    r.put(428, 428, "N")
    r.put(454, 454, "A")
    r.put(486, 487, "19")
    r.put(488, 496, "988887777")
    r.put(498, 508, "32345678", number=True)
    r.put(509, 509, "1")
    r.put(510, 520, "123456", number=True)
    return r.text(520)


def company_income(cnpj, payer, income, social, thirteenth, withheld, thirteenth_tax):
    r = Line("21", body=True)
    r.put(1, 11, CPF)
    r.put(12, 25, cnpj)
    r.put(26, 85, payer)
    r.cents(86, 98, income)
    r.cents(99, 111, social)
    r.cents(112, 124, thirteenth)
    r.cents(125, 137, withheld)
    r.put(138, 145, "31122021")
    r.cents(146, 158, thirteenth_tax)
    return r.text()


def complete_summary(taxable, tax_due):
    r = Line("20", body=True)
    r.put(1, 11, CPF)
    r.cents(183, 195, 2000000)       # deductions
    r.cents(196, 208, taxable)       # base
    r.cents(287, 299, tax_due)       # tax on the base
    r.cents(365, 377, 150000)        # to pay
    r.cents(405, 417, 30000000)
    r.cents(418, 430, 35000000)
    r.put(886, 890, "12345", number=True)
    return r.text()


def dependant(number, code, name, born, cpf):
    r = Line("25", body=True)
    r.put(1, 11, CPF)
    r.put(12, 16, str(number), number=True)
    r.put(17, 18, str(code), number=True)
    r.put(19, 59, name)
    r.put(79, 86, born)
    r.put(87, 97, cpf)
    r.put(98, 98, "0")
    r.put(110, 110, "1")
    r.put(111, 150, "filho@example.com")
    r.put(201, 211, "19999990000")
    return r.text()


def payment(code, number, kind, doc, name, value, second=0):
    r = Line("26", body=True)
    r.put(1, 11, CPF)
    r.put(12, 13, str(code), number=True)
    r.put(14, 18, str(number), number=True)
    r.put(19, 32, doc)
    r.put(33, 82, name)
    r.cents(104, 116, value)
    r.cents(117, 129, second)
    r.cents(130, 142, 0)
    r.put(144, 144, kind)
    r.put(145, 394, "PAGAMENTO DO ANO")
    return r.text()


def asset(code, group, description, before, now, old_code=None):
    r = Line("27", body=True)
    r.put(1, 11, CPF)
    r.put(12, 13, str(old_code if old_code is not None else code), number=True)
    r.put(14, 14, "0")
    r.put(15, 17, "105")
    r.put(18, 529, description)
    r.cents(530, 542, before)
    r.cents(543, 555, now)
    r.put(556, 595, "RUA DAS FLORES")
    r.put(737, 737, "1")
    r.put(738, 777, "MATRICULA 123")
    r.put(820, 828, "1234", number=True)
    r.put(829, 829, "0")
    r.put(895, 902, "01022015")
    r.put(1099, 1100, group)
    r.put(1101, 1101, "1")
    return r.text(1121 + 2)


def debt(code, description, before, now, paid):
    r = Line("28", body=True)
    r.put(1, 11, CPF)
    r.put(12, 13, str(code), number=True)
    r.put(14, 525, description)
    r.cents(526, 538, before)
    r.cents(539, 551, now)
    r.cents(552, 564, paid)
    return r.text()


def variable_income(month, common_line1, carried_common=0):
    r = Line("40", body=True)
    r.put(1, 11, CPF)
    r.put(12, 13, str(month), number=True)
    for line in range(1, 14):
        r.cents(14 + (line - 1) * 13, 26 + (line - 1) * 13, common_line1 if line == 1 else 0)
        r.cents(183 + (line - 1) * 13, 195 + (line - 1) * 13, 0)
    for start in (352, 365, 378, 404, 417):
        r.cents(start, start + 12, 0)
    r.cents(391, 403, carried_common)
    r.cents(592, 604, 0)
    r.put(618, 618, "N")
    return r.text(629 + 2)


def receipt_file(cpf, message):
    lines = ["HC" + cpf.ljust(11) + " " * 20]
    rc = Line("RC")
    rc.put(17, 24, "28042022")
    lines.append(rc.text())
    nc = Line("NC")
    nc.put(3, 5, "1", number=True)
    nc.put(130, 137, "20220601")
    nc.put(138, 139, "2", number=True)
    nc.cents(140, 153, 123456)
    lines.append(nc.text())
    vc = Line("VC")
    vc.put(3, 7, "10000")
    vc.put(8, 10, "1", number=True)
    vc.put(11, 11, "1")
    vc.put(12, 19, "15052022")
    vc.put(20, 20, "0")
    lines.append(vc.text())
    lines.append("MC" + message + "X" * 14)
    lines.append("TC")
    return lines


# Capital gains: records "60" to "74", after the main part's end record. The reference at body
# 32-34 ties the later records to their alienation.
def gain_property(ref, description, sold, value, cost, taxable, received, instalments="1", last="",
                  earlier_received=0, nature="01"):
    r = Line("61", body=True)
    r.put(1, 11, CPF)
    r.put(12, 22, CPF)
    r.put(32, 34, ref)
    r.put(35, 35, "1")
    r.put(36, 187, description)
    r.put(188, 202, "RUA")
    r.put(203, 232, "DAS PALMEIRAS")
    r.put(243, 248, "10")
    r.put(270, 289, "CENTRO")
    r.put(290, 297, "13010000")
    r.put(303, 332, "CAMPINAS")
    r.put(343, 344, "SP")
    r.put(408, 415, "10021990")
    r.cents(416, 428, cost)
    r.put(429, 433, "10000")
    r.cents(435, 447, 0)
    r.put(448, 449, nature)
    r.put(521, 528, sold)
    r.put(553, 553, instalments)
    r.cents(554, 566, value)
    r.cents(567, 579, 100000)
    r.cents(594, 606, 0)
    r.cents(607, 619, earlier_received)
    r.cents(620, 632, 0)
    r.cents(646, 658, taxable)
    r.put(659, 667, "15000000", number=True)
    r.cents(694, 706, received)
    r.cents(707, 719, 0)
    r.cents(772, 784, taxable * 15 // 100)
    r.cents(798, 810, 0)
    r.cents(824, 836, 0)
    r.cents(837, 849, 0)
    r.cents(850, 862, 0)
    r.put(871, 878, last)
    return r.text(878 + 2)


def gain_parcel(ref, date, value, share):
    r = Line("66", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(35, 42, date)
    r.cents(43, 55, value)
    r.put(56, 64, str(share), number=True)
    r.cents(65, 77, 0)
    r.put(78, 80, "40", number=True)
    r.put(87, 95, "100000000", number=True)
    r.put(96, 104, "100000000", number=True)
    return r.text(104 + 2)


def gain_purchaser(ref, doc, name):
    r = Line("65", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(36, 49, doc)
    r.put(50, 102, name)
    return r.text(102 + 2)


def gain_property_month(ref, day, month, received, tax_paid):
    r = Line("71", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(37, 38, str(day), number=True)
    r.put(39, 40, str(month), number=True)
    r.cents(58, 70, received)
    r.cents(71, 83, 0)
    r.cents(276, 288, 0)
    r.cents(333, 345, 0)
    r.cents(368, 380, 0)
    r.cents(407, 419, tax_paid)
    return r.text(419 + 2)


def gain_movable(ref, description, sold, value, cost, taxable, nature="01", abroad=False, instalments="0"):
    r = Line("62", body=True)
    r.put(1, 11, CPF)
    r.put(12, 22, CPF)
    r.put(32, 34, ref)
    r.put(35, 35, "2" if abroad else "1")
    r.put(36, 187, description)
    r.put(188, 188, "0")
    r.put(189, 196, "05052015")
    r.cents(197, 209, cost)
    r.put(210, 210, "0")
    r.put(211, 212, nature)
    r.put(284, 291, sold)
    r.put(316, 316, instalments)
    r.cents(317, 329, value)
    for start in (330, 344, 357, 370, 418, 431, 444, 457, 587, 600):
        r.cents(start, start + 12, 0)
    r.cents(396, 408, taxable)
    r.put(409, 417, "15000000", number=True)
    r.put(621, 628, "")
    return r.text(628 + 2)


def gain_movable_abroad(ref, rate_sale, dollars, rate_buy, national, foreign, country):
    r = Line("64", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(42, 48, str(rate_sale), number=True)
    r.cents(49, 61, dollars)
    r.cents(114, 126, 0)
    r.cents(140, 152, 0)
    r.put(220, 226, str(rate_buy), number=True)
    r.cents(240, 252, national)
    r.cents(258, 270, foreign)
    r.put(276, 278, country)
    r.cents(339, 351, 0)
    return r.text(351 + 2)


def gain_shares(ref, description, cnpj, letter, sold, value, cost):
    r = Line("63", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(35, 186, description)
    r.put(187, 200, cnpj)
    r.put(205, 234, "SAO PAULO")
    r.put(245, 246, "SP")
    r.put(247, 248, "01")
    r.put(319, 319, letter)
    r.put(411, 418, sold)
    r.put(443, 443, "0")
    r.cents(444, 456, value)
    r.cents(457, 469, 0)
    r.put(470, 470, "0")
    for start in (472, 550, 563, 589, 611, 624, 650, 663, 780):
        r.cents(start, start + 12, 0)
    r.cents(524, 536, cost)
    r.cents(537, 549, value - cost)
    r.put(602, 610, "15000000", number=True)
    r.put(853, 860, "")
    return r.text(860 + 2)


def gain_share_operation(ref, kind, quantity, average, value):
    r = Line("73", body=True)
    r.put(1, 11, CPF)
    r.put(32, 34, ref)
    r.put(39, 39, str(kind))
    r.put(100, 112, str(quantity), number=True)
    r.put(113, 127, str(average), number=True)
    r.cents(128, 140, value)
    return r.text(140 + 2)


def gain_currency(currency, op, date, value, quantity, stock=0, stock_value=0, cost=0):
    r = Line("74", body=True)
    r.put(1, 11, CPF)
    r.put(12, 22, CPF)
    r.put(42, 81, currency)
    r.put(82, 82, str(op))
    r.put(83, 88, "LOTE1")
    r.put(98, 157, "CASA DE CAMBIO" if op == 3 else "")
    r.put(158, 171, "11222333000181" if op == 3 else "")
    r.put(172, 179, date)
    r.cents(180, 192, value)
    r.put(193, 205, str(quantity), number=True)
    r.put(208, 222, "0", number=True)
    r.cents(223, 235, cost)
    r.cents(249, 261, stock_value)
    r.put(262, 274, str(stock), number=True)
    return r.text(274 + 2)


def gain_records(year):
    """The current exercise's gains, or (year 2021) a base year's return with one property still
    being received and one movable sold at once."""
    if year == 2021:
        return [gain_property("001", "TERRENO EM PRESTACOES", "10032020", 40000000, 10000000, 5000000, 8000000,
                              earlier_received=2000000),
                gain_parcel("001", "10021990", 10000000, 100000000),
                gain_movable("002", "BARCO", "01062020", 5000000, 4000000, 1000000),
                gain_parcel("002", "05052015", 4000000, 100000000)]
    return ["60" + CPF,
            gain_property("001", "CASA NA PRAIA", "15062021", 50000000, 20000000, 27500000, 10000000,
                          instalments="1", nature="13"),
            gain_parcel("001", "10021990", 15000000, 75000000),
            gain_parcel("001", "10021995", 5000000, 25000000),
            gain_purchaser("001", "111.444.777-35", "COMPRADOR UM"),
            gain_purchaser("001", "", "O PROPRIO"),
            gain_property_month("001", 15, 6, 10000000, 412500),
            gain_movable("002", "ACOES NA BOLSA DE NOVA YORK", "20082021", 3000000, 2000000, 1000000,
                         nature="00", abroad=True),
            gain_movable_abroad("002", 52500, 600000, 48000, 200000, 200000, "249"),
            gain_shares("003", "QUOTAS DA EMPRESA", "11222333000181", "Q", "01092021", 9000000, 6000000),
            gain_share_operation("003", 3, 1000, 5000000, 5000000),
            gain_share_operation("003", 3, 200, 5000000, 1000000),
            gain_currency("Dolar (Estados Unidos)", 1, "01012021", 0, 0, stock=5000, stock_value=2500000),
            gain_currency("Dolar (Estados Unidos)", 3, "10102021", 2800000, 5000, stock=0, cost=2500000),
            "75" + CPF]


def carne_leao_file(cpf, name):
    """The carnê-leão program's export file: header, identification "01", twelve months "02"
    (rents 1000.00 a month, January's cash book 300.00, INSS 100.00 and tax 50.00 in March) and
    two payments for work "03" (one dated by day, one by month)."""
    h = Line()
    h.put(1, 8, "CARNLEAO")
    h.put(11, 14, "2021")
    lines = [h.text(40)]
    r = Line("01")
    r.put(21, 31, cpf)
    r.put(32, 84, name)
    r.put(92, 94, "225")
    r.put(96, 112, "CRM 12345")
    lines.append(r.text(112))
    for month in range(1, 13):
        m = Line("02", body=True)
        m.cents(16, 28, 0)
        m.cents(29, 41, 100000)
        m.cents(42, 54, 0)
        m.cents(55, 67, 0)
        m.cents(68, 80, 10000 if month == 3 else 0)
        m.cents(94, 106, 0)
        m.cents(107, 119, 30000 if month == 1 else 0)
        m.cents(146, 158, 5000 if month == 3 else 0)
        lines.append(m.text(158 + 2))
    dated = Line("03", body=True)
    dated.put(1, 1, "D")
    dated.put(2, 3, "15")
    dated.put(4, 5, "04")
    dated.put(14, 24, "11144477735")
    dated.put(25, 35, "11144477735")
    dated.cents(36, 48, 250000)
    lines.append(dated.text(48 + 2))
    monthly = Line("03", body=True)
    monthly.put(1, 2, "07")
    monthly.put(11, 21, "22255588846")
    monthly.put(22, 32, "11144477735")
    monthly.cents(33, 45, 120000)
    lines.append(monthly.text(45 + 2))
    return lines


CPF = "52998224725"


def main():
    global CPF
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("scenario")
    ap.add_argument("--cpf", default=CPF)
    ap.add_argument("--year", type=int, default=2022)
    ap.add_argument("--name", default="JOÃO DA CONCEIÇÃO")
    ap.add_argument("--file")
    ap.add_argument("--crlf", action="store_true")
    ap.add_argument("--utf8", action="store_true")
    ap.add_argument("--gains", action="store_true")
    a = ap.parse_args()
    CPF = a.cpf
    if a.scenario == "carne-leao":
        name = a.file or "CARNE-LEAO-%s-2021EXPORTA-IRPF2022.DEC" % CPF
        os.makedirs(a.out, exist_ok=True)
        end = "\r\n" if a.crlf else "\n"
        with open(os.path.join(a.out, name), "wb") as f:
            f.write(end.join(carne_leao_file(CPF, a.name)).encode("cp1252") + end.encode())
        print(os.path.join(a.out, name))
        return
    year = a.year if a.scenario != "previous" else 2021
    rectification = a.scenario == "rectification"
    # Exempt: the 50.00 of losses recovered in variable income; exclusively taxed: the 7500.00 of
    # the company's 13th salary and the 1184.00 net gain of January's shares (1234.00 less the
    # 50.00 carried).
    lines = [header(CPF, a.name, year, totals=(10000000, 5000, 868400, 725000),
                    rectified="5555555555" if rectification else ""),
             identification(CPF, a.name, "S" if rectification else "N"),
             company_income("11222333000181", "EMPRESA LTDA", 10000000, 800000, 750000, 1000000, 50000),
             complete_summary(8000000, 1200000),
             dependant(1, 21, "FILHO UM", "10052010", "11144477735"),
             dependant(2, 21, "FILHO MAIS VELHO", "01011998", "22255588846"),
             payment(1, 1, "D", "11222333000181", "ESCOLA", 500000),
             payment(10, 0, "T", "11222333000181", "HOSPITAL", 225000),
             asset(1, "01", "CASA EM CAMPINAS", 30000000, 30000000),
             asset(1, "01", "CONTINUACAO DA DESCRICAO", 0, 0),
             asset(2, "03", "AUTOMOVEL", 6000000, 5000000, old_code=45),
             asset(4, "04", "APARTAMENTO", 10000000, 12000000),
             debt(11, "EMPRESTIMO BANCARIO", 1000000, 500000, 600000),
             variable_income(1, 123400, carried_common=5000),
             variable_income(12, 0, carried_common=7000),
             "T9" + CPF]
    if a.gains:
        lines += gain_records(year)
    end = "\r\n" if a.crlf else "\n"
    encoding = "utf-8" if a.utf8 else "cp1252"
    name = a.file or "%s-IRPF-A-%d-%d-%s.DEC" % (CPF, year, year - 1, "RETIF" if rectification else "ORIGI")
    os.makedirs(a.out, exist_ok=True)
    with open(os.path.join(a.out, name), "wb") as f:
        f.write(end.join(lines).encode(encoding) + end.encode())
    if a.scenario == "full":
        stem = os.path.splitext(name)[0]
        message = ("A" * 75) + ("B" * 75) + ("C" * 10)
        with open(os.path.join(a.out, stem + ".rec"), "wb") as f:
            f.write(end.join(receipt_file(CPF, message)).encode(encoding) + end.encode())
    print(os.path.join(a.out, name))


if __name__ == "__main__":
    main()
