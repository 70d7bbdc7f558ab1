/*
 * Moves little-endian integers and byte runs in and out of buffers behind an offset that advances
 * only on success. ByteReader and ByteWriter compare the room left with the whole size of a field
 * before they touch the span, so a field is never read or written in part. ByteBuilder grows its
 * own vector instead, and borrows a short-lived ByteWriter when it has to overwrite bytes already
 * appended.
 */
#include "common/byte_reader.h"

#include <algorithm>

namespace qv71t {

bool ByteReader::readU8(std::uint8_t& out) {
    if (!has(1)) {
        return false;
    }
    out = data_[offset_++];
    return true;
}

bool ByteReader::readU16(std::uint16_t& out) {
    if (!has(2)) {
        return false;
    }
    // The low byte comes first: 34 12 reads as 0x1234.
    out = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
}

bool ByteReader::readU32(std::uint32_t& out) {
    if (!has(4)) {
        return false;
    }
    // Each byte is widened to unsigned 32 bits before the shift. Left as int, a top byte of 0x80
    // or more would be shifted into the sign bit.
    out = static_cast<std::uint32_t>(data_[offset_]) |
          (static_cast<std::uint32_t>(data_[offset_ + 1]) << 8) |
          (static_cast<std::uint32_t>(data_[offset_ + 2]) << 16) |
          (static_cast<std::uint32_t>(data_[offset_ + 3]) << 24);
    offset_ += 4;
    return true;
}

bool ByteReader::readI32(std::int32_t& out) {
    // Reading into a local leaves the caller's value untouched when too few bytes are left.
    std::uint32_t raw = 0;
    if (!readU32(raw)) {
        return false;
    }
    // The bit pattern is kept, so FF FF FF FF becomes -1.
    out = static_cast<std::int32_t>(raw);
    return true;
}

bool ByteReader::readBytes(std::span<std::uint8_t> out) {
    if (!has(out.size())) {
        return false;
    }
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset_), out.size(), out.begin());
    offset_ += out.size();
    return true;
}

bool ByteReader::view(std::size_t n, std::span<const std::uint8_t>& out) {
    if (!has(n)) {
        // Clears the caller's span so that a view from an earlier call is not mistaken for this
        // result. The integer reads leave their output alone on failure.
        out = {};
        return false;
    }
    // The view points into the reader's buffer and is valid only as long as that buffer is.
    out = data_.subspan(offset_, n);
    offset_ += n;
    return true;
}

bool ByteReader::skip(std::size_t n) {
    if (!has(n)) {
        return false;
    }
    offset_ += n;
    return true;
}

bool ByteReader::seek(std::size_t offset) {
    // An offset equal to the size is allowed and means the end. Anything larger would make the
    // unsigned subtraction in has() wrap round and let later reads through.
    if (offset > data_.size()) {
        return false;
    }
    offset_ = offset;
    return true;
}

bool ByteWriter::writeU8(std::uint8_t value) {
    if (!has(1)) {
        return false;
    }
    data_[offset_++] = value;
    return true;
}

bool ByteWriter::writeU16(std::uint16_t value) {
    if (!has(2)) {
        return false;
    }
    data_[offset_] = static_cast<std::uint8_t>(value & 0xFF);
    data_[offset_ + 1] = static_cast<std::uint8_t>(value >> 8);
    offset_ += 2;
    return true;
}

bool ByteWriter::writeU32(std::uint32_t value) {
    if (!has(4)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // Byte i takes bits 8*i and up, so 0x12345678 is stored as 78 56 34 12.
        data_[offset_ + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    offset_ += 4;
    return true;
}

bool ByteWriter::writeI32(std::int32_t value) {
    return writeU32(static_cast<std::uint32_t>(value));
}

bool ByteWriter::writeBytes(std::span<const std::uint8_t> bytes) {
    if (!has(bytes.size())) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ += bytes.size();
    return true;
}

bool ByteWriter::fill(std::size_t n, std::uint8_t value) {
    if (!has(n)) {
        return false;
    }
    std::fill_n(data_.begin() + static_cast<std::ptrdiff_t>(offset_), n, value);
    offset_ += n;
    return true;
}

bool ByteWriter::seek(std::size_t offset) {
    if (offset > data_.size()) {
        return false;
    }
    offset_ = offset;
    return true;
}

void ByteBuilder::appendU16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteBuilder::appendU32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void ByteBuilder::appendI32(std::int32_t value) {
    appendU32(static_cast<std::uint32_t>(value));
}

void ByteBuilder::appendBytes(std::span<const std::uint8_t> bytes) {
    // The span must not point into this builder's own vector: a range insert does not allow it,
    // and growth may move the storage.
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteBuilder::appendFill(std::size_t n, std::uint8_t value) {
    bytes_.insert(bytes_.end(), n, value);
}

bool ByteBuilder::patchU16(std::size_t offset, std::uint16_t value) {
    // The writer sees the vector's storage as it is now, so it must not outlive a later append.
    ByteWriter w(bytes_);
    // The && matters: after a refused seek the writer still stands at offset 0, and writing would
    // overwrite the start. With 4 bytes and offset 3, seek succeeds but writeU16 finds one byte
    // left and returns false.
    return w.seek(offset) && w.writeU16(value);
}

bool ByteBuilder::patchU32(std::size_t offset, std::uint32_t value) {
    ByteWriter w(bytes_);
    return w.seek(offset) && w.writeU32(value);
}

} // namespace qv71t
