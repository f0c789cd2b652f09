#!/usr/bin/env python3
"""Every link of the README and the pages under docs/ leads to a page that is
there, and to a heading of it where it names one; every docs/ page that the
tree's files name (a comment's "docs/build-time.md, "The first run"") is
there, with the heading it quotes.

Usage: doc_links_test.py SOURCE_DIR
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()
faults = []


def slug(heading):
    # The anchor a heading gets: lower case, its punctuation dropped, a
    # hyphen for each blank.
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def headings(page):
    return [re.sub(r"^#+\s*", "", line).strip()
            for line in page.read_text(encoding="utf-8").splitlines() if re.match(r"^#{1,6} ", line)]


def where(path, text, at):
    return "%s:%d" % (path.relative_to(root), text.count("\n", 0, at) + 1)


pages = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
link = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
for page in pages:
    text = page.read_text(encoding="utf-8")
    # Code blocks hold what programs print, not links.
    prose = re.sub(r"```.*?```", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    for match in link.finditer(prose):
        target = match.group(1)
        if re.match(r"^[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        goal = (page.parent / path).resolve() if path else page
        if not goal.exists():
            faults.append("%s: the link to %s leads nowhere" % (where(page, prose, match.start()), target))
            continue
        if anchor and goal.suffix == ".md" and anchor not in [slug(h) for h in headings(goal)]:
            faults.append("%s: %s has no heading #%s" % (where(page, prose, match.start()), path or page.name, anchor))

# docs/ pages named in the tree's files, with the heading quoted after them.
named = re.compile(r"(docs/[\w./-]+\.md)(?:,\s*\"([^\"]+)\")?")
sources = [p for p in root.rglob("*")
           if p.is_file() and not any(part in (".git", "build", "build-fuzz") or part.startswith("build")
                                      for part in p.relative_to(root).parts[:1])
           and p.suffix in (".md", ".cpp", ".h", ".txt", ".cmake", ".sh", ".py", "") and p.stat().st_size < 2_000_000]
for source in sources:
    try:
        text = source.read_text(encoding="utf-8")
    except UnicodeDecodeError:
        continue
    for match in named.finditer(text):
        path, heading = match.group(1), match.group(2)
        goal = root / path
        if not goal.is_file():
            faults.append("%s: names %s, which is not there" % (where(source, text, match.start()), path))
        elif heading and " ".join(heading.split()) not in headings(goal):
            faults.append("%s: %s has no heading \"%s\"" % (where(source, text, match.start()), path, heading))

for fault in faults:
    print("FAILED:", fault, file=sys.stderr)
if faults:
    sys.exit(1)
print("%d pages' links and %d files' docs/ names lead where they say" % (len(pages), len(sources)))
