#!/usr/bin/env python3
"""Work on wevelconf's Qt Linguist files (translations/wevelconf_LANG.ts).

  translations.py carry TS...    fill each unfinished message whose text has
                                 a translation elsewhere in the same file (a
                                 text moved to another class, or one that
                                 vanished from the sources), and mark it done
  translations.py unfinished TS  list the messages still to translate; exit
                                 status 1 when there are any
  translations.py outside TS CATALOGUE ALLOWED
                                 list the texts in TS (collected by lupdate
                                 from the literals that are not tr()) that
                                 are neither in CATALOGUE nor in ALLOWED;
                                 exit status 1 when there are any
"""
import sys
import xml.etree.ElementTree as ET

GONE = ("vanished", "obsolete")


def messages(tree):
    for context in tree.getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            yield name, message


def key(message):
    # A text is the same text only with the same disambiguation and plural.
    return (message.findtext("source"), message.findtext("comment") or "", message.get("numerus") == "yes")


def translated(message):
    translation = message.find("translation")
    if translation is None:
        return None
    kind = translation.get("type")
    if kind == "unfinished":
        return None
    texts = [translation.text or ""] if message.get("numerus") != "yes" else \
        [form.text or "" for form in translation.iter("numerusform")]
    return translation if texts and all(texts) else None


def carry(path):
    tree = ET.parse(path)
    known = {}
    for _, message in messages(tree):
        translation = translated(message)
        if translation is not None:
            known.setdefault(key(message), []).append(translation)
    filled = 0
    for context, message in messages(tree):
        translation = message.find("translation")
        if translation is None or translation.get("type") != "unfinished":
            continue
        candidates = known.get(key(message), [])
        # Several different translations of one text: a translator chooses.
        if len({(c.text, tuple(f.text for f in c.iter("numerusform"))) for c in candidates}) != 1:
            continue
        source = candidates[0]
        translation.text = source.text
        for form in list(translation):
            translation.remove(form)
        for form in source.iter("numerusform"):
            ET.SubElement(translation, "numerusform").text = form.text
        del translation.attrib["type"]
        filled += 1
        print(f"{path}: {context}: carried over: {message.findtext('source')!r}", file=sys.stderr)
    tree.write(path, encoding="utf-8", xml_declaration=True)
    return filled


def unfinished(path):
    tree = ET.parse(path)
    missing = 0
    for context, message in messages(tree):
        translation = message.find("translation")
        kind = translation.get("type") if translation is not None else "unfinished"
        if kind in GONE:
            continue
        if kind == "unfinished" or translated(message) is None:
            print(f"{path}: {context}: not translated: {message.findtext('source')!r}")
            missing += 1
    return 1 if missing else 0


def outside(path, catalogue, allowed):
    known = {message.findtext("source") for _, message in messages(ET.parse(catalogue))}
    with open(allowed, encoding="utf-8") as f:
        known |= {line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")}
    found = 0
    for context, message in messages(ET.parse(path)):
        text = message.findtext("source")
        if text not in known:
            print(f"{context}: a text outside tr(): {text!r}")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "carry":
        for ts in args:
            carry(ts)
        sys.exit(0)
    if command == "unfinished":
        sys.exit(max(unfinished(ts) for ts in args))
    if command == "outside":
        sys.exit(outside(*args))
    sys.exit(__doc__)
