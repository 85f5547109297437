#!/usr/bin/env bash
# README.md's examples: every block of it that shows what the program writes,
# by its text (a word of a prompt or of the report, or a grade's row),
# must be one of two kinds, and be what the program writes; any other is
# refused, as nothing checks it. The blocks are those that GitHub shows, as
# cmark-gfm, its parser, reads README.md with the extensions that GitHub
# turns on: each code block, fenced or indented, wherever it stands (in a list
# item, a block quote or a footnote too), and the text of each HTML <pre> (in a
# table cell too). A table, GitHub's or HTML's, that shows it is refused, as
# its columns are not the program's lines. Its first block is of the first kind:
# a dialogue at a terminal, its first line the first prompt. The program is run at a
# terminal of its own, a pseudo-terminal (terminal_dialogue.py), and each
# time it waits for input the rest of the block's line is typed, and Enter:
# what the terminal then shows, the program's text and the echo of what was
# typed, must be the block to the byte, also where the program reads no more
# and writes the later prompts at once. The second kind, as the code block under
# "**Input.**" is: what the program writes from a file of the lines typed in
# the first block, the five prompts on one line, as many lines of it as the
# block has. Arguments: README COMMAND...,
# COMMAND as in common.sh.
readme=$1
shift
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
name=$(basename "$readme")
for tool in cmark-gfm python3; do
    command -v $tool >/dev/null || skip "$tool is missing (Debian's $tool)"
done

# Each block goes to $work/block-N, and line N of $work/blocks says what and
# where it is, as "block at line 12, in a list item" or "<pre> at line 40, in a
# table cell" (a table's text, a row a line and its cells parted by tabs, as
# "table" or "<table>"); the number of the code block under "**Input.**" goes to
# $work/input.
# A block shows the program's text where a line of it holds one of its words,
# in small letters or capitals, or is laid out as a grade's row: a position, a
# blank or a tab (roff's \t too), and a number. Loosely, so that a block that
# shows the text in another layout is refused, not passed over unread.
# seen FILE...: FILE as it is read for the program's text: without the
# characters that show nothing (a soft hyphen, a zero-width space, joiner or
# no-break, a byte order mark), a no-break space as a blank and a minus sign
# as a hyphen-minus, so that none of them hides a word or a number from it.
seen() {
    LC_ALL=C sed -e 's/\xc2\xad\|\xe2\x80\x8b\|\xe2\x80\x8c\|\xe2\x80\x8d\|\xe2\x81\xa0\|\xef\xbb\xbf//g' \
        -e 's/\xc2\xa0/ /g' -e 's/\xe2\x88\x92/-/g' "$@"
}
shows_program='hinne|keskmine|erinevus|lambad|^[[:space:]]*[1-5]\.([[:space:]]|\\t)+[-+]?[0-9]'
extensions=(-e table -e strikethrough -e autolink -e tagfilter -e tasklist -e footnotes)
if ! cmark-gfm --sourcepos "${extensions[@]}" -t xml "$readme" >"$work/tree.xml"; then
    echo "FAIL: cmark-gfm cannot read $readme"
    exit 1
fi
python3 - "$work/tree.xml" "$work" <<'PYTHON' || { echo "FAIL: python3 cannot read cmark-gfm's tree of $readme"; exit 1; }
import html
import html.parser
import sys
import xml.etree.ElementTree as ET

tree, work = sys.argv[1:]
ns = "{http://commonmark.org/xml/1.0}"
# cmark-gfm's XML has no name for a footnote's nodes, its definition and its
# reference: it writes each as "<unknown>", which is no XML element's name.
places = {"item": "a list item", "tasklist": "a task list item", "block_quote": "a block quote",
          "table_cell": "a table cell", "unknown": "a footnote"}
blocks = []  # [what, line, where, text]
after_input = False  # a paragraph that begins with **Input.** has been read
input_block = None


def line_of(node):
    return int(node.get("sourcepos").split(":")[0])


class Pre(html.parser.HTMLParser):
    """The text of each <pre> of some HTML, as a browser shows it, into blocks.
    The HTML is an HTML block that begins at line, or, with line None, the
    inline HTML of a paragraph, fed a tag at a time at the tag's own line."""

    def __init__(self, where, line=None):
        super().__init__(convert_charrefs=True)
        self.where, self.line, self.tag_line = where, line, 0
        self.depth, self.just_opened = 0, False
        self.table, self.first_cell, self.in_cell = None, False, False

    def handle_starttag(self, tag, attrs):
        self.just_opened = False
        if tag == "pre":
            if self.depth == 0:
                line = self.tag_line if self.line is None else self.line + self.getpos()[0] - 1
                blocks.append(["<pre>", line, self.where, ""])
                self.just_opened = True
            self.depth += 1
        elif tag == "br" and self.depth:
            blocks[-1][3] += "\n"
        elif tag == "table" and self.table is None:
            line = self.tag_line if self.line is None else self.line + self.getpos()[0] - 1
            self.table = ["<table>", line, self.where, ""]
        elif tag == "tr" and self.table:
            self.table[3] += "\n" if self.table[3] else ""
            self.first_cell = True
        elif tag in ("td", "th") and self.table:
            self.table[3] += "" if self.first_cell else "\t"
            self.first_cell, self.in_cell = False, True

    def handle_endtag(self, tag):
        self.just_opened = False
        if tag == "pre" and self.depth:
            self.depth -= 1
        elif tag in ("td", "th"):
            self.in_cell = False
        elif tag == "table" and self.table:
            # After the <pre> in its cells, which are read as blocks of their own.
            blocks.append(self.table)
            self.table = None

    def handle_data(self, data):
        if self.depth:
            # A line end just after <pre> is not shown.
            if self.just_opened and data.startswith("\n"):
                data = data[1:]
            blocks[-1][3] += data
        elif self.table and self.in_cell:
            self.table[3] += data
        self.just_opened = False


def inline_html(node, pre):
    """Feeds the inline content of node to pre, as HTML."""
    for child in node:
        kind = child.tag[len(ns):]
        if kind == "html_inline":
            pre.tag_line = line_of(child)
            pre.feed(child.text or "")
        elif kind in ("text", "code"):
            pre.feed(html.escape(child.text or "", quote=False))
        elif kind == "softbreak":
            pre.feed("\n")
        elif kind == "linebreak":
            pre.feed("<br>\n")
        else:
            inline_html(child, pre)


def begins_with_input(paragraph):
    first = paragraph[0] if len(paragraph) else None
    return first is not None and first.tag == ns + "strong" and \
        "".join(text.text or "" for text in first.iter(ns + "text")) == "Input."


def walk(node, where):
    global after_input, input_block
    for child in node:
        kind = child.tag[len(ns):]
        inner = [places[kind]] + where if kind in places else where
        if kind == "code_block":
            blocks.append(["block", line_of(child), where, child.text or ""])
            if after_input and input_block is None:
                input_block = len(blocks)
        elif kind == "html_block":
            pre = Pre(where, line_of(child))
            pre.feed(child.text or "")
            pre.close()
        elif kind == "table":
            walk(child, inner)
            # A row a line, its cells parted by tabs, after the <pre> in its cells.
            rows = ["\t".join("".join(text.text or "" for text in cell.iter() if text.tag in (ns + "text", ns + "code"))
                              for cell in row) for row in child]
            blocks.append(["table", line_of(child), where, "\n".join(rows)])
        elif kind in ("paragraph", "heading", "table_cell"):
            pre = Pre(inner)
            inline_html(child, pre)
            pre.close()
            after_input = after_input or kind == "paragraph" and begins_with_input(child)
        else:
            walk(child, inner)


with open(tree, "rb") as file:
    xml = file.read().replace(b"<<unknown>", b"<unknown").replace(b"</<unknown>>", b"</unknown>")
walk(ET.fromstring(xml), [])
with open(work + "/blocks", "w", encoding="utf-8") as index:
    for n, (what, line, where, text) in enumerate(blocks, 1):
        if text and not text.endswith("\n"):
            text += "\n"
        with open(f"{work}/block-{n}", "w", encoding="utf-8") as file:
            file.write(text)
        print(f"{what} at line {line}" + (", in " + " in ".join(where) if where else ""), file=index)
if input_block is not None:
    with open(work + "/input", "w", encoding="utf-8") as file:
        print(input_block, file=file)
PYTHON
mapfile -t index <"$work/blocks"

# A dialogue at a terminal is run at one, as the lines that it shows typed are
# typed, each as hinded waits for it, and what the terminal shows must be the
# block to the byte: hinded's text and the echo of what is typed, each Enter
# a line end.
# dialogue BLOCK: BLOCK is a dialogue, its first line the first prompt; it goes
# to $work/dialogue.
dialogue() {
    cp "$1" "$work/dialogue"
    [[ $(head -n 1 "$work/dialogue") == 'Sisesta 1. hinne: '* ]]
}
dialogue "$work/block-1"
check "$name's first block is a dialogue at a terminal, its first line the first prompt" $? \
    "$(head -n 2 "$work/block-1" | cat -A)"
# Without it there is nothing more to check.
((failed == 0)) || { finish; exit; }

# terminal LABEL: $work/dialogue is what hinded shows at a terminal; the
# lines typed go to $work/typed.
terminal() {
    python3 "$(dirname "$0")/terminal_dialogue.py" "$work/dialogue" "$work/screen" "$work/typed" "${prog[@]}" 2>"$work/why"
    check "$1 is a dialogue that hinded, run at a terminal, ends with status 0" $? "$(cat "$work/why")"
    same_bytes "$1 is what hinded writes at a terminal, with the echo of what it has typed" "$work/dialogue" "$work/screen"
}
# written: what hinded writes from a file of the first block's typed lines, into $work/written.
# The output is kept in files, as a bash variable cannot hold a NUL and $( )
# drops the line ends at the end.
written() {
    "${prog[@]}" <"$work/first_typed" >"$work/written"
    check "exit status for the first block's typed lines from a file" $?
}

# Every block that shows the program's text, the first again among them.
input_block=$(cat "$work/input" 2>/dev/null)
input_checked=1
for n in "${!index[@]}"; do
    block=$work/block-$((n + 1)) label="$name's ${index[n]}"
    seen "$block" | grep -q -i -E "$shows_program" || continue
    if [[ ${index[n]} == table* || ${index[n]} == '<table>'* ]]; then
        check "$label shows what hinded writes, but in a table's columns, not as its lines: nothing checks it" 1 \
            "$(head -n 3 "$block" | cat -A)"
        continue
    fi
    if [[ $(head -n 1 "$block") == "$prompts"* ]]; then
        written
        head -n "$(wc -l <"$block")" "$work/written" >"$work/from_file"
        same_bytes "$label is what hinded writes for the first example's typed lines from a file" "$block" "$work/from_file"
        [[ $((n + 1)) == "$input_block" ]] && input_checked=0
    elif dialogue "$block"; then
        terminal "$label"
        ((n == 0)) && cp "$work/typed" "$work/first_typed"
    else
        check "$label shows what hinded writes, but neither as a dialogue at a terminal nor from a file: nothing checks it" 1 \
            "$(head -n 3 "$block" | cat -A)"
    fi
done
check "$name's block under **Input.** is checked as what hinded writes from a file" $input_checked

finish
