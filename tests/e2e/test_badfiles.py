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


# (case, edit of the data folder, text on standard output, the line on standard error)
CASES = [
    ("settings missing", remove("settings.xml"),
     "couldnt find file settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("settings malformed", write("settings.xml", "<root><graphics w='640'"),
     "couldnt find file settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("settings without root", write("settings.xml", "<Root/>"),
     "couldnt find root(must be called root) element in settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("settings without playerglobal", replace("settings.xml", r"<playerglobal", "<other"),
     "error! xml element playerglobal didnt load!\n", "error: settings.xml: root has no playerglobal element"),
    ("settings without drag", replace("settings.xml", r'\sdrag="[^"]*"', ""),
     "", "error: settings.xml: playerglobal has no attribute drag"),
    ("level missing", remove("skivolvl.xml"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: the file is missing or is not well-formed XML"),
    ("level malformed", write("skivolvl.xml", "<root><verts>"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: the file is missing or is not well-formed XML"),
    ("level without root", write("skivolvl.xml", "<level/>"),
     "couldnt find root(must be called root) element in skivolvl.xml\n", "error: skivolvl.xml: there is no top-level element named root"),
    ("level without starts", replace("skivolvl.xml", r"(</?)starts", r"\1startz", count=0),
     "error! xml element starts didnt load!\n", "error: skivolvl.xml: there is no starts element under root"),
    ("level vertex out of range", replace("skivolvl.xml", r'v1="\d+"', 'v1="99999"'),
     "", "error: skivolvl.xml: lines child 0: v1 is 99999, but there are 39 vertices"),
    ("level line out of range", replace("skivolvl.xml", r' l="\d+"', ' l="99999"'),
     "", "error: skivolvl.xml: polys child 0 side 0: l is 99999, but there are 59 lines"),
    ("level texture out of range", replace("skivolvl.xml", r'ftex="\d+"', 'ftex="99"'),
     "", "error: skivolvl.xml: polys child 0: ftex is 99, but there are 5 textures"),
    ("level vertex without y", replace("skivolvl.xml", r'(<\w+ x="[^"]*") y="[^"]*"', r"\1"),
     "", "error: skivolvl.xml: verts child 0 has no y attribute"),
    ("menu missing", remove("menu.xml"),
     "couldnt find file menu.xml\n", "error: menu.xml: cannot be read, or its top element is not root"),
    ("menu without logo", replace("menu.xml", r"<logo", "<logx"),
     "error! xml element logo didnt load!\n", "error: menu.xml: root has no logo element"),
    ("menu item without name", replace("menu.xml", r'\sname="[^"]*"', ""),
     "", "error: menu.xml: item 1 (mnuitem) has no name attribute"),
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
                self.assertEqual(lines[0], err)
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
