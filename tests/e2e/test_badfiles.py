"""Files the game cannot use: the message on standard output where the XML access gives one,
one line on standard error naming the file and the fault, and exit status 2."""

import os
import re
import time
import unittest

import harness
from harness import GameTest


def replace(name, old, new, count=1):
    def edit(folder):
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read()
        assert old in text or re.search(old, text), (name, old)
        text = re.sub(old, new, text, count=count)
        with open(path, "w") as f:
            f.write(text)
    return edit


def write(name, text):
    def edit(folder):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return edit


def remove(name):
    return lambda folder: os.remove(os.path.join(folder, name))


# (case, edit of the data folder, text on standard output, line on standard error)
CASES = [
    ("settings missing", remove("settings.xml"),
     "couldnt find file settings.xml\n", "error: settings.xml: "),
    ("settings malformed", write("settings.xml", "<root><graphics w='640'"),
     "couldnt find file settings.xml\n", "error: settings.xml: "),
    ("settings without root", write("settings.xml", "<Root/>"),
     "couldnt find root(must be called root) element in settings.xml\n", "error: settings.xml: "),
    ("settings without playerglobal", replace("settings.xml", r"<playerglobal", "<other"),
     "error! xml element playerglobal didnt load!\n", "error: settings.xml: "),
    ("settings without drag", replace("settings.xml", r'\sdrag="[^"]*"', ""),
     "", "error: settings.xml: "),
    ("level missing", remove("skivolvl.xml"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: "),
    ("level malformed", write("skivolvl.xml", "<root><verts>"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: "),
    ("level without root", write("skivolvl.xml", "<level/>"),
     "couldnt find root(must be called root) element in skivolvl.xml\n", "error: skivolvl.xml: "),
    ("level without starts", replace("skivolvl.xml", r"(</?)starts", r"\1startz", count=0),
     "error! xml element starts didnt load!\n", "error: skivolvl.xml: "),
    ("level vertex out of range", replace("skivolvl.xml", r'v1="\d+"', 'v1="99999"'),
     "", "error: skivolvl.xml: "),
    ("level line out of range", replace("skivolvl.xml", r' l="\d+"', ' l="99999"'),
     "", "error: skivolvl.xml: "),
    ("level texture out of range", replace("skivolvl.xml", r'ftex="\d+"', 'ftex="99"'),
     "", "error: skivolvl.xml: "),
    ("level vertex without y", replace("skivolvl.xml", r'(<\w+ x="[^"]*") y="[^"]*"', r"\1"),
     "", "error: skivolvl.xml: "),
    ("menu missing", remove("menu.xml"),
     "couldnt find file menu.xml\n", "error: menu.xml: "),
    ("menu without logo", replace("menu.xml", r"<logo", "<logx"),
     "error! xml element logo didnt load!\n", "error: menu.xml: "),
    ("menu item without name", replace("menu.xml", r'\sname="[^"]*"', ""),
     "", "error: menu.xml: "),
]


class BadFiles(GameTest):
    def test_each_bad_file_at_start_up(self):
        for case, edit, out, err in CASES:
            with self.subTest(case):
                g = self.game(edit=edit)
                g.start(expect_window=False)
                self.assertEqual(g.wait(), 2)
                if out:
                    self.assertIn(out, g.stdout())
                lines = g.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(err), lines)
                self.assertNotIn("AddressSanitizer", g.stderr())

    def test_bad_level_at_reload_and_at_new_game(self):
        for trigger in ("F4", "Return"):
            with self.subTest(trigger):
                g = self.game().start()
                remove("skivolvl.xml")(g.dir)
                g.key(trigger)
                self.assertEqual(g.wait(), 2)
                self.assertIn("couldnt find file skivolvl.xml\n", g.stdout())
                self.assertEqual(g.stderr().splitlines()[-1][:21], "error: skivolvl.xml: ")


if __name__ == "__main__":
    harness.main()
