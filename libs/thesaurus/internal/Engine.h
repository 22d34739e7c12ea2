// The engine's process-wide state and the operations the exports are made of. Internal.
#pragma once

#include "platform/win/File16.h"

#include <cstdint>
#include <string>
#include <vector>

namespace thes {

constexpr int kMaxBlocks = 1104;
constexpr int kMaxBlockSize = 259;
constexpr int kStringTableSize = 512;
constexpr int kMaxStrings = 96;
constexpr int kDigramTableSize = 64;
constexpr int kLanguageTableSize = 5158;
constexpr int kMaxAlphabet = 39;
constexpr int kMaxQuery = 39;
constexpr int kMaxWordCodes = 96;
constexpr int kMaxGroups = 17;
constexpr int kMaxSynonyms = 255;
constexpr int kMaxDisplay = 127;
constexpr int kGroupReadBytes = 512;

// Language table offsets.
constexpr int kRuleCount = 0, kRules = 10, kLeadingCount = 2930, kMarkerStart = 2932, kMarkerCount = 2934;
constexpr int kCharCount = 2940, kChars = 2942, kAccents = 4742, kAccentBases = 4762, kAccentMarkers = 4782;
constexpr int kAccentClasses = 4802, kAccentCount = 4822, kPatterns = 4823;
constexpr int kMaxRules = 182, kMaxChars = 60, kMaxAccents = 20;
constexpr int kMaxPatterns = (kLanguageTableSize - kPatterns) / 8;

using Codes = std::vector<uint8_t>;

struct Header {
    int radix = 0, blockCount = 0;
    uint32_t groupAreaOffset = 0, groupAreaSize = 0, synonymAreaSize = 0;
    int stringTableSize = 0, digramTableSize = 0, codeFieldBits = 0, blockSize = 0, endByteBase = 0;
    int groupFieldBits = 0, synonymBits = 0;
    char alphabet[kMaxAlphabet + 1] = {};
    int alphabetLength = 0;
};

struct State {
    HFILE file = 0;
    bool bound = false;
    char path[288] = {};
    Header h;
    int language = 0;
    uint16_t key1[kMaxBlocks] = {}, key2[kMaxBlocks] = {}, first[kMaxBlocks] = {};
    uint32_t groupStart[kMaxBlocks] = {}, synonymStart[kMaxBlocks] = {};
    uint8_t strings[kStringTableSize] = {};
    uint16_t stringStart[kMaxStrings] = {};
    int stringCount = 0;
    uint8_t digrams[kDigramTableSize] = {};
    uint8_t lang[kLanguageTableSize] = {};
    // The group summary of the last lookup.
    int groupCount = 0;
    char groupLetter[kMaxGroups + 1] = {};
    int groupEntries[kMaxGroups + 1] = {};
    uint64_t bytesRead = 0; // for the benchmark
    // The word blocks, groups and synonyms (the file from byte 256 up to the tables), read once
    // at the open: a lookup reads them from here instead of seeking and reading the file.
    std::vector<uint8_t> body;
    // The first word numbers of the blocks never fall: a word's block is found by halving.
    bool firstAscending = false;
    // Each block's words (codes and case code) as decoded, filled as lookups need them: a
    // lookup fetches each synonym by its number from its block.
    std::vector<std::vector<std::pair<Codes, int>>> blockWords;
    // Per block, where each word's group record starts (bit in the block's group window) and the
    // synonym entries of the own groups before it, filled as lookups walk the records.
    struct RecordMark {
        uint32_t bit = 0;
        uint32_t entriesBefore = 0;
    };
    std::vector<std::vector<RecordMark>> recordMarks;
    // The language's character entry of each code standing alone (the first that matches), or
    // null; made when the language table is read.
    const uint8_t* plainChar[256] = {};
};

// Fills plainChar from the language table.
void PrepareLetters(State& s);

State& Engine();

// Opening: 0, or -10 to -18. Closing leaves the engine without a file.
int Open(const char* path);
void Close();

// One lookup, as XThessSynonyms answers.
int Synonyms(const char* query, char* results, unsigned char* groupInfo);

} // namespace thes
