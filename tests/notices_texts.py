"""Each text in the zip's NOTICES.txt is its source's, byte for byte but for
the CR LF line ends: a licence asks for its text as written.

NOTICES.txt is an introduction and then parts, each a heading between two rules
that names its sources on lines "   Text: FILE", and then the text. Usage:
notices_texts.py ZIP"""

import os
import subprocess
import sys
import tempfile
import zipfile

RULE = "\n" + "=" * 80 + "\n"
SHOW_DIFFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "show_difference.sh")


def show_difference(expected, actual, expected_label, actual_label):
    """Shows two texts that differ as the shell tests show them (show_difference.sh)."""
    with tempfile.TemporaryDirectory() as scratch:
        paths = [os.path.join(scratch, name) for name in ("expected", "actual")]
        for path, text in zip(paths, (expected, actual)):
            with open(path, "w", encoding="utf-8", newline="") as file:
                file.write(text)
        shown = subprocess.run(["bash", "-c", 'source "$0" && show_difference "$@"', SHOW_DIFFERENCE,
                                *paths, expected_label, actual_label], capture_output=True, text=True, check=False)
        print("".join("  " + line + "\n" for line in (shown.stdout + shown.stderr).splitlines()), end="")


def main(path):
    with zipfile.ZipFile(path) as archive:
        names = [name for name in archive.namelist() if name.endswith("/NOTICES.txt")]
        if len(names) != 1:
            print(f"FAIL: {path} holds no one NOTICES.txt: {names}")
            return 1
        notices = archive.read(names[0])
    if b"\n" in notices.replace(b"\r\n", b""):
        print("FAIL: NOTICES.txt has a line end that is not CR LF")
        return 1
    pieces = notices.replace(b"\r\n", b"\n").decode("utf-8").split(RULE)
    parts = list(zip(pieces[1::2], pieces[2::2]))
    if len(pieces) % 2 == 0 or not parts:
        print(f"FAIL: NOTICES.txt is not an introduction and parts: {len(pieces)} pieces between its rules")
        return 1
    failed = 0
    for heading, text in parts:
        title = heading.splitlines()[0]
        sources = [line.split("Text: ", 1)[1] for line in heading.splitlines() if line.startswith("   Text: ")]
        if not sources:
            print(f"FAIL: the part '{title}' names no source")
            failed = 1
        for source in sources:
            with open(source, encoding="utf-8", newline="") as file:
                original = file.read()
            if text == original:
                print(f"as its source: {source} ({title})")
            else:
                print(f"FAIL: the part '{title}' is not the text of {source}")
                show_difference(original, text, source, "NOTICES.txt, its CR LF made LF")
                failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
