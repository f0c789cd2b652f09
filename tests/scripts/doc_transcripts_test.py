#!/usr/bin/env python3
"""The terminal sessions docs/command-language.md and docs/limits.md show,
run as the page gives them: its commands from the source tree over the build they find
done, the lines typed after each prompt on standard input, and what the
session prints compared with the page's transcript line by line (the
simulator's port and the clone's folder, `$repo`, as they come).

Usage: doc_transcripts_test.py SOURCE_DIR BUILD_DIR
"""
import os
import pathlib
import re
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

source = pathlib.Path(sys.argv[1]).resolve()
build = pathlib.Path(sys.argv[2]).resolve()
if build != source / "build":
    print("skipped: scripts/run builds into %s, not into this build (%s)" % (source / "build", build))
    sys.exit(77)
# Each page, and how many sessions it shows at the least: the command
# language's example and first session, the limits' macro command.
pages = {"command-language.md": 2, "limits.md": 1}
FIRST = "starting the simulated target"
ANSWER = "Enter Command Data: "


def sections(text):
    """The indented blocks of each section, unindented, in order."""
    found, name, lines, i = {}, None, text.split("\n"), 0
    while i < len(lines):
        if lines[i].startswith("## "):
            name = lines[i][3:]
        if lines[i].startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or
                                      (not lines[i].strip() and i + 1 < len(lines) and lines[i + 1].startswith("    "))):
                block.append(lines[i][4:])
                i += 1
            found.setdefault(name, []).append(block)
            continue
        i += 1
    return found


def typed(transcript):
    """What the person types, each with the prompt it answers: the text after
    each prompt and each question."""
    words = []
    for line in transcript:
        if line.startswith(">") and len(line) > 1:
            words.append((">", line[1:]))
        elif ANSWER in line:
            words.append((ANSWER, line.split(ANSWER, 1)[1]))
    return words


class Terminal:
    """The commands on a pseudo-terminal of their own, as a person runs them."""

    def __init__(self, commands, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(source)
            os.execve("/bin/bash", ["bash", "-c", "set -e\n" + "\n".join(commands)], env)
        self.said = b""
        self.typedAt = 0
        self.ended = False

    def read(self, until, deadline):
        """What comes until the output since the last line typed ends with
        the text, or the end."""
        def came():
            return len(self.said) > self.typedAt and self.said.endswith(until)

        while time.monotonic() < deadline and not came():
            ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                data = b""
            if not data:
                self.ended = True
                break
            self.said += data
        return came()

    def type(self, text):
        self.typedAt = len(self.said)
        try:
            os.write(self.fd, text.encode())
        except OSError:
            pass  # the session has ended; what it said tells the rest

    def finish(self, deadline):
        while not self.ended and time.monotonic() < deadline:
            self.read(b"\0never", deadline)
        if not self.ended:
            os.kill(self.pid, signal.SIGKILL)
        status = os.waitpid(self.pid, 0)[1]
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status) if self.ended else None


def matches(expected, said, repo):
    # A page keeps no blanks at a line's end; the program may print some.
    expected, said = expected.replace("$repo", repo).rstrip(), said.rstrip()
    if expected.startswith("listening on "):
        return re.fullmatch(r"listening on 127\.0\.0\.1:[0-9]+ \([0-9A-F]+\)", said) is not None
    return expected == said


failures = []
sessions = {}
for page, least in pages.items():
    shown = {"%s, %s" % (page, name): sum(blocks, []) for name, blocks in
             sections((source / "docs" / page).read_text(encoding="utf-8")).items()
             if any(FIRST in block for block in blocks)}
    if len(shown) < least:
        failures.append("docs/%s shows %d terminal sessions, not %d" % (page, len(shown), least))
    sessions.update(shown)
root = pathlib.Path(tempfile.mkdtemp(prefix="qelvar-transcripts-"))
try:
    for name, lines in sessions.items():
        at = lines.index(FIRST)
        commands, transcript = lines[:at], lines[at:]
        while transcript and not transcript[-1].strip():
            transcript.pop()
        folder = root / str(len(os.listdir(root)))
        for sub in ("tmp", "config", "runtime", "data"):
            (folder / sub).mkdir(parents=True, mode=0o700)
        env = dict(os.environ, TMPDIR=str(folder / "tmp"), XDG_CONFIG_HOME=str(folder / "config"),
                   XDG_RUNTIME_DIR=str(folder / "runtime"), XDG_DATA_HOME=str(folder / "data"),
                   QELVAR_IPC_SCOPE="transcripts-%d" % os.getpid())
        env.pop("PWD", None)
        deadline = time.monotonic() + 120
        terminal = Terminal(commands, env)
        for prompt, text in typed(transcript):
            if not terminal.read(prompt.encode(), deadline):
                failures.append("%s: no prompt %r came before %r" % (name, prompt, text))
                break
            terminal.type(text + "\n")
        else:
            # The input ends at the last prompt, unless a question ended the session.
            if not terminal.ended and terminal.read(b">", deadline):
                terminal.type("\x04")
        status = terminal.finish(deadline)
        output = terminal.said.decode(errors="replace").replace("\r\n", "\n")
        said = output.rstrip("\n").split("\n")
        if status is None:
            failures.append("%s: the session did not end within 120 s" % name)
        elif status != 0:
            failures.append("%s: status %d" % (name, status))
        for number, expected in enumerate(transcript):
            got = said[number] if number < len(said) else "(nothing)"
            if not matches(expected, got, str(source)):
                failures.append("%s: line %d of the transcript is %r; the session said %r"
                                % (name, number + 1, expected, got))
                break
        else:
            if len(said) != len(transcript):
                failures.append("%s: the session said more: %r" % (name, said[len(transcript):]))
        if failures:
            print("--- the session said:\n" + output, file=sys.stderr)
        else:
            print("%s: %d lines as the page shows them" % (name, len(transcript)))
finally:
    shutil.rmtree(root)
for failure in failures:
    print("FAILED:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
