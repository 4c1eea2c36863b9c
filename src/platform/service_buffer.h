// ServiceBuffer: the bytes of a shared block that the service gives to a client. It moves
// with the message that carries it: whoever holds the object holds the block, and writing
// it to a queue consumes it, so no code can touch a block after handing it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace quince {

// The largest block a queue message carries.
inline constexpr std::size_t kMaxServiceBuffer = 65536;

// An allocator whose new bytes are left as they come: a block that its maker fills at once
// need not be cleared first (a delivery of 9,999 notes is 5 MB).
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(at)) U;
    else
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Whether a new block starts cleared, or is left for its maker to fill every byte of.
enum class BlockFill { kCleared, kFilledByMaker };

class ServiceBuffer {
  using Bytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

 public:
  ServiceBuffer() = default;
  explicit ServiceBuffer(std::size_t size) : bytes_(size, 0) {}
  ServiceBuffer(std::size_t size, BlockFill fill)
      : bytes_(fill == BlockFill::kCleared ? Bytes(size, 0) : Bytes(size)) {}
  ServiceBuffer(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}

  ServiceBuffer(ServiceBuffer&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
  }
  ServiceBuffer& operator=(ServiceBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    return *this;
  }
  ServiceBuffer(const ServiceBuffer&) = delete;
  ServiceBuffer& operator=(const ServiceBuffer&) = delete;

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

  // Little-endian fields at a byte offset; reads past the end give 0, writes are dropped.
  std::uint16_t U16(std::size_t offset) const { return Read<std::uint16_t>(offset); }
  std::uint32_t U32(std::size_t offset) const { return Read<std::uint32_t>(offset); }
  void SetU16(std::size_t offset, std::uint16_t value) { Write(offset, value); }
  void SetU32(std::size_t offset, std::uint32_t value) { Write(offset, value); }

  // Keeps only the first size bytes.
  void Truncate(std::size_t size) {
    if (size < bytes_.size()) bytes_.resize(size);
  }

  // Gives up the block (the platform's "free your view").
  void Free() { Bytes().swap(bytes_); }

 private:
  template <class T>
  T Read(std::size_t offset) const {
    T value{};
    if (offset + sizeof value <= bytes_.size()) std::memcpy(&value, &bytes_[offset], sizeof value);
    return value;
  }
  template <class T>
  void Write(std::size_t offset, T value) {
    if (offset + sizeof value <= bytes_.size()) std::memcpy(&bytes_[offset], &value, sizeof value);
  }

  Bytes bytes_;
};

}  // namespace quince
