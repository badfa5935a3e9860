"""Whole-process benchmark of `telso-oc-cli gif` against GIF peers.

Every command runs as a process of its own on the same BMP file. The runs
alternate: each round runs every command once, so that a change in the
machine's load falls on all of them alike, in an order of its own each
round, chosen so that each command comes after each other one as equally
often as the rounds allow (the last of a round comes before the first of
the next): what ran just before moves a short run by a good part of its
time (a large process leaves the caches cold), and a rotating order would
put every command after the same one in nearly every round. Three rounds
warm the caches first. Per command the median wall time of RUNS rounds
counts, and beside it the median CPU time (user + system) of the process,
which the load of other programs disturbs less. A speed is the fastest
peer's median over ours: above 1 we are faster. Beside it, paired: the
median over the rounds of that peer's time over ours in the same round,
which a change of the machine's speed between rounds (on the machines we
measure on, up to two fifths from one minute to the next) does not tip the
way it can tip a ratio of two medians. The peers: giflib and cgif
through tiny C programs (bench/peers) that write the file's own indices and
palette, ImageMagick's convert and Pillow, which reduce true-colour
pictures their own way.

usage: whole_process.py CLI PEERS_DIR WORK_DIR RUNS
"""
import collections
import itertools
import os
import shutil
import statistics
import subprocess
import sys
import time

cli, peers, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pictures = os.path.join(work, "pictures")
outputs = os.path.join(work, "out")
os.makedirs(outputs, exist_ok=True)
python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else shutil.which("python3")
convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
PILLOW = "from PIL import Image; import sys; Image.open(sys.argv[1]).save(sys.argv[2])"


def commands(picture, peers_wanted, folder=None):
    source = os.path.join(pictures, picture + ".bmp")
    out = lambda who: os.path.join(folder or outputs, picture + "." + who + ".gif")
    table = {"telso": [cli, "gif", source, "-o", out("telso")],
             "giflib": [os.path.join(peers, "giflib-encode"), source, out("giflib")],
             "cgif": [os.path.join(peers, "cgif-encode"), source, out("cgif")],
             "ImageMagick": [convert, source, out("im")],
             "Pillow": [python, "-c", PILLOW, source, out("pillow")]}
    return {who: table[who] for who in ["telso"] + peers_wanted if table[who][0]}


def run_once(words, prepare=None):
    """Wall and CPU seconds of one run of a program (no shell)."""
    if prepare:
        prepare()
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(words[0], words, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed (run it alone to see why): " + " ".join(words))
    return wall, usage.ru_utime + usage.ru_stime


def balanced_orders(names, rounds):
    """An order of the names for each round, each chosen in turn so that every
    name follows every other as equally often as can be."""
    follows = collections.Counter()
    orders, last = [], None

    def steps(order):  # (before, after) of each run of the order, after `last`
        return [pair for pair in zip([last] + list(order[:-1]), order) if pair[0] is not None]

    for _ in range(rounds):
        # The order that least raises the sum of the squared counts.
        order = min(itertools.permutations(names), key=lambda o: sum(2 * follows[p] + 1 for p in steps(o)))
        follows.update(steps(order))
        orders.append(order)
        last = order[-1]
    return orders


def medians(named, rounds, warmup=3, prepare=None):
    """Per command: (median wall seconds, median CPU seconds, the wall seconds
    of each round in order)."""
    walls = {who: [] for who in named}
    cpus = {who: [] for who in named}
    for i, order in enumerate(balanced_orders(list(named), warmup + rounds)):
        for who in order:
            wall, cpu = run_once(named[who], prepare)
            if i >= warmup:
                walls[who].append(wall)
                cpus[who].append(cpu)
    return {who: (statistics.median(walls[who]), statistics.median(cpus[who]), walls[who]) for who in named}


def paired(times, rival, us):
    """The median over the rounds of the rival's wall time over ours in the same round."""
    return statistics.median(a / b for a, b in zip(times[rival][2], times[us][2]))


def ms(seconds):
    return "%.1f ms" % (seconds * 1000) if seconds >= 0.01 else "%.2f ms" % (seconds * 1000)


def print_table(head, body):
    widths = [max(len(str(r[i])) for r in [head] + body) for i in range(len(head))]
    for r in [head, ["-" * w for w in widths]] + body:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


def print_back_to_back(chosen, folder=None):
    """Each command of every (label, picture, rivals) run `runs` times in a
    row: its median wall time, ours against the fastest of the rivals."""
    body = []
    for label, picture, against in chosen:
        if not os.path.exists(os.path.join(pictures, picture + ".bmp")):
            continue
        named = commands(picture, GIF_PEERS, folder)
        walls = {who: medians({who: named[who]}, runs)[who][0] for who in named}
        fastest = min(against, key=walls.get)
        body.append([label] + [ms(walls[who]) for who in ["telso"] + GIF_PEERS]
                    + ["%.2f x %s" % (walls[fastest] / walls["telso"], fastest)])
    print_table(["picture", "telso-oc-cli"] + GIF_PEERS + ["speed (wall)"], body)


rows = []
GIF_PEERS = ["giflib", "cgif"]
ALL_PEERS = ["giflib", "cgif", "ImageMagick", "Pillow"]
cases = [
    ("8-bit screen-like 3840 x 2160", "screen8", ALL_PEERS, GIF_PEERS, 2.0),
    ("8-bit screen-like 1920 x 1080", "screen1920", GIF_PEERS, GIF_PEERS, None),
    ("8-bit screen-like 1280 x 720", "screen1280", GIF_PEERS, GIF_PEERS, None),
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
    fastest = min(rivals, key=lambda who: rivals[who][0])
    ratio = rivals[fastest][0] / t["telso"][0]
    fastest_cpu = min(rivals, key=lambda who: rivals[who][1])
    ratio_cpu = rivals[fastest_cpu][1] / t["telso"][1]
    rows.append((label, t, "%.2f x %s" % (ratio, fastest), "%.2f" % paired(t, fastest, "telso"),
                 "%.2f x %s" % (ratio_cpu, fastest_cpu),
                 "" if goal is None else (">= %.1f: %s" % (goal, "met" if ratio >= goal else "NOT met"))))

peer_names = ALL_PEERS
head = ["picture", "telso-oc-cli"] + peer_names + ["speed (wall)", "paired", "speed (CPU)", "goal"]
body = [[label, ms(t["telso"][0])] + [ms(t[p][0]) if p in t else "-" for p in peer_names] + [ratio, pair, cpu, goal]
        for label, t, ratio, pair, cpu, goal in rows]
print("Whole process, medians of %d alternating rounds (4096 x 4096: %d), wall time; speed = the fastest"
      % (runs, max(3, runs // 3)))
print("peer's median over ours, by wall time and by the processes' CPU time; paired = the median of the")
print("rounds' own ratios against that peer")
print()
print_table(head, body)
if "flat4096" in times and "random4096" in times:
    flat, noise = times["flat4096"]["telso"][0], times["random4096"]["telso"][0]
    print()
    print("flat 4096 x 4096 against random 4096 x 4096: %s / %s = %.2f (goal <= 1: %s)"
          % (ms(flat), ms(noise), flat / noise, "met" if flat <= noise else "NOT met"))

# The same GIF encoders again, each command run back to back (as a timing
# tool that repeats one command would run them) rather than in turns with
# the other programs: what runs in between (Pillow and ImageMagick are large
# processes) changes the state of the caches and of the kernel's free pages
# that the next, short process meets.
print()
print("Back to back: each command %d times in a row after 3 warm-up runs, median wall time" % runs)
print()
print_back_to_back([(label, picture, against) for label, picture, wanted, against, goal in cases
                    if against in (GIF_PEERS, ["giflib"]) and picture not in ("flat4096", "random4096")])

# Outputs in a folder on a disk: each saved file of ours is synced to the
# device before it takes its name (the peers write and close, nothing more),
# so there the device's sync time is part of our time.
disk = os.environ.get("TELSO_BENCH_DISK_FOLDER")
if disk and os.path.isdir(disk):
    print()
    print("Outputs on a disk (%s), back to back, median wall time" % disk)
    print()
    print_back_to_back([("8-bit screen-like 3840 x 2160", "screen8", GIF_PEERS),
                        ("8-bit chart 1023 x 369", "chart8", GIF_PEERS)], disk)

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
    line = lambda jobs: [cli, "batch", "--jobs", str(jobs), "--decimal-separator", ",", "-o", batch_out, records]
    result = medians({"1": line(1), "2": line(2)}, max(3, runs // 3), warmup=1,
                     prepare=lambda: shutil.rmtree(batch_out, ignore_errors=True))
    one, two = result["1"][0], result["2"][0]
    print("batch of 400 records: 1 core %s, 2 cores %s, speed-up %.2f, paired %.2f (goal >= 1.8: %s)"
          % (ms(one), ms(two), one / two, paired(result, "1", "2"), "met" if one / two >= 1.8 else "NOT met"))
