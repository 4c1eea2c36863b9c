#!/usr/bin/env python3
"""Reads an HTML page with Python's own parser and prints what a browser's table has.

One line per table row: the cells of the row, each as its tag (TD or TH) and its text,
separated by the character 0x1F; an image in a cell is its ALT text in brackets and a
line break "\\n"; runs of white space are one blank. A last line names every start tag the page holds.
"""
import sys
from html.parser import HTMLParser


class Table(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.tags = set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == "tr":
            self.rows.append([])
            self.cell = None
        elif tag in ("td", "th") and self.rows:
            self.cell = [tag.upper(), ""]
            self.rows[-1].append(self.cell)
        elif tag == "img" and self.cell is not None:
            self.cell[1] += "[%s]" % dict(attrs).get("alt", "")
        elif tag == "br" and self.cell is not None:
            self.cell[1] += "\\n"

    def handle_endtag(self, tag):
        if tag == "table":
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1] += data


page = Table()
with open(sys.argv[1], encoding="latin-1") as f:
    page.feed(f.read())
page.close()
for row in page.rows:
    print("\x1f".join(tag + " " + " ".join(text.split()) for tag, text in row))
print("TAGS " + " ".join(sorted(page.tags)))
