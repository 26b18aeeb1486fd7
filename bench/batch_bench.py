#!/usr/bin/env python3
"""End-to-end batch benchmark: generates N returns, loads them into an empty data folder with
`tx2022 load`, then runs `tx2022 calc --all` and `tx2022 export --all` (each return's document
written, sealed by tx2022-hash and placed), and prints the time of each step.

Usage: bench/batch_bench.py [--returns N] [--binary build-bench/tx2022]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def cpf(n):
    """A valid CPF built from a sequence number."""
    base = [int(c) for c in f"{n:09d}"]
    for size in (9, 10):
        s = sum(d * w for d, w in zip(base, range(size + 1, 1, -1)))
        base.append(0 if s % 11 < 2 else 11 - s % 11)
    return "".join(map(str, base))


def cnpj(rng):
    """A valid CNPJ with random digits (the load checks check digits as the screens do)."""
    base = [int(c) for c in f"{rng.randint(10**7, 10**8 - 1)}0001"]
    for weights in ([5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]):
        s = sum(d * w for d, w in zip(base, weights))
        base.append(0 if s % 11 < 2 else 11 - s % 11)
    return "".join(map(str, base))


def money(rng, lo, hi):
    return f"{rng.randint(lo * 100, hi * 100) / 100:.2f}"


def one_return(n, rng):
    c = cpf(n + 100000)
    income = []
    for _ in range(rng.randint(1, 3)):
        income.append({"I1_1": "J", "I1_11": "S", "I1_2": f"EMPRESA {rng.randint(1, 999)} LTDA",
                       "I1_3": cnpj(rng),
                       "I1_4": money(rng, 20000, 250000), "I1_6": money(rng, 1000, 9000),
                       "I1_7": money(rng, 0, 40000)})
    dependants = [{"NOMEDEPEN": f"DEPENDENTE {k}", "CODIDEPEN": 21, "DATADEPEN": "2010-05-17"}
                  for k in range(rng.randint(0, 2))]
    payments = [{"I6_1": "CLINICA SAUDE", "I6_2": cnpj(rng),
                 "I6_3": rng.choice([10, 21, 26, 36]), "I6_4": money(rng, 100, 20000)}
                for _ in range(rng.randint(0, 4))]
    assets = [{"I7_0": 10 * (k + 1), "I7_2": "APARTAMENTO RESIDENCIAL NA CIDADE",
               "I7_3": money(rng, 50000, 500000), "I7_4": money(rng, 50000, 500000)}
              for k in range(rng.randint(0, 4))]
    tables = {"IMP09": [{"NOMECONTR": f"CONTRIBUINTE {n}"}], "IMP02": income}
    if dependants:
        tables["IMP03"] = dependants
    if payments:
        tables["IMP06"] = payments
    if assets:
        tables["IMP04"] = assets
    return {"format": "tx2022-return/1", "CPF": c, "tables": tables}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--returns", type=int, default=10000)
    ap.add_argument("--binary", default="build-bench/tx2022")
    args = ap.parse_args()
    rng = random.Random(2022)
    work = tempfile.mkdtemp(prefix="tx-bench-")
    try:
        program, data = os.path.join(work, "programa"), os.path.join(work, "dados")
        os.makedirs(program)
        os.makedirs(data)
        src = os.path.join(work, "returns.jsonl")
        with open(src, "w", encoding="utf-8") as f:
            for n in range(args.returns):
                f.write(json.dumps(one_return(n, rng), ensure_ascii=False) + "\n")
        where = ["--program-dir", program, "--data-dir", data]
        # The program folder's tables are made once, before timing.
        subprocess.run([args.binary, "calc", "--all", *where], check=True, stdout=subprocess.DEVNULL)

        t0 = time.monotonic()
        load = subprocess.run([args.binary, "load", src, *where], stdout=subprocess.PIPE, text=True)
        t1 = time.monotonic()
        ok = load.stdout.count("OK ")
        if load.returncode != 0 or ok != args.returns:
            print(load.stdout[-2000:], file=sys.stderr)
            sys.exit("load failed")
        calc = subprocess.run([args.binary, "calc", "--all", *where], stdout=subprocess.PIPE, text=True)
        t2 = time.monotonic()
        lines = calc.stdout.count("\n")
        if calc.returncode != 0 or lines != args.returns:
            sys.exit("calc --all failed")
        irpf = os.path.join(work, "irpf")
        os.makedirs(irpf)
        export = subprocess.run([args.binary, "export", "--all", "--yes", "--out", irpf, *where], stdout=subprocess.PIPE,
                                text=True)
        t3 = time.monotonic()
        if export.returncode != 0 or export.stdout.count("OK ") != args.returns:
            print([l for l in export.stdout.splitlines() if not l.startswith("OK ")][:10], export.returncode, file=sys.stderr)
            sys.exit("export --all failed")
        print(f"load of {args.returns} returns into an empty folder: {t1 - t0:.2f} s")
        print(f"calc --all over {args.returns} returns:             {t2 - t1:.2f} s")
        print(f"export --all of {args.returns} returns:             {t3 - t2:.2f} s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
