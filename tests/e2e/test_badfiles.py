"""Files the game cannot use: the message on standard output where the XML access gives one,
one line on standard error naming the file and the fault, and exit status 2."""

import os
import re
import shutil
import struct
import time
import unittest
import zlib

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


def write(name, content):
    def edit(folder):
        with open(os.path.join(folder, name), "wb" if isinstance(content, bytes) else "w") as f:
            f.write(content)
    return edit


def remove(name):
    return lambda folder: os.remove(os.path.join(folder, name))


def nested(depth):
    return "<root>" + "<a>" * depth + "</a>" * depth + "</root>"


def shared_lines(shared):
    """Two polygons that each name line 0 `shared` times: 8 shared² + 2 shared wall ranges at most."""
    sides = '<s l="0" tex="0"/>' * shared
    return ('<root><textures skytex="img/sky.png"><t texture="img/wall.png"/></textures>'
            '<verts><v x="0" y="0"/><v x="0" y="4"/></verts><lines><l v1="0" v2="1"/></lines><polys>'
            '<p floor="0" roof="4" ftex="0" rtex="0">%s</p><p floor="0" roof="4" ftex="0" rtex="0">%s</p>'
            '</polys><starts><s x="1" y="1" z="0.25"/><s x="2" y="2" z="0.25"/></starts></root>' % (sides, sides))


def png(width, height):
    """A grey RGB PNG of the given size (ImageMagick's policy here refuses sides over 16000)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = (b"\0" + b"\x80" * 3 * width) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def make_pipe(name):
    return lambda folder: os.mkfifo(os.path.join(folder, name))


def replace_with_pipe(name):
    return lambda folder: (os.remove(os.path.join(folder, name)), make_pipe(name)(folder))


# (case, edit of the data folder, text on standard output, the line on standard error)
CASES = [
    ("settings missing", remove("settings.xml"),
     "couldnt find file settings.xml\n", "error: settings.xml: there is no such file in {dir}, the working directory, where the game reads its files"),
    ("settings malformed", write("settings.xml", "<root><graphics w='640'"),
     "couldnt find file settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("settings without root", write("settings.xml", "<Root/>"),
     "couldnt find root(must be called root) element in settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("settings without playerglobal", replace("settings.xml", r"<playerglobal", "<other"),
     "error! xml element playerglobal didnt load!\n", "error: settings.xml: root has no playerglobal element"),
    ("settings without drag", replace("settings.xml", r'\sdrag="[^"]*"', ""),
     "", "error: settings.xml: playerglobal has no attribute drag"),
    ("level missing", remove("skivolvl.xml"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: there is no such file in {dir}, the working directory, where the game reads its files"),
    ("level malformed", write("skivolvl.xml", "<root><verts>"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: the file cannot be read or is not well-formed XML"),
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
     "couldnt find file menu.xml\n", "error: menu.xml: there is no such file in {dir}, the working directory, where the game reads its files"),
    ("menu without logo", replace("menu.xml", r"<logo", "<logx"),
     "error! xml element logo didnt load!\n", "error: menu.xml: root has no logo element"),
    ("menu item without name", replace("menu.xml", r'\sname="[^"]*"', ""),
     "", "error: menu.xml: item 1 (mnuitem) has no name attribute"),
    ("menu nested 200000 deep", write("menu.xml", nested(200000)),
     "couldnt find file menu.xml\n", "error: menu.xml: its elements nest more than 256 deep"),
    ("no data files", lambda folder: [shutil.rmtree(os.path.join(folder, n)) if n == "img" else
                                      os.remove(os.path.join(folder, n)) for n in os.listdir(folder)],
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: there is no such file in {dir}, the working directory, where the game reads its files"),
    ("level past the wall range limit", write("skivolvl.xml", shared_lines(354)),
     "", "error: skivolvl.xml: its polygons share lines so often that their sides could get 1003236 wall ranges,"
     " more than the 1000000 a level may have"),
    ("settings is a pipe", replace_with_pipe("settings.xml"),
     "couldnt find file settings.xml\n", "error: settings.xml: cannot be read, or its top element is not root"),
    ("level is a pipe", replace_with_pipe("skivolvl.xml"),
     "couldnt find file skivolvl.xml\n", "error: skivolvl.xml: the file cannot be read or is not well-formed XML"),
    ("menu is a pipe", replace_with_pipe("menu.xml"),
     "couldnt find file menu.xml\n", "error: menu.xml: cannot be read, or its top element is not root"),
    ("menu with an element of 257 attributes",
     write("menu.xml", "<root%s/>" % "".join(' a%d=""' % n for n in range(257))),
     "couldnt find file menu.xml\n", "error: menu.xml: an element has more than 256 attributes"),
]

def peak_kib(pid):
    """The most memory the process has held, in KiB."""
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))


def pcx(left, right, planes, line, pixels):
    """A PCX of 8 bits a colour, 4 rows from its left to its right edge, of planes lines of line bytes."""
    header = bytearray(128)
    header[0:4] = b"\x0a\x05\x01\x08"
    struct.pack_into("<hhhh", header, 4, left, 0, right, 3)
    header[65], header[66] = planes, line
    return bytes(header) + pixels


def bmp_packed():
    """A BMP of a bit count of 16385: SDL_image makes a surface of 1 bit a pixel, 8 pixels a byte."""
    return (b"BM" + struct.pack("<IHHI", 0, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 40, 4, 1, 16385, 0, 0, 0, 0, 0, 0)
            + b"\x55" * 32)


def xcf_short():
    """An XCF of 2 by 2 that ends with its layer's name claiming 1.6 GB."""
    return b"gimp xcf file\0" + struct.pack(">8I", 2, 2, 0, 0, 0, 46, 0, 0) + struct.pack(">4I", 2, 2, 1, 0x65000000)


def ilbm_back():
    """An ILBM whose chunk after its header takes -8 for its size, back to its own start."""
    header = struct.pack(">HHhhBBBBHBBhh", 8, 4, 0, 0, 1, 0, 0, 0, 0, 1, 1, 8, 4)
    form = (b"ILBMBMHD" + struct.pack(">I", len(header)) + header + b"ANNO" + struct.pack(">I", 0xfffffff7)
            + b"BODY" + struct.pack(">I", 8) + bytes(8))
    return b"FORM" + struct.pack(">I", len(form)) + form


# Images the game cannot show: it says "TEXTURE ERROR" and plays on.
UNSHOWABLE = [
    ("craft image taller than OpenGL holds", write("img/player.png", png(1, 16385))),
    ("sky is a pipe", replace_with_pipe("img/sky.png")),
    ("sky is an XPM that ends after its last pixel row",
     write("img/sky.png", '/* XPM */\n"1 1 1 1",\n"a c #ff0000",\n"a"\n')),
    # SDL_image makes a surface -385 pixels wide.
    ("sky is a PCX of a negative width", write("img/sky.png", pcx(400, 14, 1, 2, bytes(8)))),
    # 100 pixels of 24 bits in lines of 8 bytes a colour: SDL_image reads past them.
    ("sky is a PCX of lines shorter than its width", write("img/sky.png", pcx(0, 99, 3, 8, b"\x41" * 96))),
    ("sky is a BMP of packed pixels", write("img/sky.png", bmp_packed())),
    ("sky is an XCF that ends early", write("img/sky.png", xcf_short())),
    ("sky is an ILBM whose chunk goes back to itself", write("img/sky.png", ilbm_back())),
    ("sky is a WEBP that claims 1.8 GB",
     write("img/sky.png", b"RIFF\x4e\0\0\0WEBPVP8 \0\0\0\x70" + bytes(20))),
]


class BadFiles(GameTest):
    def test_each_bad_file_at_start_up(self):
        for case, edit, out, err in CASES:
            with self.subTest(case):
                g = self.game(edit=edit)
                g.start(expect_window=False)
                # A game blocked on a pipe fails its own case and is killed, not the run.
                self.assertEqual(g.wait(timeout=20), 2)
                if out:
                    self.assertIn(out, g.stdout())
                lines = g.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertEqual(lines[0], err.format(dir=g.dir))
                self.assertNotIn("AddressSanitizer", g.stderr())

    def test_window_that_cannot_be_opened(self):
        # SDL's message, then the line naming the settings.
        g = self.game(edit=replace("settings.xml", r'w="\d+" h="\d+"', 'w="16384" h="16384"'))
        g.start(expect_window=False)
        self.assertEqual(g.wait(timeout=20), 2)
        lines = g.stderr().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(lines[0].startswith("Unable to create OpenGL screen: "), lines)
        self.assertEqual(lines[1], "error: settings.xml: a 16384x16384 window cannot be opened")
        self.assertNotIn("loading texture", g.stdout(), "nothing is loaded without a window")

    def test_bad_level_at_reload_and_at_new_game(self):
        edits = [("missing", remove("skivolvl.xml")), ("nested 200000 deep", write("skivolvl.xml", nested(200000))),
                 ("past the wall range limit", write("skivolvl.xml", shared_lines(354)))]
        for trigger in ("F4", "Return"):
            for case, edit in edits:
                with self.subTest(trigger=trigger, case=case):
                    g = self.game().start()
                    edit(g.dir)
                    g.key(trigger)
                    self.assertEqual(g.wait(), 2)
                    lines = g.stderr().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertEqual(lines[0][:21], "error: skivolvl.xml: ")

    def test_unshowable_images_play_on(self):
        for case, edit in UNSHOWABLE:
            with self.subTest(case):
                g = self.game(edit=edit).start()
                g.key("Return")
                g.key("F4")
                time.sleep(0.3)
                self.assertIn("TEXTURE ERROR\n", g.stdout())
                self.assertLess(peak_kib(g.proc.pid), 1 << 20, "the game held 1 GiB or more")
                g.close_request()
                self.assertEqual(g.wait(), 1)
                self.assertEqual(g.stderr(), "")

    def test_error_line_comes_after_console_output(self):
        # The last console output before this failure is an "alredy loaded" with no line end.
        g = self.game(edit=replace("menu.xml", r'\sname="[^"]*"', ""))
        g.start(expect_window=False, merged=True)
        self.assertEqual(g.wait(), 2)
        text = g.stdout()
        self.assertIn("texture img/player.png alredy loaded", text)
        self.assertTrue(text.endswith("error: menu.xml: item 1 (mnuitem) has no name attribute\n"), text[-200:])


if __name__ == "__main__":
    harness.main()
