#!/usr/bin/python3
"""Reads LibreOffice thesaurus data on its own and prints, for each word asked, the synonym
groups a thesaurus restricted to the kept words should answer: one line per group,
"word<TAB>class letter<TAB>synonym|synonym|...", synonyms in lower case.

usage: mythes_expect.py DAT KEPT_WORDS WORD...
Rules: phrases and antonyms are not synonyms; annotations such as "(generic term)" are
dropped; a synonym is kept once per group, never the word itself, only when it is a kept
word; groups left empty vanish; 16 groups of 64 synonyms at most.
"""
import sys

CLASSES = {"(noun)": "N", "(adj)": "A", "(verb)": "V"}


def main():
    dat, kept_path, words = sys.argv[1], sys.argv[2], sys.argv[3:]
    kept = set(open(kept_path, encoding="utf-8").read().split("\n")) - {""}
    wanted = set(words)
    senses = {}
    with open(dat, encoding="utf-8") as f:
        f.readline()
        lines = iter(f.read().split("\n"))
        for line in lines:
            if "|" not in line:
                continue
            head, count = line.rsplit("|", 1)
            entry = []
            for _ in range(int(count)):
                fields = next(lines, "").split("|")
                entry.append((CLASSES.get(fields[0], "Z"), fields[1:]))
            if head.lower() in wanted:
                senses.setdefault(head.lower(), []).extend(entry)
    for word in words:
        groups = []
        for letter, syns in senses.get(word, []):
            members = []
            for s in syns:
                if s.endswith("(antonym)"):
                    continue
                if s.endswith(")") and " (" in s:
                    s = s[:s.rindex(" (")]
                s = s.strip().lower()
                if s in kept and s != word and s not in members:
                    members.append(s)
            if members:
                groups.append((letter, members[:64]))
        for letter, members in groups[:16]:
            print("%s\t%s\t%s" % (word, letter, "|".join(members)))


if __name__ == "__main__":
    main()
