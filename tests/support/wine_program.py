#!/usr/bin/env python3
"""Runs a GoogleTest program under wine and gives CTest its verdict.

    wine_program.py <wine loader> <program> [arguments...]

The program writes its report (GTEST_OUTPUT, set here) when its cases have
run, before it exits. The exit status is the program's, except:
- a program whose cases all ran, some of them skipping themselves, and none
  failed exits SKIPPED (77), which CTest reports as skipped (SKIP_RETURN_CODE);
- a program whose unix side ended by SIGKILL is judged by its report.
  Wineserver kills the unix side of a program whose Windows side has ended
  when its teardown is slow; and a program whose exit still runs
  EXIT_GRACE_SEC after its report was complete has hung in its exit under
  wine, and is killed here. A complete report with at least one case and no
  failure passes (or is skipped, as above); anything else fails.
A program that repeats its cases (--gtest_repeat, GTEST_REPEAT) is never
judged by its report (each round's report replaces the last): its status
stands. One that wine reported an unhandled exception of fails, whatever its
status and report (a crash on one thread can leave the exit status 0).
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree

SKIPPED = 77
KILLED = 128 + signal.SIGKILL
# A program's exit (static destructors, DLL detach, wine's teardown) takes a
# second or two on a loaded machine, and far less than this.
EXIT_GRACE_SEC = float(os.environ.get("WINE_RUN_EXIT_GRACE_SEC", "30"))
CRASH_LINE = b"wine: Unhandled "
POLL_SEC = 0.2


def log(text):
    sys.stderr.write("[wine-run] %s\n" % text)
    sys.stderr.flush()


def windows_path(path):
    """Wine maps the unix root to drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def repeats(args, env):
    return any(a.startswith("--gtest_repeat") for a in args) or env.get("GTEST_REPEAT", "1") != "1"


class Report:
    """The program's GoogleTest report, once it is whole."""

    def __init__(self, path):
        self.path = path
        self.cases = self.failed = self.skipped = 0
        self.whole = False

    def read(self):
        """True once the file holds a whole report (GoogleTest writes it in one go
        when the cases have run; until then it is empty or part-written)."""
        if self.whole:
            return True
        try:
            if os.path.getsize(self.path) == 0:
                return False
            root = ElementTree.parse(self.path).getroot()
        except (OSError, ElementTree.ParseError):
            return False
        if root.tag != "testsuites":
            return False
        suites = root.findall("testsuite")
        # Counted per suite: a failure outside every case (an environment's
        # set-up) has a suite of its own, and is missing from the totals.
        self.cases = sum(int(s.get("tests", "0")) for s in suites)
        self.failed = max(sum(int(s.get("failures", "0")) + int(s.get("errors", "0")) for s in suites),
                          len([c for c in root.iter("testcase") if c.find("failure") is not None]))
        self.skipped = len([c for c in root.iter("testcase") if c.get("result") == "skipped"])
        self.whole = True
        return True

    def passed(self):
        return self.whole and self.cases > 0 and self.failed == 0

    def totals(self):
        return "%d cases, %d failed, %d skipped" % (self.cases, self.failed, self.skipped)


class ErrorRelay(threading.Thread):
    """Passes the program's standard error on, and notes wine's line about an
    unhandled exception."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.crashed = False

    def run(self):
        tail = b""
        while True:
            data = os.read(self.stream.fileno(), 65536)
            if not data:
                return
            sys.stderr.buffer.write(data)
            sys.stderr.buffer.flush()
            if CRASH_LINE in tail + data:
                self.crashed = True
            tail = data[-len(CRASH_LINE):]


def run(command, env=None, cwd=None):
    """Runs command (the wine loader, the program, its arguments) and returns
    the exit status CTest should see."""
    env = dict(os.environ if env is None else env)
    handle, report_path = tempfile.mkstemp(prefix="gtest-report-", suffix=".xml")
    os.close(handle)
    try:
        env["GTEST_OUTPUT"] = "xml:" + windows_path(report_path)
        judged = not repeats(command[2:], env)
        report = Report(report_path)
        program = subprocess.Popen(command, env=env, cwd=cwd, stderr=subprocess.PIPE)
        relay = ErrorRelay(program.stderr)
        relay.start()
        whole_since = ended_here = None
        while True:
            try:
                status = program.wait(timeout=POLL_SEC)
                break
            except subprocess.TimeoutExpired:
                pass
            if not judged or not report.read():
                continue
            if whole_since is None:
                whole_since = time.monotonic()
            elif time.monotonic() - whole_since > EXIT_GRACE_SEC:
                ended_here = True
                program.kill()
        # A program of the prefix started by this one may keep the pipe open.
        relay.join(timeout=2)
        if status < 0:
            status = 128 - status
        return verdict(status, report if judged else None, relay.crashed, ended_here)
    finally:
        os.unlink(report_path)


def verdict(status, report, crashed, ended_here):
    if crashed:
        log("wine reported an unhandled exception: failed")
        return status or 1
    if report is None or status not in (0, KILLED):
        return status
    whole = report.read()
    if status == KILLED:
        why = ("its exit still ran %g s after its report was complete" % EXIT_GRACE_SEC if ended_here
               else "its unix side was killed after it had ended")
        if not report.passed():
            log("%s, and its report is not one of passed cases (%s)" % (why, report.totals() if whole else "incomplete"))
            return status
        log("%s; judged by its report: %s" % (why, report.totals()))
    if whole and report.skipped > 0 and report.failed == 0:
        log("%d case(s) skipped themselves: reported as skipped" % report.skipped)
        return SKIPPED
    return 0


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    return run(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
