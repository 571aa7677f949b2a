"""Runs the real game programs on the virtual display and plays them with real key presses."""

import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
WIDTH, HEIGHT = 640, 480


def parse_args():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--textbin", required=True)
    parser.add_argument("--wmclose", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    return [sys.argv[0]] + rest


def xdotool(*args, check=True):
    out = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    if check and out.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), out.stderr))
    return out.stdout.strip()


class Keyboard:
    """Presses keys through the XTest extension, one keycode each (xdotool adds a
    Shift_L press to a Shift_R press)."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the display")

    def send(self, name, press):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        if not code:
            raise RuntimeError("no key for " + name)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if press else 0, 0)
        self.x11.XFlush(self.display)


KEYBOARD = None


def keyboard():
    global KEYBOARD
    if KEYBOARD is None:
        KEYBOARD = Keyboard()
    return KEYBOARD


class Game:
    """One run of a game program in a working folder holding a copy of the data."""

    def __init__(self, text=False, edit=None):
        self.dir = tempfile.mkdtemp(prefix="zorvane-e2e-")
        for name in os.listdir(ARGS.data):
            src = os.path.join(ARGS.data, name)
            dst = os.path.join(self.dir, name)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, dst)
        if edit:
            edit(self.dir)
        self.text = text
        self.binary = ARGS.textbin if text else ARGS.bin
        self.proc = None
        self.window = None

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, expect_window=True, merged=False):
        """Starts the program; merged sends both streams into one pipe, read by stdout()."""
        env = dict(os.environ)
        preload = env.pop("ZORVANE_CHILD_PRELOAD", "")
        if preload:
            env["LD_PRELOAD"] = preload
        self.out = open(self.path("stdout.log"), "wb")
        self.err = open(self.path("stderr.log"), "wb")
        if merged:
            self.reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=self.out)
            stdout = stderr = self.reader.stdin
        else:
            self.reader = None
            stdout, stderr = self.out, self.err
        self.proc = subprocess.Popen([self.binary], cwd=self.dir, env=env,
                                     stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL)
        if merged:
            self.reader.stdin.close()
        if expect_window:
            self.window = self.find_window()
            xdotool("mousemove", "--window", self.window, str(WIDTH // 2), str(HEIGHT // 2))
            xdotool("windowfocus", "--sync", self.window, check=False)
            time.sleep(0.5)
        return self

    def find_window(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise AssertionError("the game ended before its window opened: %s" % self.stderr())
            ids = xdotool("search", "--onlyvisible", "--name", "^Zorvane$", check=False).split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise AssertionError("no window named Zorvane appeared")

    def title(self):
        return xdotool("getwindowname", self.window)

    def key(self, name, hold=0.15, after=0.15):
        """Presses a key, holds it over a few frames and lets it go."""
        keyboard().send(name, True)
        time.sleep(hold)
        keyboard().send(name, False)
        time.sleep(after)

    def screenshot(self):
        """The window's pixels as bytes, RGB, rows from the top."""
        raw = subprocess.run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                             capture_output=True, timeout=30, check=True).stdout
        assert len(raw) == WIDTH * HEIGHT * 3, len(raw)
        return raw

    def close_request(self):
        subprocess.run([ARGS.wmclose, self.window], check=True, timeout=30)

    def wait(self, timeout=30):
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            if self.reader:
                self.reader.wait(timeout=timeout)
            self.out.close()
            self.err.close()

    def stdout(self):
        with open(self.path("stdout.log"), "rb") as f:
            return f.read().decode("latin-1")

    def stderr(self):
        with open(self.path("stderr.log"), "rb") as f:
            return f.read().decode("latin-1")

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def pixel(shot, x, y):
    """The colour at (x, y), y counted from the top of the window."""
    i = (y * WIDTH + x) * 3
    return tuple(shot[i:i + 3])


def difference(a, b):
    """Share of pixels that differ clearly between two screenshots."""
    n = 0
    for i in range(0, len(a), 3 * 7):
        if abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 30:
            n += 1
    return n / (len(a) / (3 * 7))


class GameTest(unittest.TestCase):
    def setUp(self):
        self.games = []

    def tearDown(self):
        for g in self.games:
            g.kill()

    def game(self, **kw):
        g = Game(**kw)
        self.games.append(g)
        return g


def main():
    argv = parse_args()
    unittest.main(argv=argv, verbosity=2)
