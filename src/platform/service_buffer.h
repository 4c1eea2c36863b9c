// ServiceBuffer: the bytes of a shared block that the service gives to a client. It moves
// with the message that carries it: whoever holds the object holds the block, and writing
// it to a queue consumes it, so no code can touch a block after handing it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace quince {

// The largest block a queue message carries.
inline constexpr std::size_t kMaxServiceBuffer = 65536;

// Whether a new block starts cleared, or is left for its maker to fill every byte of (a
// delivery of 9,999 notes is 5 MB, and its blocks are filled as soon as they are made).
enum class BlockFill { kCleared, kFilledByMaker };

class ServiceBuffer {
 public:
  ServiceBuffer() = default;
  explicit ServiceBuffer(std::size_t size) : ServiceBuffer(size, BlockFill::kCleared) {}
  ServiceBuffer(std::size_t size, BlockFill fill)
      : bytes_(size == 0                        ? nullptr
               : fill == BlockFill::kCleared ? std::make_unique<std::uint8_t[]>(size)
                                             : std::make_unique_for_overwrite<std::uint8_t[]>(size)),
        size_(size) {}
  ServiceBuffer(const std::uint8_t* data, std::size_t size)
      : ServiceBuffer(size, BlockFill::kFilledByMaker) {
    if (size != 0) std::memcpy(bytes_.get(), data, size);
  }

  ServiceBuffer(ServiceBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
  ServiceBuffer& operator=(ServiceBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ServiceBuffer(const ServiceBuffer&) = delete;
  ServiceBuffer& operator=(const ServiceBuffer&) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }

  // Little-endian fields at a byte offset; reads past the end give 0, writes are dropped.
  std::uint16_t U16(std::size_t offset) const { return Read<std::uint16_t>(offset); }
  std::uint32_t U32(std::size_t offset) const { return Read<std::uint32_t>(offset); }
  void SetU16(std::size_t offset, std::uint16_t value) { Write(offset, value); }
  void SetU32(std::size_t offset, std::uint32_t value) { Write(offset, value); }

  // Keeps only the first size bytes.
  void Truncate(std::size_t size) {
    if (size < size_) size_ = size;
  }

  // Gives up the block (the platform's "free your view").
  void Free() {
    bytes_.reset();
    size_ = 0;
  }

 private:
  template <class T>
  T Read(std::size_t offset) const {
    T value{};
    if (offset + sizeof value <= size_) std::memcpy(&value, bytes_.get() + offset, sizeof value);
    return value;
  }
  template <class T>
  void Write(std::size_t offset, T value) {
    if (offset + sizeof value <= size_) std::memcpy(bytes_.get() + offset, &value, sizeof value);
  }

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace quince
