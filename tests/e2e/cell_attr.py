#!/usr/bin/env python3
"""The PC text attribute of one screen cell, from `tmux capture-pane -e -p -N`.

Reads the capture on standard input; arguments: column and row (1-based).
Prints two hex digits, background first (4E: yellow on red), as the program
wrote them: ANSI colours are numbered I B G R, PC colours I R G B, and bold
stands for intensity on an 8-colour terminal. Blink gives bit 7.
"""
import re
import sys

PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESC = re.compile(r"\x1b[\[\]][0-9;:?]*[A-Za-z@`]|\x1b[()][0-9A-Za-z]|\x1b[=>]")


def apply(state, params):
    codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=7, bg=0, bold=False, blink=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c in (5, 6):
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif c == 39:
            state["fg"] = 7
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif c == 49:
            state["bg"] = 0
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if c == 38 else "bg"] = -1  # true colour: not a PC colour
            i += 4
        i += 1


def pc(ansi):
    if ansi < 0 or ansi > 15:
        return 0
    return PC_OF_ANSI[ansi & 7] | (ansi & 8)


def main():
    col, row = int(sys.argv[1]), int(sys.argv[2])
    lines = sys.stdin.read().split("\n")
    if row > len(lines):
        print("??")
        return
    state = dict(fg=7, bg=0, bold=False, blink=False, reverse=False)
    # Attributes carry over from row to row in tmux's output.
    for y in range(row):
        line = lines[y]
        x = 0
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                apply(state, m.group(1))
                pos = m.end()
                continue
            m = OTHER_ESC.match(line, pos)
            if m:
                pos = m.end()
                continue
            x += 1
            if y == row - 1 and x == col:
                fg, bg = state["fg"], state["bg"]
                if state["reverse"]:
                    fg, bg = bg, fg
                f = pc(fg) | (8 if state["bold"] and fg < 8 else 0)
                b = pc(bg) & 7 | (8 if state["blink"] else 0)
                print("%X%X" % (b, f))
                return
            pos += 1
    print("??")


main()
