// Bounds-checked little-endian reading and writing of byte buffers.
//
// Every read and write returns false instead of touching memory outside the
// buffer; bounds checks are written as `n > size - offset` so they cannot
// overflow. Parsers read records field by field through these classes and never
// cast structs over buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv71t {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool readU8(std::uint8_t& out);
    bool readU16(std::uint16_t& out);
    bool readU32(std::uint32_t& out);
    bool readI32(std::int32_t& out);
    bool readBytes(std::span<std::uint8_t> out);
    // A view of the next n bytes without copying; empty and false when short.
    bool view(std::size_t n, std::span<const std::uint8_t>& out);
    bool skip(std::size_t n);
    bool seek(std::size_t offset);

    std::size_t offset() const { return offset_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - offset_; }
    bool atEnd() const { return offset_ == data_.size(); }

private:
    bool has(std::size_t n) const { return n <= data_.size() - offset_; }

    std::span<const std::uint8_t> data_;
    std::size_t offset_ = 0;
};

// Writes into a buffer of fixed size.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> data) : data_(data) {}

    bool writeU8(std::uint8_t value);
    bool writeU16(std::uint16_t value);
    bool writeU32(std::uint32_t value);
    bool writeI32(std::int32_t value);
    bool writeBytes(std::span<const std::uint8_t> bytes);
    bool fill(std::size_t n, std::uint8_t value);
    bool seek(std::size_t offset);

    std::size_t offset() const { return offset_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - offset_; }

private:
    bool has(std::size_t n) const { return n <= data_.size() - offset_; }

    std::span<std::uint8_t> data_;
    std::size_t offset_ = 0;
};

// Appends to a growing vector; used where the final size is not known up front.
class ByteBuilder {
public:
    void appendU8(std::uint8_t value) { bytes_.push_back(value); }
    void appendU16(std::uint16_t value);
    void appendU32(std::uint32_t value);
    void appendI32(std::int32_t value);
    void appendBytes(std::span<const std::uint8_t> bytes);
    void appendFill(std::size_t n, std::uint8_t value);
    // Overwrites bytes already appended; false when [offset, offset + 2) is not inside.
    bool patchU16(std::size_t offset, std::uint16_t value);
    bool patchU32(std::size_t offset, std::uint32_t value);

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace qv71t
