#!/usr/bin/env python3
"""run_demos.py names the first stretch of 100 passes where a replay left
the recorded course; checked on made-up traces, without the game."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_demos  # noqa: E402


def trace(passes, changed=()):
    return b"".join(b'{"pass":%d,"score":%d}\n' % (p, 1 if p in changed else 0) for p in range(1, passes + 1))


class FirstDifference(unittest.TestCase):
    def test_names_the_stretch_holding_the_first_changed_pass(self):
        want = run_demos.expectation(trace(764))
        cases = [
            ({1}, "passes 1-100 "),
            ({100}, "passes 1-100 "),
            ({101}, "passes 101-200 "),
            ({250, 420}, "passes 201-300 "),
            ({764}, "passes 701-764 "),
        ]
        for changed, stretch in cases:
            with self.subTest(changed=sorted(changed)):
                said = run_demos.first_difference(want, trace(764, changed))
                self.assertIn("another course in " + stretch, said)

    def test_a_shorter_or_longer_replay(self):
        want = run_demos.expectation(trace(764))
        self.assertIn("another course in passes 601-700", run_demos.first_difference(want, trace(650)))
        self.assertIn("ended after pass 600; passes 601-700 were expected",
                      run_demos.first_difference(want, trace(600)))
        self.assertIn("played on past pass 800",
                      run_demos.first_difference(run_demos.expectation(trace(800)), trace(900)))

    def test_the_expectation_keeps_its_first_two_lines(self):
        text = trace(250)
        lines = run_demos.expectation(text).splitlines()
        self.assertTrue(lines[0].startswith("sha256 ") and lines[0].endswith(" 250"))
        self.assertEqual(lines[1], '{"pass":250,"score":0}')
        self.assertEqual([l.split()[1] for l in lines[2:]], ["1-100", "101-200", "201-250"])


if __name__ == "__main__":
    unittest.main()
