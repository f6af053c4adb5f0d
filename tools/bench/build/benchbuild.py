#!/usr/bin/env python3
"""Build benchmark (run by hand): a clean build of the tree with an empty compiler cache.

In a fresh build folder outside the source tree it first builds the bare baseline, the empty Qt
widgets program of the start-up benchmark (one small file, moc, one link), then everything, and
with --tests runs the suite. It prints the wall-clock and CPU time of each step and the ratio of
the whole build to the baseline: the baseline absorbs the speed and load of the machine, so the
ratio compares runs on different machines or at different times.

    tools/bench/build/benchbuild.py [--jobs N] [--cores 0,1] [--tests] [--plain] [--keep] [-D NAME=VALUE]

--cores pins every process to those CPUs (taskset), e.g. the 2-core CI machine; --plain also
builds with -DRILO_UNITY=OFF (every file on its own) in the same run, for comparison; -D passes
a cache entry to every configure (e.g. -D RILO_PCH=ON).
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, env, log):
    """Runs command; returns (wall seconds, CPU seconds of everything it started)."""
    cpu = children_cpu()
    wall = time.monotonic()
    with open(log, "a") as out:
        out.write("$ " + " ".join(command) + "\n")
        out.flush()
        result = subprocess.run(command, env=env, stdout=out, stderr=subprocess.STDOUT)
    wall = time.monotonic() - wall
    cpu = children_cpu() - cpu
    if result.returncode != 0:
        sys.exit("failed: %s (see %s)" % (" ".join(command), log))
    return wall, cpu


def compile_steps(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands"], capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if " -c " in line and ("c++" in line or "g++" in line))


def run_variant(name, source, work, args, extra_cmake):
    build = os.path.join(work, name)
    log = os.path.join(work, name + ".log")
    env = dict(os.environ, CCACHE_DISABLE="1")
    pin = ["taskset", "-c", args.cores] if args.cores else []
    jobs = str(args.jobs)
    configure = timed(pin + ["cmake", "-S", source, "-B", build, "-G", "Ninja",
                             "-DCMAKE_BUILD_TYPE=RelWithDebInfo"] + extra_cmake, env, log)
    baseline = timed(pin + ["cmake", "--build", build, "-j", jobs, "--target", "benchemptywindow"], env, log)
    whole = timed(pin + ["cmake", "--build", build, "-j", jobs], env, log)
    steps = compile_steps(build)
    tests = None
    if args.tests:
        tests = timed(pin + ["ctest", "--test-dir", build, "-j", jobs, "--timeout", "300",
                             "--output-on-failure"], env, log)
    return {"name": name, "configure": configure, "baseline": baseline, "build": whole,
            "steps": steps, "tests": tests, "log": log}


def report(result):
    bw, bc = result["baseline"]
    ww, wc = result["build"]
    print("%s: %d compile steps, log %s" % (result["name"], result["steps"], result["log"]))
    print("  configure        wall %7.1f s" % result["configure"][0])
    print("  baseline         wall %7.1f s  cpu %7.1f s   (empty widgets program)" % (bw, bc))
    print("  build            wall %7.1f s  cpu %7.1f s" % (ww, wc))
    print("  ratio to base    wall %7.1f    cpu %7.1f" % (ww / bw, wc / bc))
    if result["tests"]:
        tw, tc = result["tests"]
        print("  tests            wall %7.1f s  cpu %7.1f s" % (tw, tc))
        total = result["configure"][0] + bw + ww + tw
        print("  configure+build+tests wall %.1f min" % (total / 60))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--cores", help="CPU list for taskset, e.g. 0,1")
    parser.add_argument("--tests", action="store_true", help="also run the test suite")
    parser.add_argument("--plain", action="store_true", help="also build without unity batches")
    parser.add_argument("--keep", action="store_true", help="keep the build folders")
    parser.add_argument("-D", dest="defines", action="append", default=[], metavar="NAME=VALUE",
                        help="a cache entry for every configure (repeatable)")
    args = parser.parse_args()

    source = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    work = tempfile.mkdtemp(prefix="rilo-benchbuild.")
    extra = ["-D" + d for d in args.defines]
    print("clean build of %s, %d jobs%s%s, compiler cache off; load average at start %.1f"
          % (source, args.jobs, ", cores " + args.cores if args.cores else "",
             "".join(" " + e for e in extra), os.getloadavg()[0]))
    sys.stdout.flush()
    results = [run_variant("unity", source, work, args, extra)]
    report(results[0])
    if args.plain:
        results.append(run_variant("plain", source, work, args, extra + ["-DRILO_UNITY=OFF"]))
        report(results[1])
        print("unity / plain     wall %.2f    cpu %.2f" % (results[0]["build"][0] / results[1]["build"][0],
                                                         results[0]["build"][1] / results[1]["build"][1]))
    print("load average at end %.1f" % os.getloadavg()[0])
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
