#!/usr/bin/env python3
"""CPU and memory of the real client in a meeting (run by hand, on an X server).

For each simulated-member count the client is started with the quick-join link of a meeting
(signed in already: the per-user folders given by --profile hold a signed-in session; sign in
once by hand with the same folders), left to settle, and its CPU is read from /proc over the
measuring window. With --bare COUNT=SEATSxWxH the bare reference (benchvideoseats --window: the
same test pictures drawn with QPainter::drawImage into that many seats of that size at 15 fps)
is measured the same way in the same pass, and the ratio is printed. Passes alternate the two.

  tools/bench/client/benchclient.py --build build --profile /tmp/prof --members 0,3,9,16 \\
      --bare 9=7x386x217 --bare 16=9x386x217

Prints, per member count, each pass and the median CPU (% of one core) and the ratio; with
--threads also the client's median CPU per thread name.

The ratio of whole processes is the headline. Beside it, with --bare, the ratio of the two GUI
threads (each process's main thread, which paints its window) is printed as the window's own
figure: the client's whole process also makes the simulated members' pictures on its media
thread (and runs the meeting's engine), while the bare window is given its pictures ready-made.
With --bare-making, a third process is measured in the same passes: the bare window making its
pictures as the embedded meeting does (benchvideoseats --window-making: a running test picture
source per seat, the same code on a media thread), and the client's ratio to it is printed too.

The client is measured as a user has it: the notice the meeting shows once it is ready (a dialog
with one button, over the seats) is answered with a click on its button, as a user does, while
the client settles (xdotool finds the client's dialog and clicks the middle of its accent-coloured
button; the pointer goes back where it was). --keep-notice leaves it open, as earlier runs did.

With --streams 1,2,4,8 it measures memory instead: the client's resident memory (VmRSS) once it
has settled with as many remote camera streams arriving (the fewest simulated members that send
that many: every third member keeps its camera off), and in the same pass without any member (the
baseline); it prints each count's median, its ratio to the baseline and the memory each stream
adds (the difference to the baseline divided by the streams), and that per-stream figure as a
ratio to the one of the smallest count; then the memory per stream over all counts (the slope of a
least-squares line through every run), as a share of the baseline.

  tools/bench/client/benchclient.py --build build --profile /tmp/prof --streams 1,2,4,8
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(path):
    """utime + stime of /proc/PID/stat or /proc/PID/task/TID/stat, in seconds."""
    with open(f"{path}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line: 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_cpu(pid):
    """CPU seconds per thread name (threads of one name added up)."""
    threads = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return threads
    for tid in tids:
        path = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{path}/comm") as comm:
                name = comm.read().strip()
            threads[name] = threads.get(name, 0.0) + cpu_seconds(path)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return threads


def resident_kib(pid):
    """VmRSS of a process in KiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


def members_for_streams(streams):
    """The fewest simulated members of which `streams` send their camera (member k keeps it off
    when k % 3 == 2)."""
    members = sent = 0
    while sent < streams:
        if members % 3 != 2:
            sent += 1
        members += 1
    return members


def environment(args, members):
    env = dict(os.environ)
    root = os.path.abspath(args.profile)
    env.update({
        "HOME": os.path.join(root, "home"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "QT_QPA_PLATFORM": "xcb",
        "RILO_SIMULATED_MEMBERS": str(members),
        "LD_LIBRARY_PATH": os.path.join(os.path.abspath(args.build), "lib"),
    })
    return env


def xdotool(*args):
    """xdotool's output lines (none when it finds nothing)."""
    result = subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def dialogs_of(pid):
    """The shown windows of the process that are dialogs over another of its windows."""
    found = []
    for window in xdotool("search", "--onlyvisible", "--pid", str(pid)):
        prop = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout
        if "window id" in prop:
            found.append(window)
    return found


def accent_button(window):
    """The middle of the window's accent-coloured (saturated blue) button in window coordinates,
    from a grab of the window; None when it has none."""
    grab = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout
    fields = grab.split(maxsplit=4)
    if len(fields) < 5 or fields[0] != b"P6":
        return None
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    xs, ys = [], []
    for y in range(0, height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(0, width):
            red, green, blue = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if blue > 180 and red < 100 and green < 140:
                xs.append(x)
                ys.append(y)
    if len(xs) < 100:
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def answer_notice(pid, deadline):
    """Waits (until the monotonic deadline) for the client's dialog and clicks its button as a
    user does; the pointer goes back where it was. True when the dialog went."""
    while time.monotonic() < deadline:
        for window in dialogs_of(pid):
            button = accent_button(window)
            if not button:
                continue
            pointer = dict(item.split(":") for item in xdotool("getmouselocation") if ":" in item)
            xdotool("mousemove", "--window", window, str(button[0]), str(button[1]), "click", "1")
            if "x" in pointer and "y" in pointer:
                xdotool("mousemove", pointer["x"], pointer["y"])
            while time.monotonic() < deadline:
                if window not in dialogs_of(pid):
                    return True
                time.sleep(0.1)
            return False
        time.sleep(0.2)
    return False


def measure(command, env, settle, seconds, threads=None, memory=None, notice=False, gui=None):
    """Starts the command, waits `settle` s, returns its CPU share (%) over `seconds` s. With a
    dict as `threads`, adds each thread name's share to its list there; with a list as `memory`,
    appends the resident memory (KiB) at the end of the window to it; with a list as `gui`,
    appends the share of its main (GUI) thread. With `notice`, answers the meeting's ready notice
    while it settles."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        started = time.monotonic()
        if notice and not answer_notice(process.pid, started + settle):
            print("    (the ready notice did not show or did not go while settling)", file=sys.stderr, flush=True)
        time.sleep(max(0.0, started + settle - time.monotonic()))
        if process.poll() is not None:
            raise RuntimeError(f"{command[0]} ended early ({process.returncode})")
        proc = f"/proc/{process.pid}"
        main_thread = f"{proc}/task/{process.pid}"
        start_cpu, start_threads, start_wall = cpu_seconds(proc), thread_cpu(process.pid), time.monotonic()
        start_gui = cpu_seconds(main_thread)
        time.sleep(seconds)
        used, end_threads = cpu_seconds(proc) - start_cpu, thread_cpu(process.pid)
        used_gui = cpu_seconds(main_thread) - start_gui
        wall = time.monotonic() - start_wall
        if gui is not None:
            gui.append(100.0 * used_gui / wall)
        if memory is not None:
            memory.append(resident_kib(process.pid))
        if threads is not None:
            for name, end in end_threads.items():
                threads.setdefault(name, []).append(100.0 * (end - start_threads.get(name, 0.0)) / wall)
        return 100.0 * used / wall
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--profile", required=True, help="folder with home/data/config/cache/runtime, signed in")
    parser.add_argument("--members", default="0,3,9,16")
    parser.add_argument("--meeting", default="900000001")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=15)
    parser.add_argument("--passes", type=int, default=3)
    parser.add_argument("--bare", action="append", default=[], help="MEMBERS=SEATSxWxH")
    parser.add_argument("--threads", action="store_true", help="also the client's CPU per thread name")
    parser.add_argument("--bare-making", action="store_true",
                        help="also the bare window making its pictures with the test picture source")
    parser.add_argument("--keep-notice", action="store_true", help="leave the meeting's ready notice open")
    parser.add_argument("--streams", help="memory per received stream for these stream counts, e.g. 1,2,4,8")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("benchclient: needs DISPLAY (an X server such as Xvfb with a window manager)")
    bare = {}
    for spec in args.bare:
        members, shape = spec.split("=")
        seats, width, height = shape.split("x")
        bare[int(members)] = (seats, f"{width}x{height}")
    client = os.path.join(args.build, "bin", "RiloVideoConference")
    bench = os.path.join(args.build, "bin", "benchvideoseats")
    link = f"rilo://quickjoin?rn={args.meeting}"
    if args.streams:
        print(f"client {client}, meeting {args.meeting}, resident memory {args.settle:g} s after the start, "
              f"{args.passes} passes")
        measure_memory(args, client, link)
        return
    print(f"client {client}, meeting {args.meeting}, {args.seconds:g} s after {args.settle:g} s, "
          f"{args.passes} passes")
    for members in [int(m) for m in args.members.split(",")]:
        env = environment(args, members)
        client_runs, bare_runs, threads = [], [], {}
        client_gui, bare_gui = [], []
        making_runs, making_gui = [], []
        for _ in range(args.passes):
            client_runs.append(measure([client, link], env, args.settle, args.seconds, threads,
                                       notice=not args.keep_notice, gui=client_gui))
            if members in bare:
                seats, size = bare[members]
                bare_runs.append(measure([bench, "--window", seats, size, str(int(args.seconds + args.settle + 5))],
                                         env, 3, args.seconds, gui=bare_gui))
                if args.bare_making:
                    making_runs.append(measure([bench, "--window-making", seats, size,
                                                str(int(args.seconds + args.settle + 5))],
                                               env, 3, args.seconds, gui=making_gui))
        line = f"members {members:2d}: client " + " ".join(f"{c:5.1f}" for c in client_runs)
        line += f"  median {statistics.median(client_runs):5.1f} %"
        if bare_runs:
            line += f" | bare {bare[members][0]} seats {bare[members][1]}: median {statistics.median(bare_runs):5.1f} %"
            line += f" | ratio {statistics.median(client_runs) / statistics.median(bare_runs):.2f}"
        print(line, flush=True)
        if bare_runs:
            # The window's own figure: the GUI threads alone (the client's media thread, which makes
            # the simulated members' pictures, and its engine's threads are left out, as the bare
            # window gets its pictures made).
            gui_ratio = statistics.median(client_gui) / max(statistics.median(bare_gui), 1e-9)
            print(f"    GUI thread: client " + " ".join(f"{c:5.1f}" for c in client_gui)
                  + f"  median {statistics.median(client_gui):5.1f} % | bare median {statistics.median(bare_gui):5.1f} %"
                  + f" | GUI thread ratio {gui_ratio:.2f}", flush=True)
        if making_runs:
            making = statistics.median(making_runs)
            print(f"    bare window making its pictures: " + " ".join(f"{c:5.1f}" for c in making_runs)
                  + f"  median {making:5.1f} % (GUI thread {statistics.median(making_gui):5.1f} %)"
                  + f" | ratio {statistics.median(client_runs) / max(making, 1e-9):.2f}", flush=True)
        if args.threads:
            busy = sorted(threads.items(), key=lambda item: -statistics.median(item[1]))
            print("    threads (median %): " + ", ".join(f"{name} {statistics.median(shares):.1f}"
                                                     for name, shares in busy if statistics.median(shares) >= 0.1),
                  flush=True)


def measure_memory(args, client, link):
    """Resident memory against the streams received, the baseline (none) in the same passes."""
    counts = [0] + [int(s) for s in args.streams.split(",") if int(s) > 0]
    runs = {count: [] for count in counts}
    for _ in range(args.passes):
        for count in counts:
            members = members_for_streams(count)
            measure([client, link], environment(args, members), args.settle, 1, memory=runs[count],
                    notice=not args.keep_notice)
    base = statistics.median(runs[0])
    print(f"streams  0 (no member): RSS " + " ".join(f"{kib / 1024:6.1f}" for kib in runs[0])
          + f"  median {base / 1024:6.1f} MiB (baseline)", flush=True)
    first = None
    for count in counts[1:]:
        rss = statistics.median(runs[count])
        per_stream = (rss - base) / count
        if first is None:
            first = per_stream
        line = (f"streams {count:2d} ({members_for_streams(count):2d} members): RSS "
                + " ".join(f"{kib / 1024:6.1f}" for kib in runs[count])
                + f"  median {rss / 1024:6.1f} MiB, {rss / base:.3f}x baseline,"
                f" per stream {per_stream / 1024:5.2f} MiB")
        if first > 0:
            line += f" ({per_stream / first:.2f}x the first count's)"
        print(line, flush=True)
    # The heap of one run differs from the next by several MiB: the slope over every count (least
    # squares on all runs) says more than any one difference.
    points = [(count, kib) for count in counts for kib in runs[count]]
    mean_x = statistics.mean(x for x, _ in points)
    mean_y = statistics.mean(y for _, y in points)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in points) / sum((x - mean_x) ** 2 for x, _ in points)
    print(f"per received stream over all counts (least squares): {slope / 1024:5.2f} MiB,"
          f" {100.0 * slope / base:.2f} % of the baseline", flush=True)


if __name__ == "__main__":
    main()
