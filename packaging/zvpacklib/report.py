"""What the tool tells the user while it works: one line per step, progress during the long ones
(redrawn at most once a second on a terminal, plain lines at most every five seconds in a log),
warnings, and the summary at the end."""

import contextlib
import sys
import time

QUIET, NORMAL, VERBOSE = 0, 1, 2


class Report:
    def __init__(self, level=NORMAL, out=None, err=None, clock=time.monotonic):
        self.level, self.clock = level, clock
        self.out, self.err = out or sys.stdout, err or sys.stderr
        self.terminal = self.out.isatty()
        self.interval = 1.0 if self.terminal else 5.0
        self.times = []  # (step, seconds)
        self.started = clock()
        self._shown = None  # when the last progress line was shown
        self._open_line = False

    def _write(self, text):
        if self._open_line:
            self.out.write("\n")
            self._open_line = False
        self.out.write(text + "\n")
        self.out.flush()

    def line(self, text):
        if self.level >= NORMAL:
            self._write(f"zvpack: {text}")

    def detail(self, text):
        if self.level >= VERBOSE:
            self._write(f"zvpack:   {text}")

    def warn(self, text):
        self._end_progress()
        print(f"zvpack: warning: {text}", file=self.err, flush=True)

    @contextlib.contextmanager
    def step(self, name, text):
        """Announces a step and records how long it took under `name`."""
        self.line(text)
        begun, self._shown = self.clock(), self.clock()
        try:
            yield
        finally:
            self._end_progress()
            self.times.append((name, self.clock() - begun))

    def progress(self, text):
        """Shows how far the running step is, unless one was shown within the interval."""
        now = self.clock()
        if self.level < NORMAL or (self._shown is not None and now - self._shown < self.interval):
            return
        self._shown = now
        if self.terminal:
            self.out.write(f"\r\033[Kzvpack:   {text}")
            self.out.flush()
            self._open_line = True
        else:
            self._write(f"zvpack:   {text}")

    def _end_progress(self):
        if self._open_line:
            self.out.write("\r\033[K")
            self.out.flush()
            self._open_line = False

    def summary(self, figures):
        """The closing block: `figures` is a list of (label, text)."""
        if self.level < NORMAL:
            return
        timing = ", ".join(f"{name} {seconds:.1f} s" for name, seconds in self.times)
        rows = figures + [("time", f"{timing}; total {self.clock() - self.started:.1f} s")]
        width = max(len(label) for label, _ in rows)
        for label, text in rows:
            self._write(f"  {label.ljust(width)}  {text}")


def percent(done, total):
    return 100 if total <= 0 else min(100, done * 100 // total)
