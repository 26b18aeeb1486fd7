// Private: the .DBT memo file (dBASE III layout, 512-byte blocks).
#pragma once

#include <cstdint>
#include <string>

#include "os_file.h"

namespace tx::memo {

constexpr uint32_t kBlock = 512;

// Block 0: bytes 0..3 the next free block (little endian), byte 16 version 0x03. A memo is
// its code page 850 text followed by 0x1A 0x1A, starting at a block boundary; the table field
// holds the block number as ten right-aligned digits (blank for no memo).
std::string emptyFile();

// Reads the memo at `block` (cp850 bytes). Empty for block 0 or an unreadable block.
std::string read(const os::File& f, uint32_t block);
// Writes `text` (cp850), reusing `oldBlock` when the new text fits in its blocks. Returns the
// block written (0 for empty text) or sets *err.
uint32_t write(const os::File& f, uint32_t oldBlock, const std::string& text, std::string* err);

}  // namespace tx::memo
