"""Whole-process benchmark of `telso-oc-cli gif` against GIF peers.

Every command runs as a process of its own on the same BMP file, timed by
hyperfine (warm-up runs, then RUNS runs of each command one after another;
the medians count). A ratio is the peer's median over ours: above 1 we are
faster. The peers: giflib and cgif through tiny C programs (bench/peers)
that write the file's own indices and palette, ImageMagick's convert and
Pillow, which reduce true-colour pictures their own way.

usage: whole_process.py CLI PEERS_DIR WORK_DIR RUNS
"""
import json
import os
import shutil
import statistics
import subprocess
import sys

cli, peers, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pictures = os.path.join(work, "pictures")
outputs = os.path.join(work, "out")
os.makedirs(outputs, exist_ok=True)
python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else shutil.which("python3")
convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
PILLOW = "from PIL import Image; import sys; Image.open(sys.argv[1]).save(sys.argv[2])"


def quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def commands(picture, peers_wanted):
    source = os.path.join(pictures, picture + ".bmp")
    out = lambda who: os.path.join(outputs, picture + "." + who + ".gif")
    table = {"telso": [cli, "gif", source, "-o", out("telso")],
             "giflib": [os.path.join(peers, "giflib-encode"), source, out("giflib")],
             "cgif": [os.path.join(peers, "cgif-encode"), source, out("cgif")],
             "ImageMagick": [convert, source, out("im")],
             "Pillow": [python, "-c", PILLOW, source, out("pillow")]}
    return {who: table[who] for who in ["telso"] + peers_wanted if table[who][0]}


def medians(named, count):
    report = os.path.join(work, "hyperfine.json")
    line = ["hyperfine", "-N", "--style", "none", "--warmup", "3", "--runs", str(count), "--export-json", report]
    line += [" ".join(quote(w) for w in words) for words in named.values()]
    subprocess.run(line, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        results = json.load(f)["results"]
    return {who: statistics.median(r["times"]) for who, r in zip(named, results)}


def ms(seconds):
    return "%.1f ms" % (seconds * 1000) if seconds >= 0.01 else "%.2f ms" % (seconds * 1000)


rows = []
GIF_PEERS = ["giflib", "cgif"]
ALL_PEERS = ["giflib", "cgif", "ImageMagick", "Pillow"]
cases = [
    ("8-bit screen-like 3840 x 2160", "screen8", ALL_PEERS, GIF_PEERS, 2.0),
    ("8-bit random 2048 x 2048", "random8", ALL_PEERS, GIF_PEERS, 2.0),
    ("8-bit chart 1023 x 369", "chart8", ALL_PEERS, GIF_PEERS, 2.0),
    ("1 x 1", "one8", ALL_PEERS, ["giflib"], 0.8),
    ("24-bit photo-like 1920 x 1080", "photo24", ["ImageMagick", "Pillow"], ["ImageMagick", "Pillow"], 8.0),
    ("8-bit flat 4096 x 4096", "flat4096", GIF_PEERS, GIF_PEERS, None),
    ("8-bit random 4096 x 4096", "random4096", GIF_PEERS, GIF_PEERS, None),
]
times = {}
for label, picture, wanted, against, goal in cases:
    if not os.path.exists(os.path.join(pictures, picture + ".bmp")):
        continue
    count = runs if picture not in ("flat4096", "random4096") else max(3, runs // 3)
    t = medians(commands(picture, wanted), count)
    times[picture] = t
    rivals = {who: t[who] for who in against if who in t}
    fastest = min(rivals, key=rivals.get)
    ratio = rivals[fastest] / t["telso"]
    rows.append((label, t, "%.2f x %s" % (ratio, fastest),
                 "" if goal is None else (">= %.1f: %s" % (goal, "met" if ratio >= goal else "NOT met"))))

peer_names = ALL_PEERS
head = ["picture", "telso-oc-cli"] + peer_names + ["speed vs fastest", "goal"]
body = [[label, ms(t["telso"])] + [ms(t[p]) if p in t else "-" for p in peer_names] + [ratio, goal]
        for label, t, ratio, goal in rows]
widths = [max(len(str(r[i])) for r in [head] + body) for i in range(len(head))]
print("Whole process, medians of %d runs (4096 x 4096: %d); speed = fastest peer's time / ours"
      % (runs, max(3, runs // 3)))
print()
for r in [head, ["-" * w for w in widths]] + body:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
if "flat4096" in times and "random4096" in times:
    flat, noise = times["flat4096"]["telso"], times["random4096"]["telso"]
    print()
    print("flat 4096 x 4096 against random 4096 x 4096: %s / %s = %.2f (goal <= 1: %s)"
          % (ms(flat), ms(noise), flat / noise, "met" if flat <= noise else "NOT met"))

# Peak memory of one run on the 24-bit 3840 x 2160 picture.
source = os.path.join(pictures, "screen24.bmp")
if os.path.exists(source):
    target = os.path.join(outputs, "screen24.telso.gif")
    peaks = []
    for _ in range(5):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", cli, "gif", source, "-o", target],
                              check=True, stderr=subprocess.PIPE, text=True)
        peaks.append(int(done.stderr.strip().splitlines()[-1]) * 1024)
    peak = statistics.median(peaks)
    width, height = 3840, 2160
    data = os.path.getsize(source) + ((width + 3) & ~3) * height + os.path.getsize(target)
    print()
    print("peak memory, gif of 24-bit 3840 x 2160: %.1f MiB for %.1f MiB of data (source + 8-bit image + output)"
          " = %.2f (goal <= 1.15: %s)" % (peak / 2**20, data / 2**20, peak / data,
                                          "met" if peak / data <= 1.15 else "NOT met"))

# Batch of 400 records on one and on two cores.
usage = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
print()
if "--jobs" not in usage:
    print("batch 1 against 2 cores: not measured, batch takes no --jobs option here")
else:
    samples = os.path.join(work, "samples")
    records = os.path.join(work, "records")
    subprocess.run([cli, "samples", samples], check=True)
    os.makedirs(records, exist_ok=True)
    names = sorted(os.listdir(samples))
    for i in range(400):
        name = names[i % len(names)]
        shutil.copyfile(os.path.join(samples, name), os.path.join(records, "%03d-%s" % (i, name)))
    batch_out = os.path.join(work, "batch")
    line = ["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(max(3, runs // 3)),
            "--prepare", "rm -rf " + quote(batch_out), "--export-json", os.path.join(work, "batch.json")]
    for jobs in (1, 2):
        line.append(" ".join(quote(w) for w in [cli, "batch", "--jobs", str(jobs), "--decimal-separator", ",",
                                                  "-o", batch_out, records]))
    subprocess.run(line, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "batch.json")) as f:
        one, two = (statistics.median(r["times"]) for r in json.load(f)["results"])
    print("batch of 400 records: 1 core %s, 2 cores %s, speed-up %.2f (goal >= 1.8: %s)"
          % (ms(one), ms(two), one / two, "met" if one / two >= 1.8 else "NOT met"))
