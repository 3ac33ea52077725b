// A compact byte form of type trees, for the fuzz target: any byte string decodes into some
// tree of the service-model node kinds, and a tree encodes into the bytes that decode back
// into an equal tree (for seed inputs made from real messages).
//
// Byte form of a node: one kind byte (taken modulo 12), then the node's own fields:
//    0 CompositeType          name, count (1 byte), the children
//    1 ScalarType<unsigned>   name, value (4 bytes, little-endian)
//    2 ScalarType<int>        name, value (4 bytes)
//    3 ScalarType<bool>       name, value (low bit of 1 byte)
//    4 ScalarType<wstring>    name, text
//    5 SequenceType<unsigned> name, count, the values (4 bytes each)
//    6 SequenceType<wstring>  name, count, the texts
//    7 AnyTypeServiceType     name, the wrapped node or null
//    8 AnyTypeSequenceType    name, count, the elements: each a name and a wrapped node or null
//    9 DictionaryType         name, keys node or null, values node or null
//   10 CompositeSequenceType  name, prototype (1 byte modulo MessageClassCount() + 1: 0 none,
//                             i a new message of the i-th class of module/MessageClasses.h),
//                             count, the elements: each a name, a count and the children of a
//                             CompositeType
//   11 null, where a node may be missing (the root, a wrapped node, a dictionary's part);
//      elsewhere it reads as an empty CompositeType
// A name or text is a length (1 byte) and that many characters: a byte below 0xF0 is the
// character itself, 0xF0 or above is followed by the character's code (4 bytes).
// Bytes past the end read as zero. Depth, node count and so size are bounded: past the
// bounds, containers are read as empty.
#ifndef VEXLOCOMMON_FUZZ_TREE_CODEC_H_
#define VEXLOCOMMON_FUZZ_TREE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "service_model/ServiceType.h"
#include "service_model/UserParameters.h"

namespace VexloFuzz {

inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxNodes = 2048;

// The tree that `data` describes, owned by the caller; null for a null root.
std::unique_ptr<ServiceModel::DataTypes::ServiceType> DecodeTree(const std::uint8_t* data,
                                                                 std::size_t size);

// The bytes that decode into a tree equal to `root` (null encodes a null root). Throws
// std::length_error for what the form cannot hold: texts or counts past 255, a prototype that
// is no message class, nesting past kMaxDepth.
std::vector<std::uint8_t> EncodeTree(const ServiceModel::DataTypes::ServiceType* root);

// The message classes, by their index in the list of module/MessageClasses.h.
std::size_t MessageClassCount();
// A new default-constructed message of class `index`, owned by the caller.
std::unique_ptr<ServiceModel::StubProxy::UserParameters> NewMessage(std::size_t index);

}  // namespace VexloFuzz

#endif  // VEXLOCOMMON_FUZZ_TREE_CODEC_H_
