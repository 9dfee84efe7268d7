#!/usr/bin/env python3
"""The test command's verdicts: runs the test command's own CTest run
(ctest_run of tools/common.sh) on a test file of its own, whose tests run the
verdict probe through wine-run as the project's tests are run, and checks
what CTest made of each: a hang fails even when a second run would pass, an
exit that hangs after a complete report of passed cases passes, a case that
skipped itself makes a skip, and never where a case failed.

    test_command_test.py <wine-run> <verdict_probe.exe> <tools/common.sh>
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))

from wine_program import SKIPPED, windows_path  # noqa: E402

# Long enough for the probe to start and end under wine on a loaded machine;
# a row that must hang waits this long.
HANG_TIMEOUT_SEC = 20
RUN_TIMEOUT_SEC = 120
EXIT_GRACE_SEC = 3

# name, the probe's cases, further arguments, timeout, the verdict CTest must give.
ROWS = [
    ("passes", "Passes", [], RUN_TIMEOUT_SEC, "Passed"),
    ("fails", "Fails", [], RUN_TIMEOUT_SEC, "Failed"),
    ("hangs_the_first_time", "HangsOnlyTheFirstTime", [], HANG_TIMEOUT_SEC, "Timeout"),
    ("exit_hangs_after_passing", "Passes:Verdict.LeavesAnExitThatHangs", [], RUN_TIMEOUT_SEC, "Passed"),
    ("exit_hangs_after_a_failure", "Fails:Verdict.LeavesAnExitThatHangs", [], RUN_TIMEOUT_SEC, "Failed"),
    ("skips", "Passes:Verdict.SkipsItself", [], RUN_TIMEOUT_SEC, "Skipped"),
    ("skips_beside_a_failure", "SkipsItself:Verdict.Fails", [], RUN_TIMEOUT_SEC, "Failed"),
    ("exit_hangs_after_a_skip", "SkipsItself:Verdict.LeavesAnExitThatHangs", [], RUN_TIMEOUT_SEC, "Skipped"),
    ("second_round_hangs", "Passes:Verdict.HangsInTheSecondRound", ["--gtest_repeat=2"], HANG_TIMEOUT_SEC, "Timeout"),
]


def cmake_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def test_file(wine_run, probe, folder):
    lines = []
    for name, cases, args, timeout, _ in ROWS:
        command = [wine_run, probe, "--gtest_color=no", "--gtest_filter=Verdict." + cases] + args
        marker = windows_path(os.path.join(folder, name + ".marker"))
        lines.append("add_test(%s %s)" % (name, " ".join(cmake_string(c) for c in command)))
        # The properties every wine program's test of the build has.
        lines.append("set_tests_properties(%s PROPERTIES TIMEOUT %d SKIP_RETURN_CODE %d FAIL_REGULAR_EXPRESSION %s "
                     "ENVIRONMENT %s)" % (name, timeout, SKIPPED, cmake_string("wine: Unhandled "),
                                          cmake_string("WINE_RUN_EXIT_GRACE_SEC=%d;VERDICT_PROBE_MARKER=%s"
                                                       % (EXIT_GRACE_SEC, marker))))
    return "\n".join(lines) + "\n"


def main():
    wine_run, probe, common = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="test-command-") as folder:
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write(test_file(wine_run, probe, folder))
        run = subprocess.run(["bash", "-c", 'source "$1" && ctest_run "$2"', "ctest_run", common, folder],
                             capture_output=True, text=True)
    print(run.stdout)
    print(run.stderr, file=sys.stderr)
    given = dict(re.findall(r"Test +#\d+: (\w+) \.*[ *]*([A-Za-z]+)", run.stdout))
    wrong = ["%s: %s, not %s" % (name, given.get(name, "no verdict"), expected)
             for name, _, _, _, expected in ROWS if given.get(name) != expected]
    if wrong:
        sys.exit("the test command's verdicts:\n  " + "\n  ".join(wrong))
    print("the test command gave all %d verdicts as it should" % len(ROWS))


if __name__ == "__main__":
    main()
