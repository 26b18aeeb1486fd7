// Collation "PT850": upper-casing and sort weights of code page 850 letters.
#include "collation.h"

#include <array>

namespace tx::pt850 {
namespace {

struct Tables {
  std::array<unsigned char, 256> up{}, low{}, weight{};
  Tables() {
    for (int i = 0; i < 256; ++i) up[i] = low[i] = weight[i] = (unsigned char)i;
    for (int c = 'a'; c <= 'z'; ++c) {
      up[c] = (unsigned char)(c - 32);
      low[c - 32] = (unsigned char)c;
    }
    // lower, upper pairs of code page 850
    const unsigned char pairs[][2] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
        {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
        {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
        {0xA4, 0xA5}, {0xC6, 0xC7}, {0xE4, 0xE5}, {0xD0, 0xD1}, {0xE7, 0xE8}, {0xEC, 0xED},
    };
    for (auto& p : pairs) {
      up[p[0]] = p[1];
      low[p[1]] = p[0];
    }
    // base letters (lower-case form) of the accented lower-case letters
    const unsigned char base[][2] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
        {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'},
        {0x8D, 'i'}, {0x91, 'a'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'},
        {0x97, 'u'}, {0x98, 'y'}, {0x9B, 'o'}, {0xA0, 'a'}, {0xA1, 'i'}, {0xA2, 'o'},
        {0xA3, 'u'}, {0xA4, 'n'}, {0xC6, 'a'}, {0xE4, 'o'}, {0xD0, 'd'}, {0xE7, 't'},
        {0xEC, 'y'}, {0xE1, 's'},
    };
    for (auto& b : base) {
      weight[b[0]] = b[1];
      if (up[b[0]] != b[0]) weight[up[b[0]]] = (unsigned char)(b[1] - 32);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

unsigned char upper(unsigned char c) { return tables().up[c]; }
unsigned char lower(unsigned char c) { return tables().low[c]; }
unsigned char weight(unsigned char c) { return tables().weight[c]; }

std::string upper(std::string_view s) {
  const auto& t = tables();
  std::string r(s);
  for (auto& c : r) c = char(t.up[(unsigned char)c]);
  return r;
}

void toWeights(std::string& key) {
  const auto& t = tables();
  for (auto& c : key) c = char(t.weight[(unsigned char)c]);
}

}  // namespace tx::pt850
