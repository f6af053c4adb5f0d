#!/usr/bin/env python3
"""Keeps the UI text translation files (app/translations/dovan_<lang>.ts) in step with the
key list (app/kivouitexts.keys).

  uitexts-ts.py check
      Reports every key that a translation file lacks, leaves empty or marks unfinished,
      every text whose argument markers differ from the English text's, and every key a file
      has that the list does not. Exit status 1 when anything is reported.

  uitexts-ts.py merge TABLE...
      Writes texts into the translation files. A table is UTF-8 text with one key per line:
          key<TAB>zh_CN<TAB>zh_TW<TAB>ja<TAB>ko
      A text wrapped in guillemets keeps its leading and trailing blanks. Keys not in the
      tables keep the text they have. The files are written in key-list order.

  uitexts-ts.py missing LANG
      Prints the keys LANG still lacks, with the English text, in the table layout.
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path
from xml.sax.saxutils import escape

ROOT = Path(__file__).resolve().parent.parent
KEYS = ROOT / "app" / "kivouitexts.keys"
TS_DIR = ROOT / "app" / "translations"
CONTEXT = "dovan"
TABLE_LANGS = ["zh_CN", "zh_TW", "ja", "ko"]
# Qt argument markers (%1 .. %99) and the printf conversions a few texts carry.
MARKER = re.compile(r"%(?:\d{1,2}|[ds])")


def read_keys():
    keys = []
    for line in KEYS.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            keys.append(line)
    return keys


def ts_path(lang):
    return TS_DIR / f"dovan_{lang}.ts"


def read_ts(lang):
    """key -> (text, unfinished) of one file; empty when the file does not exist."""
    path = ts_path(lang)
    if not path.exists():
        return {}
    texts = {}
    for context in ET.parse(path).getroot().iter("context"):
        if context.findtext("name") != CONTEXT:
            continue
        for message in context.iter("message"):
            translation = message.find("translation")
            text = translation.text or "" if translation is not None else ""
            unfinished = translation is not None and translation.get("type") in ("unfinished", "obsolete", "vanished")
            texts[message.findtext("source")] = (text, unfinished)
    return texts


def write_ts(lang, keys, texts):
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           f'<TS version="2.1" language="{lang}">', "<context>", f"    <name>{CONTEXT}</name>"]
    for key in keys:
        if key not in texts:
            continue
        out += ["    <message>",
                f"        <source>{escape(key)}</source>",
                f"        <translation>{escape(texts[key])}</translation>",
                "    </message>"]
    out += ["</context>", "</TS>", ""]
    ts_path(lang).write_text("\n".join(out), encoding="utf-8")


def markers(text):
    return sorted(MARKER.findall(text))


def unwrap(text):
    return text[1:-1] if len(text) >= 2 and text[0] == "\u00ab" and text[-1] == "\u00bb" else text


def check():
    keys = read_keys()
    english = read_ts("en")
    problems = []
    langs = sorted(p.stem[len("dovan_"):] for p in TS_DIR.glob("dovan_*.ts"))
    for lang in langs:
        texts = read_ts(lang)
        for key in keys:
            text, unfinished = texts.get(key, ("", False))
            if not text:
                problems.append(f"{lang}: {key}: no translation")
            elif unfinished:
                problems.append(f"{lang}: {key}: unfinished")
            elif lang != "en" and markers(text) != markers(english.get(key, ("", False))[0]):
                problems.append(f"{lang}: {key}: markers {markers(text)} differ from English "
                                f"{markers(english.get(key, ('', False))[0])}")
        for key in sorted(set(texts) - set(keys)):
            problems.append(f"{lang}: {key}: not in the key list")
    for p in problems:
        print(p)
    print(f"{len(langs)} files, {len(keys)} keys, {len(problems)} problems")
    return 1 if problems else 0


def merge(tables):
    keys = read_keys()
    known = set(keys)
    files = {lang: {k: t for k, (t, _) in read_ts(lang).items()} for lang in TABLE_LANGS}
    english = read_ts("en")
    bad = 0
    for table in tables:
        for n, line in enumerate(Path(table).read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 1 + len(TABLE_LANGS) or cols[0] not in known:
                print(f"{table}:{n}: bad line: {line[:60]}", file=sys.stderr)
                bad += 1
                continue
            key = cols[0]
            for lang, text in zip(TABLE_LANGS, cols[1:]):
                text = unwrap(text)
                if markers(text) != markers(english.get(key, ("", False))[0]):
                    print(f"{table}:{n}: {lang}: {key}: markers differ from English", file=sys.stderr)
                    bad += 1
                files[lang][key] = text
    for lang in TABLE_LANGS:
        write_ts(lang, keys, files[lang])
    return 1 if bad else 0


def missing(lang):
    keys = read_keys()
    english = read_ts("en")
    texts = read_ts(lang)
    for key in keys:
        if not texts.get(key, ("", False))[0]:
            text = english.get(key, ("", False))[0]
            print(f"{key}\t{chr(0xab) + text + chr(0xbb) if text != text.strip() else text}")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "check":
        return check()
    if len(argv) >= 3 and argv[1] == "merge":
        return merge(argv[2:])
    if len(argv) == 3 and argv[1] == "missing":
        return missing(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
