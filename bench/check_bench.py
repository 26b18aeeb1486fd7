#!/usr/bin/env python3
# tx2022 check --all over generated returns (the batch benchmark's generator): wall and CPU time of
# two runs (the second replaces the notes of the first), the notes found and the returns saved.
# Usage: bench/check_bench.py RETURNS [BINARY]
import json, os, random, subprocess, sys, tempfile, time, shutil, resource
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batch_bench as bb
n = int(sys.argv[1]); binary = sys.argv[2] if len(sys.argv) > 2 else "build/tx2022"
rng = random.Random(2022)
work = tempfile.mkdtemp(prefix="tx-check-bench-")
try:
    program, data = os.path.join(work, "p"), os.path.join(work, "d")
    os.makedirs(program); os.makedirs(data)
    src = os.path.join(work, "r.jsonl")
    with open(src, "w") as f:
        for i in range(n): f.write(json.dumps(bb.one_return(i, rng), ensure_ascii=False) + "\n")
    where = ["--program-dir", program, "--data-dir", data]
    subprocess.run([binary, "load", src, *where], check=True, stdout=subprocess.DEVNULL)
    for run in range(2):
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN); t0 = time.monotonic()
        out = subprocess.run([binary, "check", "--all", *where], stdout=subprocess.PIPE, text=True)
        t1 = time.monotonic(); r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        lines = out.stdout.splitlines()
        summaries = [json.loads(l) for l in lines if '"verdict"' in l]
        notes = len(lines) - len(summaries)
        print(f"run {run+1}: check --all over {n} returns: {t1-t0:.2f} s wall, {(r1.ru_utime-r0.ru_utime)+(r1.ru_stime-r0.ru_stime):.2f} s CPU, {notes} notes, exit {out.returncode}, saved {sum(s['saved'] for s in summaries)}")
finally:
    shutil.rmtree(work, ignore_errors=True)
