"""The screenshot tool's capture parser and SVG writer, without tmux."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else str(Path(__file__).parents[2] / "tools"))

import screenshot as shot  # noqa: E402

VGA = shot.VGA_PALETTE
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GRAY = VGA[:8]
DARK_GRAY, LIGHT_BLUE, YELLOW, WHITE = VGA[8], VGA[9], VGA[14], VGA[15]


def first_cell(sgr: str):
    return shot.parse_capture(f"\x1b[{sgr}mX")[0][0]


class sgr_colours(unittest.TestCase):
    def test_table(self):
        # (SGR parameters, expected foreground, expected background)
        cases = [
            ("0", GRAY, BLACK),
            ("", GRAY, BLACK),
            ("38;2;255;255;85;48;2;0;0;170", YELLOW, BLUE),
            ("38:2::255:255:85", YELLOW, BLACK),
            ("31;44", RED, BLUE),  # ANSI red is 1, blue is 4
            ("33;46", BROWN, CYAN),
            ("34;41", BLUE, RED),
            ("90;107", DARK_GRAY, WHITE),
            ("94;100", LIGHT_BLUE, DARK_GRAY),
            ("38;5;4;48;5;12", BLUE, LIGHT_BLUE),
            ("38;5;16;48;5;231", (0, 0, 0), (255, 255, 255)),
            ("38;5;196", (255, 0, 0), BLACK),
            ("38;5;232;48;5;255", (8, 8, 8), (238, 238, 238)),
            ("31;44;7", BLUE, RED),  # reverse swaps
            ("31;44;7;27", RED, BLUE),
            ("31;44;39", GRAY, BLUE),
            ("31;44;49", RED, BLACK),
            ("31;44;0", GRAY, BLACK),
            ("7", BLACK, GRAY),
        ]
        for sgr, fg, bg in cases:
            with self.subTest(sgr=sgr):
                self.assertEqual(first_cell(sgr).style.colours(), (fg, bg))

    def test_bold_changes_weight_not_colour(self):
        cell = first_cell("1;32")
        self.assertTrue(cell.style.bold)
        self.assertEqual(cell.style.colours()[0], GREEN)
        self.assertFalse(first_cell("1;22").style.bold)

    def test_unknown_codes_and_other_escapes_are_ignored(self):
        grid = shot.parse_capture("\x1b[5;3;9;35mA\x1b]8;;x\x07B\x1b[?25lC")
        self.assertEqual([c.char for c in grid[0][:4]], ["A", "B", "C", " "])
        self.assertEqual(grid[0][2].style.colours()[0], MAGENTA)


class capture_layout(unittest.TestCase):
    def test_style_carries_over_lines_and_padding_is_default(self):
        grid = shot.parse_capture("\x1b[44mab\ncd\n")
        self.assertEqual(len(grid), shot.ROWS)
        self.assertTrue(all(len(row) == shot.COLS for row in grid))
        self.assertEqual(grid[1][0].char, "c")
        self.assertEqual(grid[1][0].style.colours()[1], BLUE)
        self.assertEqual(grid[1][2].style.colours(), (GRAY, BLACK))
        self.assertEqual(grid[24][79].char, " ")

    def test_long_lines_are_cut_and_glyphs_kept(self):
        grid = shot.parse_capture("☺" + "x" * 100 + "\n\x01\x7f")
        self.assertEqual(grid[0][0].char, "☺")
        self.assertEqual(len(grid[0]), shot.COLS)
        self.assertEqual([c.char for c in grid[1][:2]], [" ", " "])


class svg_output(unittest.TestCase):
    def write(self, text: str) -> Path:
        path = Path(self.tmp.name) / "shot.svg"
        path.write_text(text, encoding="utf-8")
        return path

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_rendered_screen_is_well_formed_and_complete(self):
        capture = "\x1b[38;2;170;170;170;48;2;170;0;0m EXIT <&>\x1b[0m\n" + "\x1b[97;44m" + "█" * 80
        path = self.write(shot.render_svg(shot.parse_capture(capture), "a & b"))
        shot.check_svg(path)
        text = path.read_text(encoding="utf-8")
        self.assertIn('fill="#AA0000"', text)
        # Every glyph stands in its own cell; block glyphs fill theirs.
        self.assertIn('<text x="10" y="15">E</text>', text)
        self.assertIn('<text x="60" y="15">&lt;</text>', text)
        self.assertIn('<text x="70" y="15">&amp;</text>', text)
        self.assertIn('<rect x="790" y="0" width="10" height="20"/>', text)
        self.assertIn('width="800" height="20" fill="#0000AA"', text)

    def test_check_rejects_broken_files(self):
        good = shot.render_svg(shot.parse_capture("hello"))
        broken = [
            good[:-20],  # cut short
            good.replace('class="row" data-row="24"', 'data-row="24"'),  # a row missing
            good.replace('width="800" height="20"', 'width="790" height="20"', 1),  # a row short
        ]
        for text in broken:
            with self.subTest(text=text[-60:]):
                with self.assertRaises(ValueError):
                    shot.check_svg(self.write(text))


class title_detection(unittest.TestCase):
    def test_complete_only_when_three_banners_agree(self):
        banner = ["  AB  C ", "  D    E", "  FGHIJ "]
        blank = " " * 80
        lines = []
        for copy in range(3):
            lines += [row.ljust(80) for row in banner] + [blank] * 4
            if copy < 2:
                lines.append(blank)
        lines = (lines + [blank] * 25)[:25]
        self.assertTrue(shot.title_complete(lines, ""))
        moved = list(lines)
        moved[9] = "A" + moved[9][1:]
        self.assertFalse(shot.title_complete(moved, ""))
        self.assertFalse(shot.title_complete([blank] * 25, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
