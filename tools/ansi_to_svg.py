#!/usr/bin/env python3
"""Turns a terminal capture with colours (tmux capture-pane -e -p) into an SVG
picture of the screen, cell for cell: backgrounds as rectangles, text in a
monospaced font, and box-drawing characters drawn as lines so that frames
join whatever font the viewer has.

Usage: ansi_to_svg.py [--columns 80] [--rows 25] [--cursor X,Y] [--title T]
                      < capture.ansi > screen.svg
"""

import argparse
import re
import sys
from dataclasses import dataclass, replace
from html import escape

CELL_WIDTH = 10
CELL_HEIGHT = 20
FONT_SIZE = 16
BASELINE = 15  # from the top of a cell
DOUBLE_GAP = 2  # half the distance between the two strokes of a double line
FONT_FAMILY = "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace"

# The 16 ANSI colours as a PC's colour text screen shows them.
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FOREGROUND = 7
DEFAULT_BACKGROUND = 0

# Box-drawing characters as the weight of their arm towards the left, right,
# top and bottom edge of the cell: 0 none, 1 single line, 2 double line.
BOX_ARMS = {
    "─": (1, 1, 0, 0), "│": (0, 0, 1, 1), "┌": (0, 1, 0, 1), "┐": (1, 0, 0, 1),
    "└": (0, 1, 1, 0), "┘": (1, 0, 1, 0), "├": (0, 1, 1, 1), "┤": (1, 0, 1, 1),
    "┬": (1, 1, 0, 1), "┴": (1, 1, 1, 0), "┼": (1, 1, 1, 1),
    "═": (2, 2, 0, 0), "║": (0, 0, 2, 2), "╔": (0, 2, 0, 2), "╗": (2, 0, 0, 2),
    "╚": (0, 2, 2, 0), "╝": (2, 0, 2, 0), "╠": (0, 2, 2, 2), "╣": (2, 0, 2, 2),
    "╦": (2, 2, 0, 2), "╩": (2, 2, 2, 0), "╬": (2, 2, 2, 2),
    "╒": (0, 2, 0, 1), "╕": (2, 0, 0, 1), "╘": (0, 2, 1, 0), "╛": (2, 0, 1, 0),
    "╓": (0, 1, 0, 2), "╖": (1, 0, 0, 2), "╙": (0, 1, 2, 0), "╜": (1, 0, 2, 0),
    "╞": (0, 2, 1, 1), "╡": (2, 0, 1, 1), "╟": (0, 1, 2, 2), "╢": (1, 0, 2, 2),
    "╤": (2, 2, 0, 1), "╧": (2, 2, 1, 0), "╥": (1, 1, 0, 2), "╨": (1, 1, 2, 0),
    "╪": (2, 2, 1, 1), "╫": (1, 1, 2, 2),
}


@dataclass(frozen=True)
class Style:
    foreground: int = DEFAULT_FOREGROUND
    background: int = DEFAULT_BACKGROUND
    bold: bool = False
    reverse: bool = False

    def colours(self):
        """The foreground and background colours as shown."""
        foreground, background = self.foreground, self.background
        if self.reverse:
            foreground, background = background, foreground
        return PALETTE[foreground], PALETTE[background]


@dataclass(frozen=True)
class Cell:
    char: str = " "
    style: Style = Style()


SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z])")


def apply_sgr(style, parameters):
    """The style after one SGR sequence (colours 0-15 and 256-colour indexes
    below 16; other colours come out as the nearest of neither, so default)."""
    codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            style = Style()
        elif code == 1:
            style = replace(style, bold=True)
        elif code == 22:
            style = replace(style, bold=False)
        elif code == 7:
            style = replace(style, reverse=True)
        elif code == 27:
            style = replace(style, reverse=False)
        elif 30 <= code <= 37:
            style = replace(style, foreground=code - 30)
        elif 90 <= code <= 97:
            style = replace(style, foreground=code - 90 + 8)
        elif code == 39:
            style = replace(style, foreground=DEFAULT_FOREGROUND)
        elif 40 <= code <= 47:
            style = replace(style, background=code - 40)
        elif 100 <= code <= 107:
            style = replace(style, background=code - 100 + 8)
        elif code == 49:
            style = replace(style, background=DEFAULT_BACKGROUND)
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            index = codes[i + 2]
            if index < 16:
                field = "foreground" if code == 38 else "background"
                style = replace(style, **{field: index})
            i += 2
        elif code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            i += 4
        i += 1
    return style


def parse_capture(text, columns, rows):
    """The screen as rows of cells. The style carries from one line to the
    next, as tmux writes it; cells a line leaves out are blank."""
    screen = []
    style = Style()
    for line in text.split("\n")[:rows]:
        row = []
        position = 0
        while position < len(line):
            if line[position] == "\x1b":
                match = SGR.match(line, position)
                if match:
                    style = apply_sgr(style, match.group(1))
                    position = match.end()
                    continue
                match = OTHER_ESCAPE.match(line, position)
                position = match.end() if match else position + 1
                continue
            if len(row) < columns and line[position] not in "\r":
                row.append(Cell(line[position], style))
            position += 1
        row.extend(Cell() for _ in range(columns - len(row)))
        screen.append(row)
    screen.extend([Cell() for _ in range(columns)] for _ in range(rows - len(screen)))
    return screen


def background_rects(screen):
    """One rectangle for each run of cells with the same background."""
    out = []
    for y, row in enumerate(screen):
        x = 0
        while x < len(row):
            colour = row[x].style.colours()[1]
            end = x
            while end < len(row) and row[end].style.colours()[1] == colour:
                end += 1
            if colour != PALETTE[DEFAULT_BACKGROUND]:
                out.append(f'<rect x="{x * CELL_WIDTH}" y="{y * CELL_HEIGHT}" '
                           f'width="{(end - x) * CELL_WIDTH}" height="{CELL_HEIGHT}" fill="{colour}"/>')
            x = end
    return out


def text_runs(screen):
    """One text element for each run of printable cells in the same style;
    blanks and box-drawing characters end a run."""
    out = []
    for y, row in enumerate(screen):
        x = 0
        while x < len(row):
            cell = row[x]
            if cell.char == " " or cell.char in BOX_ARMS:
                x += 1
                continue
            end = x
            while end < len(row) and row[end].style == cell.style and row[end].char not in BOX_ARMS:
                if row[end].char == " " and (end + 1 == len(row) or row[end + 1].char == " "):
                    break
                end += 1
            run = "".join(c.char for c in row[x:end])
            colour = cell.style.colours()[0]
            weight = ' font-weight="bold"' if cell.style.bold else ""
            out.append(f'<text x="{x * CELL_WIDTH}" y="{y * CELL_HEIGHT + BASELINE}" fill="{colour}"{weight} '
                       f'textLength="{len(run) * CELL_WIDTH}" lengthAdjust="spacingAndGlyphs">'
                       f"{escape(run, quote=False)}</text>")
            x = end
    return out


def box_lines(char, left, top):
    """The strokes of one box-drawing character in the cell at (left, top):
    arms from the cell's edges to its middle, the two strokes of a double arm
    meeting those of the arm at right angles to it."""
    weight_left, weight_right, weight_up, weight_down = BOX_ARMS[char]
    cx, cy = left + CELL_WIDTH / 2, top + CELL_HEIGHT / 2
    vertical_double = DOUBLE_GAP if 2 in (weight_up, weight_down) else 0
    horizontal_double = DOUBLE_GAP if 2 in (weight_left, weight_right) else 0
    has_vertical = weight_up or weight_down
    has_horizontal = weight_left or weight_right
    lines = []
    for weight, direction in ((weight_left, -1), (weight_right, 1)):
        if not weight:
            continue
        edge = left if direction < 0 else left + CELL_WIDTH
        # A corner: the arm turns towards the vertical arm's side.
        toward = 1 if weight_down and not weight_up else -1 if weight_up and not weight_down else 0
        for offset in ((-DOUBLE_GAP, DOUBLE_GAP) if weight == 2 else (0,)):
            if not has_vertical:
                start = cx - direction * 0.5
            elif toward == 0:
                start = cx - direction * vertical_double
            else:
                inner = offset * toward > 0
                start = cx + (direction if inner else -direction) * vertical_double
            lines.append((start, cy + offset, edge, cy + offset))
    for weight, direction in ((weight_up, -1), (weight_down, 1)):
        if not weight:
            continue
        edge = top if direction < 0 else top + CELL_HEIGHT
        toward = 1 if weight_right and not weight_left else -1 if weight_left and not weight_right else 0
        for offset in ((-DOUBLE_GAP, DOUBLE_GAP) if weight == 2 else (0,)):
            if not has_horizontal:
                start = cy - direction * 0.5
            elif toward == 0:
                start = cy - direction * horizontal_double
            else:
                inner = offset * toward > 0
                start = cy + (direction if inner else -direction) * horizontal_double
            lines.append((cx + offset, start, cx + offset, edge))
    return lines


def merge_segments(segments):
    """Joins the strokes that continue one another on one line, so that a
    frame is drawn as a few long lines rather than a seam at every cell."""
    lines = {}
    for colour, (x1, y1, x2, y2) in segments:
        if y1 == y2:
            key, start, end = (colour, "h", y1), min(x1, x2), max(x1, x2)
        else:
            key, start, end = (colour, "v", x1), min(y1, y2), max(y1, y2)
        lines.setdefault(key, []).append((start, end))
    merged = []
    for (colour, orientation, position), spans in lines.items():
        spans.sort()
        current_start, current_end = spans[0]
        for start, end in spans[1:] + [(float("inf"), float("inf"))]:
            if start <= current_end:
                current_end = max(current_end, end)
                continue
            if orientation == "h":
                merged.append((colour, (current_start, position, current_end, position)))
            else:
                merged.append((colour, (position, current_start, position, current_end)))
            current_start, current_end = start, end
    return merged


def box_strokes(screen):
    segments = []
    for y, row in enumerate(screen):
        for x, cell in enumerate(row):
            if cell.char in BOX_ARMS:
                colour = cell.style.colours()[0]
                segments.extend((colour, line) for line in box_lines(cell.char, x * CELL_WIDTH, y * CELL_HEIGHT))
    return [f'<line x1="{x1:g}" y1="{y1:g}" x2="{x2:g}" y2="{y2:g}" stroke="{colour}"/>'
            for colour, (x1, y1, x2, y2) in merge_segments(segments)]


def cursor_block(cursor, screen):
    x, y = cursor
    if not (0 <= y < len(screen) and 0 <= x < len(screen[y])):
        return []
    colour = screen[y][x].style.colours()[0]
    return [f'<rect x="{x * CELL_WIDTH}" y="{y * CELL_HEIGHT + CELL_HEIGHT - 4}" '
            f'width="{CELL_WIDTH}" height="2" fill="{colour}"/>']


def to_svg(screen, title, cursor):
    width, height = len(screen[0]) * CELL_WIDTH, len(screen) * CELL_HEIGHT
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" role="img">',
        f"<title>{escape(title)}</title>",
        f'<rect width="{width}" height="{height}" fill="{PALETTE[DEFAULT_BACKGROUND]}"/>',
        *background_rects(screen),
        '<g stroke-width="1.2" stroke-linecap="square">',
        *box_strokes(screen),
        "</g>",
        f'<g font-family="{FONT_FAMILY}" font-size="{FONT_SIZE}" xml:space="preserve">',
        *text_runs(screen),
        "</g>",
        *(cursor_block(cursor, screen) if cursor else []),
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--cursor", help="X,Y of a visible cursor, 0-based")
    parser.add_argument("--title", default="terminal screen")
    options = parser.parse_args()
    cursor = tuple(int(v) for v in options.cursor.split(",")) if options.cursor else None
    capture = sys.stdin.buffer.read().decode("utf-8", errors="replace")
    screen = parse_capture(capture, options.columns, options.rows)
    sys.stdout.write(to_svg(screen, options.title, cursor))


if __name__ == "__main__":
    main()
