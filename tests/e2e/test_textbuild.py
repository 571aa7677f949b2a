"""The text build as a person plays it: its text line, its thrust key, its quiet console."""

import time
import unittest

import harness
from harness import GameTest, difference, pixel


def white_pixels(shot, x0, y0, x1, y1):
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b = pixel(shot, x, y)
            if r > 200 and g > 200 and b > 200:
                n += 1
    return n


class TextBuild(GameTest):
    def test_text_line_keys_console_and_exit(self):
        g = self.game(text=True).start()
        self.assertEqual(g.title(), "Zorvane")
        g.key("Return")
        time.sleep(0.5)
        start = g.screenshot()
        # "hi NNNN there!!" covers 15 glyph advances of 12/512 of the width and 1/32 of the height.
        width = int(harness.WIDTH * (14 * 12 + 16) / 512) + 1
        height = harness.HEIGHT // 32
        self.assertGreater(white_pixels(start, 0, 0, width, height), 100,
                           "the text line should show in the top-left corner")
        self.assertLess(white_pixels(start, width + 8, 0, harness.WIDTH, height), 10,
                        "nothing of the text line right of its 15 characters")

        g.key("Shift_R", hold=1.0, after=0.3)
        self.assertLess(difference(start, g.screenshot()), 0.05,
                        "Right Shift does not thrust in the text build")
        g.key("Shift_L", hold=1.0, after=0.3)
        self.assertGreater(difference(start, g.screenshot()), 0.1,
                           "Left Shift thrusts the first craft")

        g.key("Escape")
        g.key("Down")
        g.key("Return")
        self.assertEqual(g.wait(), 1)
        out = g.stdout()
        self.assertNotIn("loading texture", out)
        self.assertNotIn("alredy loaded", out)
        self.assertEqual(out, "")


if __name__ == "__main__":
    harness.main()
