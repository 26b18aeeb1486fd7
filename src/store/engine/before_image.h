// Private: the before-image of the one record change in flight, kept beside its table.
#pragma once

#include <cstdint>
#include <string>

#include "os_file.h"

namespace tx::beforeimage {

// What a writer records before it writes a record in place: the table's generation, the odd
// change counter of the change, the record number and the record's bytes before and after.
// A terminal that finds the counter odd (the writer died) puts the before bytes back unless
// the record already holds the after bytes whole: after any kill a record is wholly old or
// wholly new.
//
// File layout (little endian): "TXANT01\n", generation, counter, record number, record length,
// checksum of everything after it, then the before and the after bytes.
struct Image {
  uint32_t generation = 0;
  uint32_t counter = 0;
  uint32_t recno = 0;
  std::string before, after;
};

// "dir/IMP0922.DBF" -> "dir/IMP0922.ANT" (the extension's case follows the table's).
std::string pathFor(const std::string& dbfPath);
os::Err write(const os::File& f, const Image& image);
// False when the file holds no whole image for records of `recLen` bytes.
bool read(const os::File& f, uint32_t recLen, Image* out);

}  // namespace tx::beforeimage
