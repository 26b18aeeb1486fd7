#!/usr/bin/python3
"""Writes data/codes/BANCOS.txt, TABMUNI.txt and TAB_MUNI.txt from the unpacked npm packages."""
import json
import os
import sys
import unicodedata

work, out, banks_pkg, cities_pkg = sys.argv[1:5]

# Banks that take the automatic debit of the tax instalments. The office checks this list against
# the one the tax authority publishes each year and edits the table when it differs.
DEBIT_BANKS = {"001", "004", "021", "033", "037", "041", "047", "070", "104", "237", "341", "389", "422",
               "748", "756"}

# IBGE state codes.
STATES = {"11": "RO", "12": "AC", "13": "AM", "14": "RR", "15": "PA", "16": "AP", "17": "TO", "21": "MA",
          "22": "PI", "23": "CE", "24": "RN", "25": "PB", "26": "PE", "27": "AL", "28": "SE", "29": "BA",
          "31": "MG", "32": "ES", "33": "RJ", "35": "SP", "41": "PR", "42": "SC", "43": "RS", "50": "MS",
          "51": "MT", "52": "GO", "53": "DF"}

# The tax authority's 4-digit municipality codes that this list can vouch for; the others stay
# blank until the office fills them.
TAX_CODES = {"3550308": "7107", "3304557": "6001", "5300108": "9701"}


def plain(text):
    folded = unicodedata.normalize("NFKD", text)
    return "".join(c for c in folded if not unicodedata.combining(c)).upper()


def clean(text):
    return " ".join(text.replace("\t", " ").split())


def write(name, header, columns, rows):
    with open(os.path.join(out, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
        for line in header:
            f.write("# " + line + "\n")
        f.write("\t".join(columns) + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


def banks():
    path = os.path.join(work, banks_pkg.replace("@", "-"), "package", "bancos.json")
    with open(path, encoding="utf-8-sig") as f:
        data = json.load(f)
    rows = []
    for b in data:
        compe = (b.get("COMPE") or "").strip()
        if not (len(compe) == 3 and compe.isdigit()):
            continue
        name = clean(b.get("LongName") or "")
        if len(name) > 60:
            name = clean(b.get("ShortName") or name)[:60]
        cnpj = "".join(c for c in (b.get("Document") or "") if c.isdigit())
        if len(cnpj) != 14:
            cnpj = ""
        rows.append((compe, name, cnpj, "S", "S" if compe in DEBIT_BANKS else "N"))
    rows.sort()
    write("BANCOS", [
        "Bancos: lista de participantes do Banco Central (código COMPE, nome, CNPJ), gerada por",
        "scripts/gen-code-lists a partir do pacote npm " + banks_pkg + ".",
        "DEPOSITO: todos aceitam o depósito da restituição; DEBAUTO: bancos conveniados para o débito",
        "automático das quotas (conferir a cada ano com a lista da Receita Federal).",
    ], ["NUMBAN", "NOMEBAN", "CNPJBAN", "DEPOSITO", "DEBAUTO"], rows)


def cities():
    path = os.path.join(work, cities_pkg.replace("@", "-"), "package", "dadosOriginais.txt")
    seen = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\r\n").split("\t")
            if len(parts) < 4:
                continue
            state, _, code, name = parts[0], parts[1], parts[2], clean(parts[3])
            if state not in STATES:
                raise SystemExit("estado desconhecido: " + state)
            ibge = state + code
            seen[ibge] = (name, STATES[state], TAX_CODES.get(ibge, ""), ibge)
    rows = sorted(seen.values(), key=lambda r: (r[1], plain(r[0])))
    header = [
        "Municípios do Brasil com a UF e o código IBGE de 7 dígitos, gerados por scripts/gen-code-lists",
        "a partir do pacote npm " + cities_pkg + " (tabela de municípios do IBGE).",
        "NROMUNI (código de 4 dígitos da Receita Federal) só vem preenchido onde foi conferido;",
        "os demais ficam em branco até o escritório preenchê-los.",
    ]
    write("TABMUNI", header, ["NOMEMUNI", "UNIFED", "NROMUNI", "CODIBGE"], rows)
    write("TAB_MUNI", header + ["Nesta segunda lista os nomes vêm sem acentos, em maiúsculas, para achar nomes digitados assim."],
          ["NOMEMUNI", "UNIFED", "NROMUNI", "CODIBGE"], [(plain(r[0]),) + r[1:] for r in rows])


banks()
cities()
