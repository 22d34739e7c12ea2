#!/usr/bin/python3
"""Writes thesaurus data files for the thesaurus engine (libs/thesaurus).

Two inputs:
  thesgen.py mythes IDX DAT OUT [--report FILE] [--words FILE] [--language N]
      LibreOffice's thesaurus format (Debian's mythes-en-us) to an English file; which words
      the format has room for is decided by the rule in RULES.md beside this script.
  thesgen.py json SPEC OUT
      A small file from a JSON description (tests): {"words": [{"word": "Big", "groups":
      [["A", ["large", "great"]]]}, {"word": "huge", "borrow": ["big", 0]}], "rules":
      [["S", "", 0, 0]], "accents": [["\u00e9", "E", "1", "L"]], "blockSize": 259,
      "language": 1, "strings": true, "digrams": true}.

The file layout is the engine's: a 166-byte header, word blocks from byte 256, the group area,
the synonym area, then index tables, suffix strings, digrams and the language table.
"""

import json
import os
import re
import struct
import sys

# Code n is the character at position n - 1. Codes 1 ('.', a blank), 3 ('-') and 4 (here the
# digit 0, so that no word of letters ends in it) have fixed roles; the digits are the
# marker characters that follow a base letter for an accented one.
ALPHABET = ".'-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
RADIX = len(ALPHABET) + 1
MARKER_START = 3
MARKER_COUNT = 10
END_BYTE_BASE = 0xC0
CODE_BITS = 6
GROUP_BITS = 8
SYNONYM_BITS = 16
MAX_BLOCKS = 1104
MAX_BLOCK_SIZE = 259
MAX_WORDS = 65534          # the end block's first word number must fit in 16 bits
MAX_GROUPS = 16
MAX_GROUP_SYNONYMS = 64    # a group field holds the count less one in six bits
MAX_WORD_CODES = 39
MAX_PATTERNS = 41          # 8 bytes each from offset 4823 of the 5158-byte language table
MAX_STRINGS = 255 - END_BYTE_BASE + 1
MAX_DIGRAMS = (END_BYTE_BASE >> 2) - RADIX
GROUP_READ_BYTES = 512
LANGUAGE_TABLE_SIZE = 5158
CLASS_LETTERS = "ANVZ"

ENGLISH_RULES = [
    # pattern, replacement, kind (0 suffix, 1 prefix), flag (1: drop one of a doubled end)
    ("S", "", 0, 0), ("ES", "", 0, 0), ("IES", "Y", 0, 0),
    ("ED", "", 0, 0), ("ED", "", 0, 1), ("ED", "E", 0, 0), ("IED", "Y", 0, 0),
    ("ING", "", 0, 0), ("ING", "", 0, 1), ("ING", "E", 0, 0),
    ("ER", "", 0, 0), ("ER", "", 0, 1), ("ER", "E", 0, 0), ("IER", "Y", 0, 0),
    ("EST", "", 0, 0), ("EST", "", 0, 1), ("EST", "E", 0, 0), ("IEST", "Y", 0, 0),
    ("LY", "", 0, 0), ("ILY", "Y", 0, 0), ("NESS", "", 0, 0), ("INESS", "Y", 0, 0),
    ("'S", "", 0, 0),
]


class FormatError(Exception):
    pass


def char_code(ch):
    i = ALPHABET.find(ch)
    if i < 0:
        raise FormatError("character %r is not in the alphabet" % ch)
    return i + 1


class Language:
    def __init__(self, accents=(), rules=ENGLISH_RULES):
        # accent: (typed character, base letter, marker character, case class "U"/"L")
        self.accents = list(accents)
        self.rules = list(rules)
        if len(self.accents) > 20:
            raise FormatError("at most 20 accented letters")
        if len(self.rules) > 182:
            raise FormatError("at most 182 derivation rules")

    def to_codes(self, text):
        """Codes of a word and its case letters ("U"/"L" per letter, '-' per hyphen)."""
        codes, case = [], []
        for ch in text:
            acc = next((a for a in self.accents if a[0] == ch), None)
            if acc:
                codes += [char_code(acc[1]), char_code(acc[2])]
                case.append(acc[3])
            elif ch.isascii() and ch.isalpha():
                codes.append(char_code(ch.upper()))
                case.append("U" if ch.isupper() else "L")
            elif ch == " ":
                codes.append(1)
                case.append("-")
            elif ch in "-/":
                codes.append(3)
                case.append("-")
            elif ch == "'":
                codes.append(2)
                case.append("")
            elif ch.isdigit():
                codes.append(char_code(ch))
                case.append("")
            else:
                raise FormatError("character %r cannot be written" % ch)
        if not codes or len(codes) > MAX_WORD_CODES:
            raise FormatError("word %r is empty or too long" % text)
        return codes, case


def case_pattern(case):
    """The capitalisation pattern of a word ("" for all lower case); None when it needs more
    than seven pattern characters. Letters consume a pattern character except at '.', and a
    hyphen or blank moves on by one."""
    parts, cur = [], []
    for c in case:
        if c == "-":
            parts.append(cur)
            cur = []
        elif c:
            cur.append(c)
    parts.append(cur)
    out = ""
    for i, part in enumerate(parts):
        s = "".join(part)
        t = s.rstrip("L")
        if len(t) < len(s) or i < len(parts) - 1:
            t += "."
        out += t
    out = out.rstrip(".")
    if "U" not in out:
        return ""
    return out if len(out) <= 7 else None


class Word:
    __slots__ = ("text", "codes", "pattern", "groups", "borrow", "number", "cut_groups", "cut_words", "long_case")

    def __init__(self, text, codes, pattern):
        self.text, self.codes, self.pattern = text, codes, pattern
        self.groups = []     # [(class letter, [synonym Word keys])]
        self.borrow = None   # (lender key, group number)
        self.number = 0


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, width):
        for i in range(width - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def tobytes(self, size=None):
        n = (len(self.bits) + 7) // 8 if size is None else size
        out = bytearray(n)
        for i, b in enumerate(self.bits):
            if b:
                out[i >> 3] |= 0x80 >> (i & 7)
        return bytes(out)


def shared_prefix(a, b):
    n = 0
    while n < len(a) and n < len(b) and a[n] == b[n] and n < 31:
        n += 1
    return n


class Writer:
    def __init__(self, words, language, patterns, block_size=MAX_BLOCK_SIZE, use_strings=True,
                 use_digrams=True, language_number=1):
        self.words = sorted(words, key=lambda w: w.codes)
        for a, b in zip(self.words, self.words[1:]):
            if a.codes == b.codes:
                raise FormatError("two words with the codes of %r" % b.text)
        self.language = language
        self.patterns = patterns   # pattern text -> number (from 1)
        self.block_size = block_size
        self.language_number = language_number
        self.digrams = self.choose_digrams() if use_digrams else []
        self.strings = self.choose_strings() if use_strings else []

    def case_code(self, w):
        return END_BYTE_BASE + (self.patterns[w.pattern] if w.pattern else 0)

    def choose_digrams(self):
        count = {}
        prev = []
        for w in self.words:
            n = shared_prefix(prev, w.codes)
            own = w.codes[n:]
            for i in range(len(own) - 1):
                count[(own[i], own[i + 1])] = count.get((own[i], own[i + 1]), 0) + 1
            prev = w.codes
        best = sorted(count.items(), key=lambda kv: (-kv[1], kv[0]))[:MAX_DIGRAMS]
        return [k for k, _ in best]

    def choose_strings(self):
        count = {}
        for w in self.words:
            cc = self.case_code(w)
            for n in range(2, min(6, len(w.codes) - 1) + 1):
                tail = tuple(w.codes[-n:])
                if tail[-1] == 4:
                    continue
                count[(tail, cc)] = count.get((tail, cc), 0) + (n - 1)
        best = sorted(count.items(), key=lambda kv: (-kv[1], kv[0]))
        out, size = [], 0
        for (tail, cc), _ in best:
            if len(out) == MAX_STRINGS or len(out) == 96 or size + len(tail) + 2 > 512:
                break
            out.append(list(tail) + [cc])
            size += len(tail) + 2
        return out

    def encode_codes(self, bw, codes):
        i = 0
        while i < len(codes):
            if i + 1 < len(codes) and (codes[i], codes[i + 1]) in self.digram_index:
                bw.put(RADIX + self.digram_index[(codes[i], codes[i + 1])], CODE_BITS)
                i += 2
            else:
                bw.put(codes[i], CODE_BITS)
                i += 1

    def word_items(self, bw, w, prev):
        """Appends word w (after word prev in the block, or first when None)."""
        codes = list(w.codes)
        cc = self.case_code(w)
        if prev is None:
            own, end, mark, n = codes[6:], cc, 0, 0
        else:
            n = shared_prefix(prev.codes, codes)
            own, end, mark = codes[n:], cc, 0
            best = None
            for m in range(min(6, len(own)), 1, -1):
                best = self.string_index.get((tuple(own[-m:]), cc))
                if best is not None:
                    break
            if best is not None:
                own = own[:len(own) - (len(self.strings[best]) - 1)]
                end, mark = END_BYTE_BASE + best, 1
            bw.put(mark << 5 | n, CODE_BITS)
        if not mark and codes[-1] == 4:
            own = own + [4]   # the decoder drops a code 4 before the case code
        self.encode_codes(bw, own)
        bw.put(end, 8)

    def pack(self):
        """Splits the words into blocks; returns [(first index, end index, bytes)]."""
        self.digram_index = {d: i for i, d in enumerate(self.digrams)}
        self.string_index = {}
        for k, s in enumerate(self.strings):
            self.string_index.setdefault((tuple(s[:-1]), s[-1]), k)
        blocks = []
        i = 0
        limit = self.block_size * 8
        while i < len(self.words):
            bw = BitWriter()
            start = i
            fields = 0
            prev = None
            while i < len(self.words):
                w = self.words[i]
                mark = len(bw.bits)
                self.word_items(bw, w, prev)
                f = 1 + (4 if w.borrow else len(w.groups))
                if len(bw.bits) > limit or (fields + f) * GROUP_BITS > GROUP_READ_BYTES * 8:
                    del bw.bits[mark:]
                    if i == start:
                        raise FormatError("word %r does not fit a block" % w.text)
                    break
                fields += f
                prev = w
                i += 1
            blocks.append((start, i, bw.tobytes(self.block_size)))
        return blocks

    def write(self, path):
        blocks = self.pack()
        if len(blocks) + 1 > MAX_BLOCKS:
            raise FormatError("%d blocks; the format holds %d" % (len(blocks) + 1, MAX_BLOCKS))
        if len(self.words) > MAX_WORDS:
            raise FormatError("%d words; the format holds %d" % (len(self.words), MAX_WORDS))
        by_key = {}
        for n, w in enumerate(self.words, 1):
            w.number = n
            by_key[w.text.lower()] = w
        groups = BitWriter()
        syns = BitWriter()
        group_starts, syn_starts, keys, firsts = [], [], [], []
        for start, end, _ in blocks:
            group_starts.append(len(groups.bits) // GROUP_BITS)
            syn_starts.append(len(syns.bits) // SYNONYM_BITS)
            first = self.words[start]
            k = (first.codes[:6] + [0] * 6)[:6]
            keys.append(((k[0] * RADIX + k[1]) * RADIX + k[2], (k[3] * RADIX + k[4]) * RADIX + k[5]))
            firsts.append(first.number)
            for w in self.words[start:end]:
                if w.borrow:
                    lender, r = w.borrow
                    x = by_key[lender].number - 1
                    groups.put(r, GROUP_BITS)
                    for shift in (16, 8, 0):
                        groups.put((x >> shift) & 0xFF, GROUP_BITS)
                    continue
                groups.put(0x80 | (len(w.groups) - 1), GROUP_BITS)
                for letter, members in w.groups:
                    groups.put(CLASS_LETTERS.index(letter) << 6 | (len(members) - 1), GROUP_BITS)
                    for m in members:
                        syns.put(by_key[m].number - 1, SYNONYM_BITS)
        # The end block: never searched, its key above every word's.
        top = RADIX * RADIX * RADIX - 1
        group_starts.append(len(groups.bits) // GROUP_BITS)
        syn_starts.append(len(syns.bits) // SYNONYM_BITS)
        keys.append((top, top))
        firsts.append(len(self.words) + 1)
        # The engine reads 512 bytes of group area and 2n + 1 bytes of synonyms at a time.
        group_bytes = groups.tobytes() + bytes(GROUP_READ_BYTES)
        syn_bytes = syns.tobytes() + bytes(2)

        string_table = b"".join(bytes(s) + b"\0" for s in self.strings)
        digram_table = b"".join(bytes(d) for d in self.digrams)
        out = bytearray()
        header = bytearray(256)
        header[0:8] = b"QVTHES\0\1"
        block_count = len(blocks) + 1
        group_offset = 256 + block_count * self.block_size
        struct.pack_into("<HHIII", header, 12, RADIX, block_count, group_offset, len(group_bytes),
                         len(syn_bytes))
        struct.pack_into("<HHHHH", header, 28, len(string_table), len(self.strings), len(digram_table),
                         len(self.digrams), 0)
        struct.pack_into("<HHHHHHHH", header, 38, CODE_BITS, self.block_size, 0, END_BYTE_BASE, 0,
                         GROUP_BITS, SYNONYM_BITS, 0)
        header[52:52 + len(ALPHABET)] = ALPHABET.encode("ascii")
        struct.pack_into("<HH", header, 162, self.language_number & 0xFFFF, 0)
        out += header
        for _, _, data in blocks:
            out += data
        out += bytes(self.block_size)
        assert len(out) == group_offset
        out += group_bytes + syn_bytes
        for k1, k2 in keys:
            out += struct.pack("<HH", k1, k2)
        for f in firsts:
            out += struct.pack("<H", f)
        for g in group_starts:
            out += struct.pack("<I", g)
        for s in syn_starts:
            out += struct.pack("<I", s)
        out += string_table + digram_table + self.language_table()
        with open(path + ".tmp", "wb") as f:
            f.write(out)
        os.replace(path + ".tmp", path)
        return len(blocks) + 1

    def language_table(self):
        t = bytearray(LANGUAGE_TABLE_SIZE)
        lang = self.language
        struct.pack_into("<H", t, 0, len(lang.rules))
        for i, (pattern, repl, kind, flag) in enumerate(lang.rules):
            p = [char_code(c) for c in pattern]
            r = [3] if (kind == 1 and not repl) else [char_code(c) for c in repl]
            if len(p) > 7 or len(r) > 5:
                raise FormatError("rule %r too long" % pattern)
            off = 10 + 16 * i
            t[off:off + len(p)] = bytes(p)
            t[off + 8:off + 8 + len(r)] = bytes(r)
            t[off + 14] = kind
            t[off + 15] = flag
        struct.pack_into("<HHH", t, 2930, len(ALPHABET), MARKER_START, MARKER_COUNT)
        entries = [("'", "'", 2, 0)]
        entries += [(d, d, char_code(d), 0) for d in "0123456789"]
        entries += [(c, c.lower(), char_code(c), 0) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
        seen = set()
        for ch, base, marker, cls in lang.accents:
            key = (char_code(base), char_code(marker))
            if key in seen:
                continue
            seen.add(key)
            up, low = ch.upper(), ch.lower()
            entries.append((up, low, key[0], key[1]))
        if len(entries) > 60:
            raise FormatError("more than 60 character-table entries")
        struct.pack_into("<H", t, 2940, len(entries))
        for i, (up, low, code, marker) in enumerate(entries):
            off = 2942 + 30 * i
            u, l = up.encode("cp1252"), low.encode("cp1252")
            t[off:off + len(u)] = u
            t[off + 14:off + 14 + len(l)] = l
            t[off + 28] = code
            t[off + 29] = marker
        for i, (ch, base, marker, cls) in enumerate(lang.accents):
            t[4742 + i] = ch.encode("cp1252")[0]
            t[4762 + i] = base.encode("cp1252")[0]
            t[4782 + i] = marker.encode("cp1252")[0]
            t[4802 + i] = ord(cls)
        t[4822] = len(lang.accents)
        for text, n in self.patterns.items():
            off = 4823 + 8 * (n - 1)
            t[off:off + len(text)] = text.encode("ascii")
        return bytes(t)


def number_patterns(words, report=None):
    """Numbers the patterns by use; words whose pattern has no room are shown in lower case."""
    use = {}
    for w in words:
        if w.pattern:
            use[w.pattern] = use.get(w.pattern, 0) + 1
    kept = sorted(use, key=lambda p: (-use[p], p))[:MAX_PATTERNS]
    patterns = {p: i + 1 for i, p in enumerate(kept)}
    for w in words:
        if w.pattern and w.pattern not in patterns:
            if report is not None:
                report["shown in lower case (rare capitalisation)"] += 1
            w.pattern = ""
    return patterns


# ---------------------------------------------------------------------------------------------
# JSON descriptions (tests)

def from_json(spec_path, out):
    with open(spec_path, encoding="utf-8") as f:
        spec = json.load(f)
    language = Language([tuple(a) for a in spec.get("accents", [])],
                        [tuple(r) for r in spec.get("rules", ENGLISH_RULES)])
    words = {}
    for item in spec["words"]:
        codes, case = language.to_codes(item["word"])
        pattern = case_pattern(case)
        if pattern is None:
            raise FormatError("capitalisation of %r needs more than seven characters" % item["word"])
        w = Word(item["word"], codes, pattern)
        w.groups = [(g[0], [s.lower() for s in g[1]]) for g in item.get("groups", [])]
        if item.get("borrow"):
            w.borrow = (item["borrow"][0].lower(), item["borrow"][1])
        words[item["word"].lower()] = w
    for w in words.values():
        for _, members in w.groups:
            for m in members:
                if m not in words:
                    raise FormatError("synonym %r is not a word of the file" % m)
        if not w.groups and not w.borrow:
            raise FormatError("word %r has no group" % w.text)
    patterns = number_patterns(list(words.values()))
    writer = Writer(list(words.values()), language, patterns,
                    block_size=spec.get("blockSize", MAX_BLOCK_SIZE),
                    use_strings=spec.get("strings", True), use_digrams=spec.get("digrams", True),
                    language_number=spec.get("language", 1))
    writer.write(out)


# ---------------------------------------------------------------------------------------------
# LibreOffice thesaurus data (the English file)

WORD_RE = re.compile(r"[A-Za-z][A-Za-z'-]*")
CLASS_OF = {"(noun)": "N", "(adj)": "A", "(verb)": "V"}


def read_mythes(dat_path):
    """[(headword, [(class letter, [synonym text])])] in file order."""
    entries = []
    with open(dat_path, encoding="utf-8") as f:
        encoding = f.readline().strip()
        if encoding.upper() not in ("UTF-8", "UTF8"):
            raise FormatError("data file in %s; UTF-8 expected" % encoding)
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line or "|" not in line:
            continue
        head, _, count = line.rpartition("|")
        senses = []
        for _ in range(int(count)):
            if i >= len(lines):
                break
            parts = lines[i].split("|")
            i += 1
            letter = CLASS_OF.get(parts[0], "Z")
            syns = []
            for s in parts[1:]:
                m = re.match(r"^(.*?)\s*\(([a-z ]+)\)$", s)
                if m:
                    if m.group(2) == "antonym":
                        continue
                    s = m.group(1)
                syns.append(s.strip())
            senses.append((letter, syns))
        entries.append((head, senses))
    return entries


def from_mythes(idx_path, dat_path, out, report_path=None, words_path=None, language_number=1):
    language = Language()
    entries = read_mythes(dat_path)
    with open(idx_path, encoding="utf-8") as f:
        f.readline()
        listed = int(f.readline().strip() or 0)
    if listed != len(entries):
        raise FormatError("the index lists %d entries, the data file holds %d" % (listed, len(entries)))
    report = {"headwords in the source": len(entries),
              "left out: not a single word of letters, hyphens and apostrophes": 0,
              "left out: no room in the format (least often a synonym)": 0,
              "left out: no synonym left among the kept words": 0,
              "synonyms left out (phrases, antonyms, words not kept)": 0,
              "groups cut to 64 synonyms": 0, "words cut to 16 groups": 0,
              "shown in lower case (rare capitalisation)": 0,
              "capitalisation needing more than seven pattern characters": 0}
    # Candidate words: single words the alphabet writes.
    senses_of = {}
    for head, senses in entries:
        key = head.lower()
        if not WORD_RE.fullmatch(head) or len(head) > MAX_WORD_CODES:
            report["left out: not a single word of letters, hyphens and apostrophes"] += 1
            continue
        senses_of.setdefault(key, []).extend(senses)
    # How a word is written: the form most often seen among the synonyms.
    forms = {}
    score = {}
    for key, senses in senses_of.items():
        for _, syns in senses:
            for s in syns:
                low = s.lower()
                if low in senses_of and low != key:
                    score[low] = score.get(low, 0) + 1
                    f = forms.setdefault(low, {})
                    f[s] = f.get(s, 0) + 1

    def display(key):
        f = forms.get(key)
        return max(f.items(), key=lambda kv: (kv[1], kv[0] == key, kv[0]))[0] if f else key

    ranked = sorted(senses_of, key=lambda k: (-score.get(k, 0), k))

    # Synonyms lower-cased once, each kept once per group, never the word itself.
    lowered = {}
    for key, senses in senses_of.items():
        gs = []
        for letter, syns in senses:
            members = []
            for s in syns:
                low = s.lower()
                if low in senses_of and low != key and low not in members:
                    members.append(low)
            gs.append((letter, members))
        lowered[key] = gs

    # Which words' groups name a word: (word, group number) pairs.
    named_by = {}
    for key, gs in lowered.items():
        for g, (_, members) in enumerate(gs):
            for m in members:
                named_by.setdefault(m, []).append((key, g))

    def survivors(limit):
        """The first `limit` candidates that keep a synonym among themselves."""
        kept = set(ranked[:limit])
        alive = {}
        for key in kept:
            alive[key] = [sum(1 for m in members if m in kept) for _, members in lowered[key]]
        queue = [k for k in kept if not any(alive[k])]
        dead = set(queue)
        while queue:
            x = queue.pop()
            for key, g in named_by.get(x, ()):
                if key in alive and key not in dead:
                    alive[key][g] -= 1
                    if not any(alive[key]):
                        dead.add(key)
                        queue.append(key)
        kept -= dead
        return kept

    def build(limit):
        """The groups of the words of survivors(limit), only their members among those words."""
        kept = survivors(limit)
        groups = {}
        for key in kept:
            gs = [(letter, [m for m in members if m in kept]) for letter, members in lowered[key]]
            groups[key] = [g for g in gs if g[1]]
        return groups

    def make_words(groups):
        words = []
        for key, gs in groups.items():
            text = display(key)
            codes, case = language.to_codes(text)
            pattern = case_pattern(case)
            long_case = pattern is None
            if long_case:
                pattern = ""
            w = Word(key, codes, pattern)
            w.groups = [(l, m[:MAX_GROUP_SYNONYMS]) for l, m in gs[:MAX_GROUPS]]
            w.cut_groups = sum(1 for _, m in gs[:MAX_GROUPS] if len(m) > MAX_GROUP_SYNONYMS)
            w.cut_words = len(gs) > MAX_GROUPS
            w.long_case = long_case
            words.append(w)
        return words

    def with_borrowing(words):
        owner = {}
        for w in sorted(words, key=lambda w: w.codes):
            for r, (letter, members) in enumerate(w.groups):
                synset = (letter, frozenset(members) | {w.text})
                owner.setdefault(synset, (w.text, r))
        for w in sorted(words, key=lambda w: w.codes):
            if len(w.groups) != 1:
                continue
            letter, members = w.groups[0]
            synset = (letter, frozenset(members) | {w.text})
            lender, r = owner[synset]
            if lender != w.text and r < 16:
                w.borrow = (lender, r)
        # A lender must keep its own groups: words that lend never borrow.
        lenders = {w.borrow[0] for w in words if w.borrow}
        for w in words:
            if w.borrow and w.text in lenders:
                w.borrow = None
        for w in words:
            if w.borrow:
                w.groups = []
        return words

    def attempt(limit):
        words = with_borrowing(make_words(build(limit)))
        if len(words) > MAX_WORDS:
            return None, words, False
        writer = Writer(words, language, number_patterns(words), language_number=language_number)
        return writer, words, len(writer.pack()) + 1 <= MAX_BLOCKS

    # The largest number of ranked candidates whose file fits the format. The word count
    # only grows with the limit, so it is searched first without packing.
    lo, hi = 1, len(ranked)
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if len(survivors(mid)) <= MAX_WORDS:
            lo = mid
        else:
            hi = mid - 1
    limit = lo
    while True:
        writer, words, fits = attempt(limit)
        if fits:
            break
        limit -= max(1, limit // 50)
        if limit <= 0:
            raise FormatError("nothing fits")
    for w in words:
        report["groups cut to 64 synonyms"] += w.cut_groups
        report["words cut to 16 groups"] += 1 if w.cut_words else 0
        report["capitalisation needing more than seven pattern characters"] += 1 if w.long_case else 0
    number_patterns(words, report)
    blocks = writer.write(out)
    kept = {w.text for w in words}
    report["left out: no room in the format (least often a synonym)"] = len(ranked) - limit
    report["left out: no synonym left among the kept words"] = limit - len(kept)
    report["words written"] = len(kept)
    report["word blocks (with the end block)"] = blocks
    report["words that borrow a group"] = sum(1 for w in words if w.borrow)
    total = kept_syn = 0
    for key in kept:
        for _, syns in senses_of[key]:
            total += len(syns)
    for w in words:
        for _, m in w.groups:
            kept_syn += len(m)
    report["synonyms left out (phrases, antonyms, words not kept)"] = total - kept_syn
    if report_path:
        with open(report_path, "w", encoding="utf-8") as f:
            for k, v in report.items():
                f.write("%s: %d\n" % (k, v))
    if words_path:
        with open(words_path, "w", encoding="utf-8") as f:
            for key in sorted(kept):
                f.write(key + "\n")


def main(argv):
    try:
        if len(argv) >= 4 and argv[1] == "json":
            from_json(argv[2], argv[3])
            return 0
        if len(argv) >= 5 and argv[1] == "mythes":
            opts = {}
            rest = argv[5:]
            while rest:
                if len(rest) < 2:
                    raise FormatError("option %s needs a value" % rest[0])
                opts[rest[0]] = rest[1]
                rest = rest[2:]
            from_mythes(argv[2], argv[3], argv[4], opts.get("--report"), opts.get("--words"),
                        int(opts.get("--language", "1")))
            return 0
    except (FormatError, OSError, ValueError, KeyError) as e:
        sys.stderr.write("thesgen: %s\n" % e)
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
