"""The paint program links no part of the game it does not need: of the
game's libraries its link map (written beside the program) may take only
the members below - the car paint file of the shell, the option values the
renderer reads, the renderer, the support library and the platform layers;
nothing of the race, the front end, the link, the sound or the shell's
windows. Lists every other member taken and which file asked for it.
usage: linkset_test.py MAP"""
import re
import sys

# Library: the members it may give, or None for any.
ALLOWED = {
    "paint": None,
    "support": None,
    "graphics": None,
    "resources": None,
    "shell": {"carpaint"},
    "sim": {"options"},
}
PLATFORM = re.compile(r"platform_[a-z]+$")

text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
start = text.find("Archive member included")
assert start >= 0, "no archive members in the link map (a GNU ld map is expected)"
ends = [at for at in (text.find(h, start) for h in ("\nDiscarded input sections", "\nAllocating common symbols",
                                                     "\nMemory Configuration")) if at >= 0]
section = text[start:min(ends) if ends else len(text)]
member = re.compile(r"^\S*?lib([a-z_]+)\.a\(([a-z_0-9]+)\.cpp\.o\)\s*$")
taken = {}
lines = section.splitlines()
for i, line in enumerate(lines):
    m = member.match(line)
    if m:
        taken.setdefault((m.group(1), m.group(2)), lines[i + 1].strip() if i + 1 < len(lines) else "")
assert ("paint", "preview") in taken, "the map does not show the paint program's own modules"
wrong = sorted(
    (lib, name, why)
    for (lib, name), why in taken.items()
    if not PLATFORM.match(lib) and (lib not in ALLOWED or (ALLOWED[lib] is not None and name not in ALLOWED[lib]))
)
for lib, name, why in wrong:
    print("pintora links %s/%s, for %s" % (lib, name, why))
if wrong:
    sys.exit(1)
print("pintora: %d members linked, none of the race, the front end, the link, the sound or the shell's windows"
      % len(taken))
