#!/usr/bin/env python3
"""Start-up time to the first window (as the X server maps it), and peak memory once the main
window is up, of the editor against a bare Qt 6 window program, under a real X server (Xvfb).
Prints one line per figure with its ratio. Usage: startup.py BUILD_DIR [RUNS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def visible_windows(pid, env):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         env=env, capture_output=True, text=True)
    return [w for w in out.stdout.split() if w]


def window_names(windows, env):
    names = []
    for w in windows:
        out = subprocess.run(["xdotool", "getwindowname", w], env=env, capture_output=True, text=True)
        names.append(out.stdout.strip())
    return names


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_once(argv, env, main_title, watch):
    """Seconds to the first window the X server maps, and peak KiB once the window titled
    main_title is up."""
    watcher = subprocess.Popen([watch], env=env, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        raise RuntimeError(f"{watch} could not watch the display")
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        seen = set()
        deadline = start + 20
        while time.monotonic() < deadline:
            windows = visible_windows(proc.pid, env)
            names = window_names(windows, env)
            seen.update(names)
            if main_title in names:
                break
            # The port scan's message box stands before the main window: answer it.
            if any(n != main_title for n in names):
                # Key events sent to a window are ignored by Qt; focus it and type.
                subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1], "key", "Return"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.003)
        else:
            raise RuntimeError(f"{argv[0]}: no window titled {main_title!r}; saw {sorted(seen)}")
        mapped = float(watcher.communicate(timeout=5)[0].strip())
        time.sleep(0.5)
        return mapped - start, peak_kib(proc.pid)
    finally:
        watcher.kill()
        watcher.wait()
        proc.kill()
        proc.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"startup.py needs {tool} (apt-get install xvfb xdotool)")
    env = dict(os.environ)
    xvfb = None
    if "DISPLAY" not in env:
        # A display number nobody holds, and a server that answers before anything starts.
        # Without -noreset the server resets whenever its last client leaves, between two
        # runs, and refuses the next program while it does.
        number = next(n for n in range(97, 200) if not os.path.exists(f"/tmp/.X{n}-lock"))
        env["DISPLAY"] = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", env["DISPLAY"], "-noreset", "-screen", "0", "1280x800x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
    env.pop("QT_QPA_PLATFORM", None)
    # The editor's port scan finds nothing here: no device is attached to its COM ports.
    with tempfile.TemporaryDirectory() as empty:
        for n in range(1, 17):
            env[f"ZELTRA_COM{n}"] = os.path.join(empty, f"none{n}")
        try:
            bare = f"{build}/bench/zeltra_bare_window"
            watch = f"{build}/bench/zeltra_first_map"
            programs = (("bare", [bare], "bare"),
                        ("chinese", [bare, "--chinese-line"], "bare"),
                        ("editor", [f"{build}/zeltra-editor"], "ZELTRA"))
            # In turn, run by run: a spell of slow scheduling on the machine then falls on all three.
            samples = {name: [] for name, _, _ in programs}
            for _ in range(runs):
                for name, argv, title in programs:
                    samples[name].append(run_once(argv, env, title, watch))
            results = {name: (statistics.median(s[0] for s in runs_of), statistics.median(s[1] for s in runs_of))
                       for name, runs_of in samples.items()}
        finally:
            if xvfb:
                xvfb.kill()
    (bare_s, bare_kib), (ed_s, ed_kib) = results["bare"], results["editor"]
    chinese_kib = results["chinese"][1]
    print(f"P4 start-up to first window: editor {ed_s * 1000:.0f} ms, bare Qt window {bare_s * 1000:.0f} ms, "
          f"ratio {ed_s / bare_s:.2f} (goal <= 1.15)")
    print(f"P5 peak memory: editor {ed_kib / 1024:.1f} MiB, bare Qt window {bare_kib / 1024:.1f} MiB, "
          f"ratio {ed_kib / bare_kib:.2f} (goal <= 1.3)")
    print(f"P5 for comparison: the bare window with one line of Chinese text {chinese_kib / 1024:.1f} MiB, "
          f"ratio {chinese_kib / bare_kib:.2f} to the bare window")


if __name__ == "__main__":
    main()
