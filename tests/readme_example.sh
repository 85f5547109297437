#!/usr/bin/env bash
# README.md's examples: every block of it that shows what the program writes,
# by its text (a word of a prompt or of the report, or a grade's row), must be
# one of two kinds, and be what the program writes; any other is refused, as
# nothing checks it. The blocks are those that GitHub shows, as cmark-gfm, its
# parser, reads README.md with the extensions that GitHub turns on: each code
# block, fenced or indented, wherever it stands (in a list item, a block quote
# or a footnote too), and the text of each HTML <pre> (in a table cell too),
# as a browser shows cmark-gfm's HTML of it: all up to its end tag, Markdown
# after a blank line too. A table, GitHub's or HTML's, whose rows or cells
# show its lines is refused, as its columns are not the program's lines; so is text outside the
# blocks whose lines, set apart by line breaks, are the program's (<samp> or
# code spans joined by <br>), and a heading, alt text or title that is one. Its first block is of
# the first kind: a dialogue at a terminal, its first line the first prompt
# (after a line "$ hinded", which starts it and is the shell's).
# The program is run at a terminal of its own, a pseudo-terminal
# (terminal_dialogue.py), and each time it waits for input the rest of the
# block's line is typed, and Enter: what the terminal then shows, the
# program's text and the echo of what was typed, must be the block to the
# byte, also where the program reads no more and writes the later prompts at
# once. The second kind, as the code block under "**Input.**" is: what the
# program writes from a file of the lines typed in the first block, the five
# prompts on one line, as many lines of it as the block has. Arguments: README
# COMMAND..., COMMAND as in common.sh.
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
# "table" or "<table>"; after them the text outside them, as "text",
# "heading", "alt text" or "title"); the number of the code block under
# "**Input.**" goes to $work/input. The blocks are read from cmark-gfm's HTML of README.md, its raw
# HTML kept as GitHub keeps it, as a browser shows it: a <pre> holds all that
# comes before its end tag, also where an HTML block that opens it ends at a
# blank line and Markdown follows. Its tree says where each part stands.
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
# Text outside a block shows a line of the program's where a line of it is
# one: it starts as a prompt, a line of the report or a grade's row does. A
# word, or a phrase in prose (`Keskmine = `), stays allowed, but not lines set
# apart by line breaks, a heading, alt text or title that are such lines.
shows_line='^[[:space:]]*(sisesta[[:space:]]+[0-9]+\.[[:space:]]*hinne|keskmine[[:space:]]*=|max[[:space:]]+erinevus[[:space:]]*='
shows_line+='|mustad[[:space:]]+lambad[[:space:]]+on|[1-5]\.([[:space:]]|\\t)+[-+]?[0-9])'
extensions=(-e table -e strikethrough -e autolink -e tagfilter -e tasklist -e footnotes)
if ! cmark-gfm --sourcepos "${extensions[@]}" -t xml "$readme" >"$work/tree.xml" ||
    ! cmark-gfm --sourcepos --unsafe "${extensions[@]}" -t html "$readme" >"$work/page.html"; then
    echo "FAIL: cmark-gfm cannot read $readme"
    exit 1
fi
python3 - "$work/tree.xml" "$work/page.html" "$work" <<'PYTHON' || { echo "FAIL: python3 cannot read cmark-gfm's tree and HTML of $readme"; exit 1; }
import bisect
import html.parser
import sys
import xml.etree.ElementTree as ET

tree, page, work = sys.argv[1:]
ns = "{http://commonmark.org/xml/1.0}"
# cmark-gfm's XML has no name for a footnote's nodes, its definition and its
# reference: it writes each as "<unknown>", which is no XML element's name.
places = {"item": "a list item", "tasklist": "a task list item", "block_quote": "a block quote",
          "table_cell": "a table cell", "unknown": "a footnote"}
where_of = {}  # for each node's sourcepos, where what its HTML holds stands
code_blocks = set()  # the sourcepos of each code block
raw = []  # [line, where, literal] of each piece of raw HTML, in order
input_block = None  # the sourcepos of the code block under **Input.**
after_input = False  # a paragraph that begins with **Input.** has been read


def line_of(sourcepos):
    return int(sourcepos.split(":")[0])


def begins_with_input(paragraph):
    first = paragraph[0] if len(paragraph) else None
    return first is not None and first.tag == ns + "strong" and \
        "".join(text.text or "" for text in first.iter(ns + "text")) == "Input."


def walk(node, where):
    global after_input, input_block
    for child in node:
        kind = child.tag[len(ns):]
        inner = [places[kind]] + where if kind in places else where
        sourcepos = child.get("sourcepos")
        if sourcepos:
            # A node within another of the same sourcepos (a list's one item) holds what the HTML shows.
            where_of[sourcepos] = inner
        if kind == "code_block":
            code_blocks.add(sourcepos)
            if after_input and input_block is None:
                input_block = sourcepos
        elif kind in ("html_block", "html_inline"):
            raw.append([line_of(sourcepos), where, child.text or ""])
        elif kind == "paragraph":
            after_input = after_input or begins_with_input(child)
        walk(child, inner)


# Tags that make a line of their own, also in a <pre>, and tags that have no end tag.
block_level = {"address", "article", "aside", "blockquote", "details", "div", "dl", "dd", "dt", "figure", "footer",
               "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "ol", "p", "pre", "section", "summary",
               "table", "tr", "ul"}
void = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Shown(html.parser.HTMLParser):
    """What a browser shows of the HTML of README.md: the text of each <pre>,
    and of each table, into blocks; and text elsewhere that shows lines, set
    apart by line breaks (<br>, a Markdown hard line break), that of each
    heading, each image's alt text and each title. A tag stands where the raw
    HTML that holds it stands in README.md, or else where its data-sourcepos
    says, or where the element around it stands."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.lines = [0] + [n + 1 for n, c in enumerate(text) if c == "\n"]
        self.pieces, at = [], 0
        for piece in raw:
            found = text.find(piece[2], at) if piece[2] else -1
            if found >= 0:
                self.pieces.append((found, found + len(piece[2]), piece))
                at = found + len(piece[2])
        self.open = []  # [tag, line, where] of each element open
        self.pre, self.pre_depth, self.just_opened = None, 0, False
        self.table, self.table_depth, self.first_cell, self.in_cell = None, 0, False, False
        self.text = None  # [what, line, where, text] of the text read outside a <pre>

    def text_end(self, tag=None, line=None, where=None):
        """The text read so far ends; with tag, what follows is the text of that element."""
        if self.text and (self.text[0] == "heading" or "\n" in self.text[3].strip("\n")):
            texts.append(self.text)
        self.text = None
        if tag:
            self.text = ["heading" if tag in ("h1", "h2", "h3", "h4", "h5", "h6") else "text", line, where, ""]

    def place(self, attrs):
        """The line and where of the tag just read, and whether it is raw HTML."""
        line, column = self.getpos()
        at = self.lines[line - 1] + column
        n = bisect.bisect_right([start for start, _, _ in self.pieces], at) - 1
        if n >= 0 and at < self.pieces[n][1]:
            start, _, (first, where, literal) = self.pieces[n]
            return first + literal.count("\n", 0, at - start), where, True
        sourcepos = dict(attrs).get("data-sourcepos")
        if sourcepos in where_of:
            return line_of(sourcepos), where_of[sourcepos], False
        return (*self.open[-1][1:], False) if self.open else (1, [], False)

    def line_end(self):
        """A tag of a line of its own in a <pre>: the text after it starts a line."""
        if self.pre and self.pre[3] and not self.pre[3].endswith("\n"):
            self.pre[3] += "\n"

    def handle_starttag(self, tag, attrs):
        line, where, is_raw = self.place(attrs)
        if tag not in void:
            self.open.append([tag, line, where])
        self.just_opened = False
        for name, value in attrs:
            if name in ("alt", "title") and value:
                texts.append(["alt text" if name == "alt" else "title", line, where, value])
        if self.pre is None and tag in block_level | {"td", "th"}:
            self.text_end(tag, line, where)
        elif self.pre is None and tag == "br" and self.text:
            self.text[3] += "\n"
        if tag == "pre":
            self.line_end()
            if self.pre is None:
                code = not is_raw and dict(attrs).get("data-sourcepos") in code_blocks
                self.pre = ["block" if code else "<pre>", line, where, ""]
                if code and dict(attrs).get("data-sourcepos") == input_block:
                    self.pre.append("input")
                blocks.append(self.pre)
                self.just_opened = True
            self.pre_depth += 1
        elif self.pre and tag == "br":
            self.pre[3] += "\n"
        elif self.pre and tag in block_level:
            self.line_end()
        elif tag == "table":
            if self.table is None:
                self.table = ["<table>" if is_raw else "table", line, where, ""]
            self.table_depth += 1
        elif tag == "tr" and self.table:
            self.table[3] += "\n" if self.table[3] else ""
            self.first_cell = True
        elif tag in ("td", "th") and self.table:
            self.table[3] += "" if self.first_cell else "\t"
            self.first_cell, self.in_cell = False, True

    def handle_endtag(self, tag):
        for n in range(len(self.open) - 1, -1, -1):
            if self.open[n][0] == tag:
                del self.open[n:]
                break
        self.just_opened = False
        if self.pre is None and tag in block_level | {"td", "th"}:
            self.text_end()
        if tag == "pre" and self.pre:
            self.pre_depth -= 1
            if self.pre_depth == 0:
                self.pre = None
        elif self.pre and tag in block_level:
            self.line_end()
        elif tag in ("td", "th"):
            self.in_cell = False
        elif tag == "table" and self.table:
            self.table_depth -= 1
            if self.table_depth == 0:
                # After the <pre> in its cells, which are read as blocks of their own.
                blocks.append(self.table)
                self.table = None

    def handle_data(self, data):
        if self.pre:
            # A line end just after <pre> is not shown.
            if self.just_opened and data.startswith("\n"):
                data = data[1:]
            self.pre[3] += data
        else:
            if self.table and self.in_cell:
                self.table[3] += data
            if self.text is None:
                self.text = ["text", *(self.open[-1][1:] if self.open else (1, [])), ""]
            # A line end of the source is a blank, as the browser shows it.
            self.text[3] += data.replace("\n", " ")
        self.just_opened = False


with open(tree, "rb") as file:
    xml = file.read().replace(b"<<unknown>", b"<unknown").replace(b"</<unknown>>", b"</unknown>")
walk(ET.fromstring(xml), [])
blocks = []  # [what, line, where, text, and "input" for the block under **Input.**]
texts = []  # the same of text outside a <pre>, after the blocks
with open(page, encoding="utf-8") as file:
    text = file.read()
shown = Shown(text)
shown.feed(text)
shown.close()
shown.text_end()
with open(work + "/blocks", "w", encoding="utf-8") as index:
    for n, (what, line, where, text, *input_mark) in enumerate(blocks + texts, 1):
        if text and not text.endswith("\n"):
            text += "\n"
        with open(f"{work}/block-{n}", "w", encoding="utf-8") as file:
            file.write(text)
        print(f"{what} at line {line}" + (", in " + " in ".join(where) if where else ""), file=index)
        if input_mark:
            with open(work + "/input", "w", encoding="utf-8") as file:
                print(n, file=file)
PYTHON
mapfile -t index <"$work/blocks"

# A dialogue at a terminal is run at one, as the lines that it shows typed are
# typed, each as hinded waits for it, and what the terminal shows must be the
# block to the byte: hinded's text and the echo of what is typed, each Enter
# a line end. A line "$ hinded" (or a path to it) first, which starts it, is
# the shell's and not compared.
# dialogue BLOCK: BLOCK is a dialogue: its first line is the first prompt, or
# starts hinded and its second line is; the dialogue goes to $work/dialogue.
dialogue() {
    local skip=0
    [[ $(head -n 1 "$1") =~ ^\$\ ([[:alnum:]_.~/-]*/)?hinded$ ]] && skip=1
    tail -n +$((skip + 1)) "$1" >"$work/dialogue"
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
    case ${index[n]} in
    text* | heading* | 'alt text'* | title*)
        seen "$block" | grep -q -i -E "$shows_line" || continue
        check "$label shows what hinded writes, but in lines of text, not in a block: nothing checks it" 1 \
            "$(head -n 3 "$block" | cat -A)"
        continue
        ;;
    esac
    if [[ ${index[n]} == table* || ${index[n]} == '<table>'* ]]; then
        # Each row from each of its cells on: words of the program (a glossary) are no line of it.
        seen "$block" | awk '{ for (row = $0; ; row = substr(row, tab + 1)) { print row; if (!(tab = index(row, "\t"))) break } }' |
            grep -q -i -E "$shows_line" || continue
        check "$label shows what hinded writes, but in a table's columns, not as its lines: nothing checks it" 1 \
            "$(head -n 3 "$block" | cat -A)"
        continue
    fi
    seen "$block" | grep -q -i -E "$shows_program" || continue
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
