// Private: the .DBF table file format (header, field descriptors, record encoding).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os_file.h"
#include "tx/store/record.h"

namespace tx::dbf {

// Header bytes as this store uses them (dBASE III layout, FoxPro-compatible):
//   0      version: 0x03 plain, 0x83 with a .DBT memo file
//   1..3   date of last update (YY since 1900, MM, DD)
//   4..7   record count (little endian)
//   8..9   header length: 32 + 32 * fields + 1
//   10..11 record length: 1 (deletion flag) + field widths
//   16..19 change counter: +1 on every append, replace, delete, recall, pack and zap
//          (bytes reserved for multi-user use in the dBASE layout; other tools ignore them)
//   20     flags: bit 0 = this file was replaced by a pack or zap (open it again by name)
//   21..24 generation: new random value at create, pack and zap; index files record it
//   29     language (code page) byte: 0x02 = code page 850
// then one 32-byte descriptor per field (name, type, width, decimals; C fields wider than 255
// keep the high byte of the width in the decimals byte), 0x0D, the records (' ' or '*' and
// the field bytes) and 0x1A.
constexpr int kHeaderFixed = 32;
constexpr uint8_t kLangCp850 = 0x02;
constexpr uint8_t kFlagReplaced = 0x01;

struct Header {
  uint8_t version = 0x03;
  uint32_t recCount = 0;
  uint16_t headerLen = 0;
  uint16_t recLen = 0;
  uint32_t counter = 0;
  uint8_t flags = 0;
  uint32_t generation = 0;
  uint8_t lang = kLangCp850;

  // Parses the fixed 32 bytes (no validation beyond what they alone tell).
  static Header parse(const unsigned char* b);
  void write(unsigned char* b) const;  // the fixed 32 bytes, with today's date
};

// The whole header block (fixed part, descriptors, terminator) for a new table.
std::string makeHeader(const Layout& layout, uint32_t recCount, uint32_t generation);
// Validates the layout a table is created with; empty when fine, else the message.
std::string checkLayout(const Layout& layout);

// Reads and validates the header and field descriptors of an open file. `name` is used in
// messages. Returns an empty message when the header is sound.
std::string readHeader(const os::File& f, const std::string& name, Header* h, Layout* layout);

// Checks one stored record (flag byte and field bytes; `raw` holds layout's record length):
// empty when sound, else the cause ("campo VALOR: número inválido"). A blank field is sound.
std::string checkRecord(const Layout& layout, std::string_view raw);

// Record field codec. Raw bytes are code page 850 as stored.
Value decode(const FieldDef& f, std::string_view raw);  // memo fields give "" (see memo_file)
// Encodes into exactly f.width bytes at `out`; on a value that does not fit, returns the
// message and leaves `out` unchanged.
std::string encode(const FieldDef& f, const Value& v, char* out);

uint32_t newGeneration();

}  // namespace tx::dbf
