/*
 * Turns failures in writing or reading a wire form into ServiceException. When writing, the
 * WriteText overloads encode a node's text and describe the node only if encoding fails. When
 * reading, WireBudget's inline counters call the raisers here once a limit is passed. Both paths
 * end in RaiseWire.
 */
#include "service_model/internal/WireSupport.h"

#include "service_model/ServiceException.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/QuotedInput.h"
#include "service_model/internal/Utf8.h"

namespace ServiceModel {
namespace Internal {
void RaiseWire(const char* source, long code, const std::wstring& what) {
  // The constructor takes the message first, unlike this function's own parameter order.
  throw ServiceException(what, source, code);
}

std::wstring DescribeNode(const DataTypes::ServiceType& node, std::size_t depth) {
  return DescribeNode(KindOf(node), node.GetName(), depth);
}

std::wstring DescribeNode(NodeKind kind, std::wstring_view name, std::size_t depth) {
  return Widen(KindName(kind)) + L" " + QuoteInput(std::wstring(name)) + L" at depth " +
         std::to_wstring(depth);
}

std::size_t WriteText(char* out, std::wstring_view text, const DataTypes::ServiceType& node,
                      std::size_t depth, const char* role, const char* source) {
  return WriteText(out, text, KindOf(node), node.GetName(), depth, role, source);
}

std::size_t WriteText(char* out, std::wstring_view text, NodeKind kind, std::wstring_view name,
                      std::size_t depth, const char* role, const char* source) {
  std::size_t bad = 0;
  // Encoding stops at the first bad unit, so `out` may already hold the bytes before it when this
  // raises.
  const std::size_t length = WriteExactUtf8(out, text, &bad);
  if (length == kNotUnicode) {
    // `bad` is set only on this path: for "ab" followed by a lone 0xD800 it is 2, so text[bad] is
    // in range.
    RaiseWire(source, kUnencodableTree,
              L"the " + Widen(role) + L" of " + DescribeNode(kind, name, depth) +
                  L" holds code unit " + QuoteInput(std::wstring(1, text[bad])) + L" at index " +
                  std::to_wstring(bad) +
                  L", which is no Unicode character and cannot be written in UTF-8");
  }
  return length;
}

void WireBudget::CheckSize(std::size_t size) const {
  // An input of exactly maxBytes passes.
  if (size > m_Limits.maxBytes) {
    RaiseWire(m_Source, kLimitExceeded,
              L"the input is " + std::to_wstring(size) + L" bytes long, more than maxBytes " +
                  std::to_wstring(m_Limits.maxBytes));
  }
}

void WireBudget::RaiseDepth(std::size_t depth, const std::wstring& where) const {
  RaiseWire(m_Source, kLimitExceeded,
            where + L": a node at depth " + std::to_wstring(depth) + L", deeper than maxDepth " +
                std::to_wstring(m_Limits.maxDepth));
}

// Values() raises before adding to m_Nodes: with maxNodes 10 and 8 counted, 2 more pass but 3
// raise, since 8 > 10 - 3.
void WireBudget::RaiseNodes(const std::wstring& where) const {
  RaiseWire(m_Source, kLimitExceeded,
            where + L": more than maxNodes " + std::to_wstring(m_Limits.maxNodes) +
                L" nodes and sequence values");
}

}  // namespace Internal
}  // namespace ServiceModel
