#pragma once
// What is done to an image file before the image decoder sees it, for the inputs it mishandles:
// - JPEG: the decoder builds each Huffman table from the 16 code counts of its DHT segment into tables
//   of 256 symbols without checking their sum, so a hostile file could make it write past them; such a
//   table is refused here; and it decodes a scan with tables the file never defined (reading
//   uninitialised memory), so such a scan is refused too.
// - PNG: an empty image data chunk before any other makes the decoder copy zero bytes to a null
//   buffer (empty data chunks carry nothing and are dropped), and it reserves memory for a chunk's
//   declared length before it reads the chunk (a chunk longer than the file is refused).
#include <cstdint>
#include <span>
#include <string>

namespace tessary {

// False with `error` when a Huffman table segment of the file (before or between its scans, whole or
// cut short by the end of the file) has a table class or number out of range or more than 256 codes,
// or when a scan uses a Huffman table not defined before it.
// True for everything else, including what is not a JPEG file (the decoder reports the rest).
bool CheckJpegHuffmanTables(std::span<const uint8_t> bytes, std::string& error);

// Removes the empty IDAT chunks of a PNG file in place. False with `error` when a chunk claims more
// bytes than the file holds (the decoder would first reserve memory for that claim, gigabytes for a
// file of a hundred bytes). True for anything that is not a PNG file.
bool PreparePngChunks(std::string& bytes, std::string& error);

}  // namespace tessary
