// The packages the benchmarks load: a header "1.0" and generated entries, encrypted with the
// default password (ZipCrypto unless asked otherwise), as the package tool writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackagePassword.h"
#include "Version.h"
#include "ZipArchive.h"

// Writes `count` entries, entry i made by `makeEntry(i)`, to a package at `path`. False with
// `error` set when it cannot be written.
inline bool WriteBenchPackage(const std::string& path, std::size_t count,
                              const std::function<CObjData(std::size_t)>& makeEntry,
                              std::string* error,
                              ZipEncryption encryption = ZipEncryption::ZipCrypto) {
    // The whole package is built in memory and zipped in one piece at the end. The sink is
    // declared before the archive that writes into it, so it is destroyed after it.
    CStringSink sink;
    CArchive archive(sink);
    CVersion header;
    header.m_strCaption = "1.0";
    header.m_nValue = 1;
    archive.WriteObject(&header);
    // The count goes between the header and the entries. It is stored in 32 bits while the loop
    // runs to the full `count`, so `count` must fit in them.
    archive.WriteCount(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        CObjData entry = makeEntry(i);
        // Set here from the lines themselves, so `makeEntry` need not fill it in and whatever it
        // put there is replaced: an entry with three lines is written with 3.
        entry.m_nLineCount = static_cast<std::int32_t>(entry.m_lines.size());
        archive.WriteObject(&entry);
    }
    // Must come before sink.Data() is read, or bytes the archive still holds would be missing from
    // the member.
    archive.Flush();
    return WriteSingleMemberZip(path, "data.bin", sink.Data(), std::string(kDefaultPackagePassword),
                                encryption, error);
}

// Entry i of ordinary text: a caption of one or two phrases and two or three lines of three to
// five, each phrase two or three everyday words. Phrases recur as in prose, so the member
// compresses about 4:1, not as a run of one word does.
inline CObjData RealisticEntry(std::size_t i) {
    // Both the words and their order decide what is drawn: adding, removing or moving one changes
    // the generated text, and results measured before and after are no longer on the same data.
    static const char* const kWords[] = {
        "the",       "of",        "and",     "to",       "in",      "is",        "you",
        "that",      "it",        "he",      "was",      "for",     "on",        "are",
        "as",        "with",      "his",     "they",     "at",      "be",        "this",
        "have",      "from",      "or",      "one",      "had",     "by",        "word",
        "but",       "not",       "what",    "all",      "were",    "we",        "when",
        "your",      "can",       "said",    "there",    "use",     "each",      "which",
        "she",       "do",        "how",     "their",    "if",      "will",      "up",
        "other",     "about",     "out",     "many",     "then",    "them",      "these",
        "so",        "some",      "her",     "would",    "make",    "like",      "him",
        "into",      "time",      "has",     "look",     "two",     "more",      "write",
        "go",        "see",       "number",  "no",       "way",     "could",     "people",
        "my",        "than",      "first",   "water",    "been",    "call",      "who",
        "oil",       "its",       "now",     "find",     "long",    "down",      "day",
        "did",       "get",       "come",    "made",     "may",     "part",      "over",
        "new",       "sound",     "take",    "only",     "little",  "work",      "know",
        "place",     "year",      "live",    "me",       "back",    "give",      "most",
        "very",      "after",     "thing",   "our",      "just",    "name",      "good",
        "sentence",  "man",       "think",   "say",      "great",   "where",     "help",
        "through",   "much",      "before",  "line",     "right",   "too",       "mean",
        "old",       "any",       "same",    "tell",     "boy",     "follow",    "came",
        "want",      "show",      "also",    "around",   "form",    "three",     "small",
        "set",       "put",       "end",     "does",     "another", "well",      "large",
        "must",      "big",       "even",    "such",     "because", "turn",      "here",
        "why",       "ask",       "went",    "men",      "read",    "need",      "land",
        "different", "home",      "us",      "move",     "try",     "kind",      "hand",
        "picture",   "again",     "change",  "off",      "play",    "spell",     "air",
        "away",      "animal",    "house",   "point",    "page",    "letter",    "mother",
        "answer",    "found",     "study",   "still",    "learn",   "should",    "America",
        "world",     "high",      "every",   "near",     "add",     "food",      "between",
        "own",       "below",     "country", "plant",    "last",    "school",    "father",
        "keep",      "tree",      "never",   "start",    "city",    "earth",     "eye",
        "light",     "thought",   "head",    "under",    "story",   "saw",       "left",
        "few",       "while",     "along",   "might",    "close",   "something", "seem",
        "next",      "hard",      "open",    "example",  "begin",   "life",      "always",
        "those",     "both",      "paper",   "together", "got",     "group",     "often",
        "run",       "important", "until",   "children", "side",    "feet",      "car",
        "mile",      "night",     "walk",    "white"};
    constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
    // An entry draws 7 to 17 phrases (1 or 2 for the caption, then 2 or 3 lines of 3 to 5), 11.5
    // on average, so about 134 entries draw as many as the pool holds. A larger pool means less
    // repetition and weaker compression.
    constexpr std::size_t kPhraseCount = 1536;
    // A small generator, seeded by `seed`: any entry can be made alone, and every run alike.
    const auto generator = [](std::uint64_t seed) {
        // The state must not be zero, since the shifts and XORs below would keep it zero for good.
        // The `+ 1` keeps seed 0 from giving that. Each returned function carries its own state,
        // so generators do not disturb one another.
        return [state = (seed + 1) * 0x9E3779B97F4A7C15ull](std::size_t bound) mutable {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            // The shift by 33 keeps the upper 31 bits of the product, which are better mixed than
            // the low ones. `bound` must not be zero; a bound of 2 gives 0 or 1.
            return static_cast<std::size_t>((state * 0x2545F4914F6CDD1Dull) >> 33) % bound;
        };
    };
    // Built once, at the first call, and shared by all later ones, so the first entry made also
    // bears the cost of the pool.
    static const std::vector<std::string> kPhrases = [&] {
        auto next = generator(kPhraseCount);
        std::vector<std::string> phrases(kPhraseCount);
        for (std::string& phrase : phrases) {
            const std::size_t count = 2 + next(2);
            for (std::size_t w = 0; w < count; ++w)
                phrase += std::string(w > 0 ? " " : "") + kWords[next(kWordCount)];
        }
        return phrases;
    }();
    // Caption, line count and lines all draw from this one sequence, so adding or reordering a
    // draw changes everything after it in the entry.
    auto next = generator(i);
    const auto phrases = [&](std::size_t count) {
        std::string text;
        for (std::size_t p = 0; p < count; ++p)
            text += (p > 0 ? " " : "") + kPhrases[next(kPhraseCount)];
        return text;
    };
    CObjData entry;
    entry.m_strCaption = phrases(1 + next(2));
    const std::size_t lines = 2 + next(2);
    for (std::size_t l = 0; l < lines; ++l)
        entry.m_lines.push_back(phrases(3 + next(3)) + ".");
    // m_nLineCount is not set here; WriteBenchPackage does that before writing.
    return entry;
}
