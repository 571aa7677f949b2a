"""The game as a person plays it: real window, real key presses, real exit statuses."""

import os
import re
import time
import unittest
import xml.etree.ElementTree as ET

import harness
from harness import GameTest, difference


def expected_startup_console(data):
    """The loader's lines at start-up, worked out from the data files and the cache rule."""
    names = []
    textures = ET.parse(os.path.join(data, "skivolvl.xml")).getroot().find("textures")
    names.append(textures.get("skytex"))
    names += [child.get("texture") for child in textures]
    names += ["img/player.png", "img/player.png"]
    menu = ET.parse(os.path.join(data, "menu.xml")).getroot()
    names += ["img/" + item.get("img") for item in list(menu.find("menulist"))]
    logo = menu.find("logo")
    names += ["img/" + logo.get(k) for k in ("default", "p1win", "p2win")]
    seen, text = set(), ""
    for name in names:
        text += "loading texture %s\n" % name
        if name in seen:
            text += "texture %s alredy loaded" % name
        seen.add(name)
    return text


class Game(GameTest):
    def test_title_console_and_exit_from_menu(self):
        g = self.game().start()
        self.assertEqual(g.title(), "Zorvane")
        self.assertEqual(g.stdout(), expected_startup_console(harness.ARGS.data))
        g.key("Down")
        g.key("Return")
        self.assertEqual(g.wait(), 1)
        self.assertEqual(g.stderr(), "")

    def test_close_request_ends_with_status_1(self):
        g = self.game().start()
        g.close_request()
        self.assertEqual(g.wait(), 1)

    def test_play_thrust_menu_and_resume(self):
        g = self.game().start()
        menu_shot = g.screenshot()
        g.key("Return")
        time.sleep(0.5)
        start = g.screenshot()
        self.assertGreater(difference(menu_shot, start), 0.05, "newgame should hide the menu")
        time.sleep(0.5)
        self.assertLess(difference(start, g.screenshot()), 0.02, "at rest the view stays")

        g.key("Shift_R", hold=1.0, after=0.3)
        moved = g.screenshot()
        self.assertGreater(difference(start, moved), 0.1, "Right Shift should move the view")

        g.key("Escape")
        paused = g.screenshot()
        time.sleep(0.7)
        self.assertLess(difference(paused, g.screenshot()), 0.01,
                        "behind the menu the level is no longer updated")
        self.assertGreater(difference(paused, moved), 0.05, "the menu should show over the level")

        g.key("Escape", after=0.3)
        resumed = g.screenshot()
        self.assertGreater(difference(resumed, start), 0.1,
                           "play resumes where it was, not from the start")
        g.key("Escape")
        g.key("Down")
        g.key("Return")
        self.assertEqual(g.wait(), 1)

    def test_reload_shows_the_edited_level(self):
        g = self.game().start()
        g.key("Return")
        time.sleep(0.5)
        before = g.screenshot()
        level = g.path("skivolvl.xml")
        with open(level) as f:
            text = f.read()
        text = re.sub(r'ftex="[^"]*"', 'ftex="-1"', text)
        with open(level, "w") as f:
            f.write(text)
        g.key("F4", after=0.5)
        after = g.screenshot()
        self.assertGreater(difference(before, after), 0.1, "F4 should show the floors gone")
        g.close_request()
        self.assertEqual(g.wait(), 1)

    def test_no_video_ends_with_a_failure_status(self):
        WINDOWLINE = "error: settings.xml: a 640x480 window cannot be opened"
        # (what is taken away, the lines on standard error)
        cases = [
            ({"DISPLAY": None}, ["Unable to create OpenGL screen: ", WINDOWLINE]),
            ({"SDL_VIDEODRIVER": "none"},
             ["Unable to initialize SDL: ", "Unable to create OpenGL screen: ", WINDOWLINE]),
        ]
        for change, lines in cases:
            with self.subTest(change):
                saved = {k: os.environ.get(k) for k in change}
                for k, v in change.items():
                    if v is None:
                        os.environ.pop(k, None)
                    else:
                        os.environ[k] = v
                try:
                    g = self.game().start(expect_window=False)
                    status = g.wait()
                finally:
                    for k, v in saved.items():
                        if v is None:
                            os.environ.pop(k, None)
                        else:
                            os.environ[k] = v
                self.assertEqual(status, 2)
                err = g.stderr().splitlines()
                self.assertEqual(len(err), len(lines), err)
                for got, want in zip(err, lines):
                    self.assertTrue(got.startswith(want), (got, want))
                self.assertNotIn("loading texture", g.stdout(), "nothing is loaded without a window")


if __name__ == "__main__":
    harness.main()
