// The character-folding table: text made plain ASCII for the official program's files.
#include "tx/store/char_folding.h"

#include <array>
#include <string>

#include "tx/store/codepage.h"

namespace tx {
namespace {

struct BytePair {
  unsigned char from;
  char to;
};

// Single bytes of code page 850 (and, for a few letters, the Windows-1252 byte of the same
// letter), in the order they are applied; a byte listed twice takes its first target.
constexpr std::array<BytePair, 131> kSingleBytes{{
    {0x87, 'c'}, {0x80, 'C'}, {0xA0, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0xC6, 'a'},
    {0x83, 'a'}, {0xB7, 'A'}, {0xB5, 'A'}, {0xC7, 'A'}, {0xB6, 'A'}, {0x8E, 'A'},
    {0x8A, 'e'}, {0x88, 'e'}, {0x82, 'e'}, {0x89, 'e'}, {0x90, 'E'}, {0xD4, 'E'},
    {0xD2, 'E'}, {0xD3, 'E'}, {0x7F, 'E'}, {0xA1, 'i'}, {0x8C, 'i'}, {0x8B, 'i'},
    {0xD6, 'I'}, {0xDE, 'I'}, {0xD7, 'I'}, {0xD8, 'I'}, {0xA2, 'o'}, {0xE4, 'o'},
    {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0xE0, 'O'}, {0xE3, 'a'}, {0xE5, 'O'},
    {0xE2, 'a'}, {0xE1, 'a'}, {0x99, 'O'}, {0xD5, 'O'}, {0x99, 'O'}, {0xA7, 'o'},
    {0xA3, 'u'}, {0x93, 'u'}, {0x81, 'u'}, {0xE9, 'U'}, {0xEB, 'U'}, {0xEA, 'u'},
    {0x9A, 'U'}, {0x97, 'u'}, {0xE9, 'U'}, {0x96, 'u'}, {0x22, ' '}, {0x27, ' '},
    {0x9C, 'L'}, {0xA6, 'A'}, {0x23, ' '}, {0x26, 'e'}, {0x3C, '-'}, {0x3E, '-'},
    {0xFD, '2'}, {0xFC, '3'}, {0x5F, '-'}, {0x9D, 'O'}, {0xAB, ' '}, {0xAC, ' '},
    {0xA4, ' '}, {0xA5, ' '}, {0xA8, ' '}, {0xA9, ' '}, {0xAA, ' '}, {0xAD, ' '},
    {0xAE, ' '}, {0xAF, ' '}, {0xB0, ' '}, {0xB1, ' '}, {0xB2, ' '}, {0xB3, ' '},
    {0xB4, ' '}, {0xB8, ' '}, {0xB9, ' '}, {0xBA, ' '}, {0xBB, ' '}, {0xBC, ' '},
    {0xBD, ' '}, {0xBE, ' '}, {0xBF, ' '}, {0xC0, ' '}, {0xC1, 'A'}, {0xC2, ' '},
    {0xC3, 'A'}, {0xC4, ' '}, {0xC5, ' '}, {0xC8, ' '}, {0xC9, 'E'}, {0xCA, ' '},
    {0xCB, ' '}, {0xCC, ' '}, {0xCD, 'I'}, {0xCE, ' '}, {0xCF, ' '}, {0xD0, ' '},
    {0xD1, ' '}, {0xD5, 'O'}, {0xD9, ' '}, {0xDA, 'e'}, {0xDB, 'e'}, {0xDC, ' '},
    {0xDD, ' '}, {0xDF, ' '}, {0xE6, ' '}, {0xE7, 'c'}, {0xE8, ' '}, {0xEC, ' '},
    {0xED, 'i'}, {0xEE, ' '}, {0xEF, ' '}, {0xF0, ' '}, {0xF1, ' '}, {0xF2, ' '},
    {0xF3, 'o'}, {0xF4, 'E'}, {0xF5, 'o'}, {0xF6, ' '}, {0xF7, ' '}, {0xF8, ' '},
    {0xF9, 'u'}, {0xFA, 'i'}, {0xFB, ' '}, {0xFE, ' '}, {0xFF, ' '},
}};

struct SequencePair {
  const char* from;  // UTF-8
  char to;
};

// UTF-8 sequences of text that was written in code page 850, read as Windows-1252 and stored
// as UTF-8, in the order they are applied.
constexpr std::array<SequencePair, 132> kSequences{{
    {"\xE2\x80\xA1", 'c'}, {"\xE2\x82\xAC", 'C'}, {"\xC2\xA0", 'a'}, {"\xE2\x80\x9E", 'a'},
    {"\xE2\x80\xA6", 'a'}, {"\xC3\x86", 'a'}, {"\xC6\x92", 'a'}, {"\xE2\x80\xB9\xC2\x8D", 'i'},
    {"\xC2\xB7", 'A'}, {"\xC2\xB5", 'A'}, {"\xC3\x87", 'A'}, {"\xC2\xB6", 'A'},
    {"\xC5\xBD", 'A'}, {"\xC3\xA9", 'U'}, {"\xE2\x80\x93", 'u'}, {"\xC5\xA0", 'e'},
    {"\xCB\x86", 'e'}, {"\xE2\x80\x9A", 'e'}, {"\xC2\x90", 'E'}, {"\xC3\x94", 'e'},
    {"\xC3\x92", 'E'}, {"\xC3\x93", 'E'}, {"\xC3\x95", 'O'}, {"\xE2\x84\xA2", 'O'},
    {"\x7F", 'E'}, {"\xE2\x80\xB0", 'e'}, {"\xC2\xA1", 'i'}, {"\xC5\x92", 'i'},
    {"\xC3\x96", 'I'}, {"\xC3\x9E", 'I'}, {"\xC3\x97", 'I'}, {"\xC3\x98", 'I'},
    {"\xC2\xA2", 'o'}, {"\xC3\xA4", 'o'}, {"\xE2\x80\x9C", 'o'}, {"\xE2\x80\x9D", 'o'},
    {"\xE2\x80\xA2", 'o'}, {"\xC3\xA0", 'O'}, {"\xC3\xA3", 'a'}, {"\xC3\xA5", 'O'},
    {"\xC3\xA2", 'a'}, {"\xE2\x84\xA2", 'O'}, {"\xC2\xA3", 'L'}, {"\xE2\x80\x9C", 'u'},
    {"\xC2\x81", 'u'}, {"\xC3\xA9", 'U'}, {"\xC3\xAB", 'U'}, {"\xC3\xAA", 'e'},
    {"\xC5\xA1", 'U'}, {"\xE2\x80\x94", 'u'}, {"\xE2\x80\xA1", 'c'}, {"\xE2\x82\xAC", 'C'},
    {"\x22", ' '}, {"\x27", ' '}, {"\xC2\xA7", 'o'}, {"\xC2\xA6", 'A'},
    {"\x23", ' '}, {"\x26", 'e'}, {"\x3C", '-'}, {"\x3E", '-'},
    {"\xC3\xBD", '2'}, {"\xC3\xBC", '3'}, {"\x5F", '-'}, {"\xC2\xAB", ' '},
    {"\xC2\xAC", ' '}, {"\xC2\xA4", ' '}, {"\xC2\xA5", ' '}, {"\xC2\xA8", ' '},
    {"\xC2\xA9", ' '}, {"\xC2\xAA", ' '}, {"\xC2\xAD", ' '}, {"\xC2\xAE", ' '},
    {"\xC2\xAF", ' '}, {"\xC2\xB0", ' '}, {"\xC2\xB1", ' '}, {"\xC2\xB2", ' '},
    {"\xC2\xB3", ' '}, {"\xC2\xB4", ' '}, {"\xC2\xB8", ' '}, {"\xC2\xB9", ' '},
    {"\xC2\xBA", ' '}, {"\xC2\xBB", ' '}, {"\xC2\xBC", ' '}, {"\xC2\xBD", ' '},
    {"\xC2\xBE", ' '}, {"\xC2\xBF", ' '}, {"\xC3\x80", ' '}, {"\xC3\x81", 'A'},
    {"\xC3\x82", ' '}, {"\xC3\x83", 'A'}, {"\xC3\x84", ' '}, {"\xC3\x85", ' '},
    {"\xC3\x88", ' '}, {"\xC3\x89", 'E'}, {"\xC3\x8A", ' '}, {"\xC3\x8B", ' '},
    {"\xC3\x8C", ' '}, {"\xC3\x8D", 'I'}, {"\xC3\x8E", ' '}, {"\xC3\x8F", ' '},
    {"\xC3\x90", ' '}, {"\xC3\x91", ' '}, {"\xC3\x95", 'O'}, {"\xC3\x99", ' '},
    {"\xC3\x9A", 'e'}, {"\xC3\x9B", 'e'}, {"\xC3\x9C", ' '}, {"\xC3\x9D", ' '},
    {"\xC3\x9F", ' '}, {"\xC3\xA1", 'a'}, {"\xC3\xA6", ' '}, {"\xC3\xA7", 'c'},
    {"\xC3\xA8", ' '}, {"\xC3\xAC", ' '}, {"\xC3\xAD", 'i'}, {"\xC3\xAE", ' '},
    {"\xC3\xAF", ' '}, {"\xC3\xB0", ' '}, {"\xC3\xB1", ' '}, {"\xC3\xB2", ' '},
    {"\xC3\xB3", 'o'}, {"\xC3\xB4", 'E'}, {"\xC3\xB5", 'o'}, {"\xC3\xB6", ' '},
    {"\xC3\xB7", ' '}, {"\xC3\xB8", ' '}, {"\xC3\xB9", 'u'}, {"\xC3\xBA", 'i'},
    {"\xC3\xBB", ' '}, {"\xC3\xBE", ' '}, {"\xC3\xBF", ' '}, {"\xC5\x93", 'L'},
}};

void replaceAll(std::string& s, std::string_view from, char to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), 1, to);
    pos += 1;
  }
}

}  // namespace

std::string MATCAR(std::string_view raw) {
  std::string s(raw);
  // Multi-byte sequences first: folding single bytes first would rewrite the lead bytes of the
  // sequences before they could match.
  for (const auto& p : kSequences) replaceAll(s, p.from, p.to);
  // Each byte takes the target of its first pair, exactly as applying the pairs in order does.
  std::array<char, 256> map{};
  for (int b = 0; b < 256; ++b) map[b] = static_cast<char>(b);
  std::array<bool, 256> taken{};
  for (const auto& p : kSingleBytes) {
    if (taken[p.from]) continue;
    taken[p.from] = true;
    map[p.from] = p.to;
  }
  for (auto& c : s) {
    c = map[static_cast<unsigned char>(c)];
    // Whatever the table does not name still leaves as plain ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
  }
  return s;
}

std::string foldToAscii(std::string_view utf8) { return MATCAR(utf8ToCp850(utf8)); }

}  // namespace tx
