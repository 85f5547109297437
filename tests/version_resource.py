#!/usr/bin/env python3
"""hinded.exe as Explorer's Properties see it: PE32 for the console, importing only
KERNEL32 and msvcrt, loaded at a random address and with data that cannot run
(ASLR and DEP), with a version resource that names the version given.

Usage: version_resource.py EXE VERSION. Skipped, as tests/skip.sh skips, when
the pefile module is missing (Debian's python3-pefile)."""
import os
import sys

try:
    import pefile
except ImportError:
    REASON = "no pefile module for this Python (Debian's python3-pefile)"
    print(f"skipped: {REASON}")
    if os.environ.get("CI") == "true":
        print("FAIL: CI=true, and nothing may be skipped there")
        sys.exit(1)
    if os.environ.get("HINDED_SKIP_REASON"):
        os.makedirs(os.path.dirname(os.environ["HINDED_SKIP_REASON"]), exist_ok=True)
        with open(os.environ["HINDED_SKIP_REASON"], "w", encoding="utf-8") as file:
            print(REASON, file=file)
    sys.exit(77)

exe, version = sys.argv[1:]
pe = pefile.PE(exe)
failed = 0


def check(name, ok, detail=""):
    global failed
    if not ok:
        failed += 1
        print(f"FAIL: {name}" + (f": {detail}" if detail else ""))


check("PE32 for Intel 386", pe.FILE_HEADER.Machine == 0x14C and pe.OPTIONAL_HEADER.Magic == 0x10B)
check("console subsystem", pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])
dll = pe.OPTIONAL_HEADER.DllCharacteristics
check("ASLR: DYNAMIC_BASE", dll & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"])
check("DEP: NX_COMPAT", dll & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NX_COMPAT"])
imports = sorted(entry.dll.decode() for entry in pe.DIRECTORY_ENTRY_IMPORT)
check("imports only KERNEL32.dll and msvcrt.dll", imports == ["KERNEL32.dll", "msvcrt.dll"], imports)

major, minor, patch = (int(part) for part in version.split("."))
fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
check("a version resource", fixed is not None)
if fixed is not None:
    for field in ("File", "Product"):
        ms, ls = getattr(fixed, f"{field}VersionMS"), getattr(fixed, f"{field}VersionLS")
        got = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        check(f"fixed {field.lower()} version", got == f"{major}.{minor}.{patch}.0", got)

strings = {}
languages = []
translations = []
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            strings.update((k.decode(), v.decode()) for k, v in table.entries.items())
            languages.append(table.LangID.decode().lower())
        for var in getattr(entry, "Var", []):
            numbers = [int(word, 16) for word in var.entry.get(b"Translation", "").replace(",", " ").split()]
            translations += [f"{lang:04x}{page:04x}" for lang, page in zip(numbers[::2], numbers[1::2])]
# Explorer shows the strings of the table whose language and code page a
# Translation pair names; of any other, nothing.
check("a string table", bool(languages))
for language in languages:
    check(f"string table {language} is a Translation", language in translations, f"Translation: {translations}")
expected = {
    "FileVersion": version,
    "ProductVersion": version,
    "ProductName": "hinded",
    "OriginalFilename": "hinded.exe",
}
for key, value in expected.items():
    check(key, strings.get(key) == value, f"{strings.get(key)!r}, expected {value!r}")
check("FileDescription", bool(strings.get("FileDescription")))
check("LegalCopyright", "the hinded authors" in strings.get("LegalCopyright", ""), strings.get("LegalCopyright"))

print(f"{exe}: version {version}, {'ok' if not failed else f'{failed} failed'}")
sys.exit(1 if failed else 0)
