#!/usr/bin/env python3
"""The word processor's ribbon pictures: a button shown without its caption (the groups that set
group_controls) has a drawing that says what it does, not the plain picture of command_icon, and
a large image shows its command's small drawing."""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
import art  # noqa: E402


def ribbon():
    return open(os.path.join(HERE, "qvwrite", "2012.xml"), encoding="utf-8").read()


class RibbonPictures(unittest.TestCase):
    def test_buttons_without_captions_have_drawings(self):
        missing = []
        for group in re.findall(r'(?s)<XTPRibbonGroup [^>]*group_controls="true"[^>]*>.*?</XTPRibbonGroup>', ribbon()):
            for tag in re.findall(r"<XTPRibbonControl\b[^>]*>", group):
                icon = re.search(r'icon16="(\d+)"', tag)
                if icon and not art.drawable(int(icon.group(1))):
                    missing.append(re.search(r'caption="([^"]*)"', tag).group(1))
        self.assertEqual(missing, [])
        self.assertGreater(len(re.findall(r'group_controls="true"', ribbon())), 1)

    def test_large_images_show_their_small_drawing(self):
        pairs = art.ribbon_large_icons(HERE)
        self.assertEqual(pairs.get(38756), 38690)  # Table of Contents, from the ribbon
        self.assertEqual(pairs.get(42050), 57650)  # Cascade, from the icon list
        for big, small in ((38756, 38690), (42050, 57650)):
            self.assertFalse(art.drawable(big))
            self.assertTrue(art.drawable(small))

    def test_commands_told_apart(self):
        # Bold, Italic, Underline and the alignments are the most used captionless buttons.
        ids = (38535, 38545, 38559, 38556, 38550, 38548, 38551, 38549, 38538, 38546)
        faces = {tuple(art.render(i, 16, 16).rgba(x, y) for y in range(16) for x in range(16)) for i in ids}
        self.assertEqual(len(faces), len(ids))


if __name__ == "__main__":
    unittest.main()
