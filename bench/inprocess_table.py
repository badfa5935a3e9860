"""The tables of scripts/bench-inprocess, from Google Benchmark's JSON output
of bench/EncoderBench run with repetitions: the medians in ms per picture,
our LZW beside giflib and cgif on the same indices with the peers' time
over ours, each colour reduction and the whole GIF file, with the heap
allocations per picture.

usage: inprocess_table.py BENCH_JSON REPETITIONS
"""
import json, sys
data = json.load(open(sys.argv[1]))
medians = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    medians[b["run_name"]] = (b["real_time"] * scale, b.get("allocs", 0.0))

print(f"In-process encoder, medians of {sys.argv[2]} repetitions, ms per picture.")
print("Ratios are the peer's time over ours: above 1 we are faster.")
print()
pictures = []
for name in medians:
    kind, _, picture = name.partition("/")
    if kind == "Lzw" and picture not in pictures:
        pictures.append(picture)
if pictures:
    print(f"{'LZW on the same 8-bit indices':32} {'ours':>8} {'giflib':>8} {'cgif':>8} {'x giflib':>9} {'x cgif':>7} {'x best':>7} {'allocs':>7}")
    for p in pictures:
        ours, allocs = medians[f"Lzw/{p}"]
        g = medians.get(f"Giflib/{p}", (None, 0))[0]
        c = medians.get(f"Cgif/{p}", (None, 0))[0]
        peers = [t for t in (g, c) if t]
        cell = lambda t: f"{t:8.2f}" if t else f"{'-':>8}"
        ratio = lambda t: f"{t / ours:9.2f}" if t else f"{'-':>9}"
        best = f"{min(peers) / ours:7.2f}" if peers else f"{'-':>7}"
        print(f"{p:32} {ours:8.2f} {cell(g)} {cell(c)} {ratio(g)} {ratio(c)[2:]:>7} {best} {allocs:7.0f}")
    print()
rows = {}
columns = []
for name, (t, allocs) in medians.items():
    parts = name.split("/")
    if parts[0] == "Reduce":
        rows.setdefault(parts[1], {})[parts[2]] = (t, allocs)
        if parts[2] not in columns:
            columns.append(parts[2])
    elif parts[0] == "GifFile":
        rows.setdefault("whole GIF file", {})[parts[1]] = (t, allocs)
        if parts[1] not in columns:
            columns.append(parts[1])
if rows:
    print(f"{'24-bit pixels to 8 bits':32} " + " ".join(f"{c:>16}" for c in columns) + f" {'allocs':>7}")
    for method, cells in rows.items():
        allocs = max(a for _, a in cells.values())
        print(f"{method:32} " + " ".join(f"{cells[c][0]:16.2f}" if c in cells else f"{'-':>16}" for c in columns) + f" {allocs:7.0f}")
