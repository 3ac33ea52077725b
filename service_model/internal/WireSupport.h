// What the binary and the JSON wire forms share: their errors, the check of every text they
// write and the count of what a decoder may still take. Private to the library.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_WIRE_SUPPORT_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_WIRE_SUPPORT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "service_model/Wire.h"
#include "service_model/internal/NodeKinds.h"

namespace ServiceModel {
namespace Internal {

// Throws ServiceException(`what`, `source`, `code`).
[[noreturn]] void RaiseWire(const char* source, long code, const std::wstring& what);

// A node as errors name it: its kind, its name as QuoteInput() shows it, and its depth.
std::wstring DescribeNode(const DataTypes::ServiceType& node, std::size_t depth);
// The same for a node that is written without being made: of `kind`, named `name`.
std::wstring DescribeNode(NodeKind kind, std::wstring_view name, std::size_t depth);

// Writes `text`, which belongs to `node` as its `role` ("name", "value", ...), in UTF-8 to
// `out`, which has room for Internal::kMaxUtf8PerUnit bytes per code unit, and returns the
// bytes written; raises kUnencodableTree for a text that UTF-8 cannot carry as Unicode.
std::size_t WriteText(char* out, std::wstring_view text, const DataTypes::ServiceType& node,
                      std::size_t depth, const char* role, const char* source);
// The same for a node of `kind` named `name`, written without being made.
std::size_t WriteText(char* out, std::wstring_view text, NodeKind kind, std::wstring_view name,
                      std::size_t depth, const char* role, const char* source);

// Counts what a decoder has made against its limits, and raises kLimitExceeded at the first
// step past them. `where()` locates the step in the input ("byte 17", "line 2, column 5"); it
// is called only to raise.
class WireBudget {
 public:
  WireBudget(const DataTypes::WireLimits& limits, const char* source) noexcept
      : m_Limits(limits), m_Source(source) {}

  // Refuses an input longer than maxBytes.
  void CheckSize(std::size_t size) const;

  // One more node, at `depth` levels below the root.
  template <typename Where>
  void Node(std::size_t depth, const Where& where) {
    if (depth > m_Limits.maxDepth) RaiseDepth(depth, where());
    Values(1, where);
  }

  // `count` more values of a sequence.
  template <typename Where>
  void Values(std::size_t count, const Where& where) {
    if (count > m_Limits.maxNodes || m_Nodes > m_Limits.maxNodes - count) RaiseNodes(where());
    m_Nodes += count;
  }

 private:
  [[noreturn]] void RaiseDepth(std::size_t depth, const std::wstring& where) const;
  [[noreturn]] void RaiseNodes(const std::wstring& where) const;

  const DataTypes::WireLimits& m_Limits;
  const char* m_Source;
  std::size_t m_Nodes = 0;
};

// Keeps what a decoder reserves ahead of the elements that will fill it within what the input
// can still hold, however deep the containers nest. A container that declares `count`
// elements of at least `least` bytes each is given room for no more of them than the bytes
// left can hold, less what the containers open around it have already claimed for their own
// elements still to come; it grows past that as its elements arrive. So the room reserved and
// not yet filled never exceeds one element per `least` bytes of input, where reserving each
// declared count in full would claim the rest of the input again at every level.
//
//   const std::size_t room = reservations.Claim(count, kLeastNodeBytes, bytesLeft);
//   children.reserve(room);
//   ... for each element that begins while claimed room is left: reservations.Release(least);
class ReservationBudget {
 public:
  // Claims room for up to `count` elements of at least `least` (> 0) bytes, with `left` bytes
  // of input still to read, and returns how many it claimed.
  std::size_t Claim(std::size_t count, std::size_t least, std::size_t left) noexcept {
    const std::size_t free = left > m_Claimed ? left - m_Claimed : 0;
    const std::size_t granted = count < free / least ? count : free / least;
    m_Claimed += granted * least;
    return granted;
  }

  // Gives back `bytes` of what was claimed: an element began, whose bytes the input now
  // holds as read, or a container's room was filled.
  void Release(std::size_t bytes) noexcept { m_Claimed -= bytes; }

 private:
  std::size_t m_Claimed = 0;
};

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_WIRE_SUPPORT_H_
