/// \file
/// The two wire forms of a type tree: a compact binary form for transport and a JSON form for
/// people and tools. Both carry every node class of the library, names and texts exactly, and
/// are the same on every platform (texts are UTF-8 on the wire whatever wchar_t is). The
/// layout of each is described byte by byte in docs/wire-format.md.
///
/// ```
/// std::unique_ptr<ServiceType> tree(request.StoreTo(nullptr));
/// std::string bytes = EncodeBinary(*tree);            // send these
/// ...
/// std::unique_ptr<ServiceType> received = DecodeBinary(bytes);  // on the other side
/// BrowseService::StartBrowseIn request;
/// request.InitFrom(received.get());
/// ```
///
/// The decoders are meant for bytes from anyone: the binary one accepts exactly one encoding of
/// each tree, the JSON one any member order and whitespace but nothing outside the schema; both
/// refuse everything else with a ServiceException and stop at the receiver's limits before
/// allocating past them. A refused input leaves nothing allocated behind. Neither encoders nor
/// decoders recurse along a tree's depth.
#ifndef VEXLOCOMMON_SERVICE_MODEL_WIRE_H_
#define VEXLOCOMMON_SERVICE_MODEL_WIRE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Export.h"
#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// What a decoder takes at most. An input past any of them is refused with kLimitExceeded.
/// The encoders write trees of any size and depth: a deep tree may well be written that the
/// default limits then refuse to read.
struct WireLimits {
  /// Levels below the root (the root is level 0). A node is one level below its parent when
  /// it is a child, a dictionary part, a wrapped node or a sequence element.
  std::size_t maxDepth = 100;
  /// Nodes, root included, and the values of every SequenceType: an empty text is one byte on
  /// the wire but a whole std::wstring in memory.
  std::size_t maxNodes = 1000000;
  /// Size of the input in bytes.
  std::size_t maxBytes = 64 * 1024 * 1024;
};

/// The binary form of `tree`. Throws kUnencodableTree for a node of a class of the caller's own
/// or a text that is no Unicode (a lone surrogate); std::bad_alloc passes through.
SERVICEMODEL_API std::string EncodeBinary(const ServiceType& tree);

/// The tree that `bytes` encode, owned by the caller. Throws kMalformedEncoding for bytes that
/// are no encoding of a tree and kLimitExceeded past `limits`, with the byte offset of the
/// fault in the description.
SERVICEMODEL_API std::unique_ptr<ServiceType> DecodeBinary(std::string_view bytes,
                                                           const WireLimits& limits = WireLimits());

/// The name of the root of the tree that `bytes` encode in the binary form, read without the
/// tree: only the header, the root's tag and its name are checked (kMalformedEncoding
/// otherwise), so that a receiver can choose what reads the rest. The whole input is not.
SERVICEMODEL_API std::wstring PeekRootName(std::string_view bytes);

/// The JSON form of `tree`: one object per node, with no whitespace. Throws as EncodeBinary.
SERVICEMODEL_API std::string EncodeJson(const ServiceType& tree);

/// The tree that `json` describes, owned by the caller. Member order and whitespace are free;
/// anything else that is not the schema is refused with kMalformedEncoding (a byte order mark,
/// duplicate or unknown keys, text after the closing brace), with line and column.
SERVICEMODEL_API std::unique_ptr<ServiceType> DecodeJson(std::string_view json,
                                                         const WireLimits& limits = WireLimits());

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_WIRE_H_
