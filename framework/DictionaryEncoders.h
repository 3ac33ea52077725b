// Carries a map of named values across a type tree.
//
// Dictionary node, as StoreDictionary writes it:
//   DictionaryType <wire name>
//     keys:   SequenceType<std::wstring> "keys"  - the keys, in the map's (ascending) order
//     values: AnyTypeSequenceType "values"       - one AnyTypeServiceType "value" per key, at
//                                                   the key's index, wrapping a copy of the
//                                                   value's node (or none for an empty value)
#ifndef VEXLOCOMMON_FRAMEWORK_DICTIONARY_ENCODERS_H_
#define VEXLOCOMMON_FRAMEWORK_DICTIONARY_ENCODERS_H_

#include <map>
#include <string>

#include "service_model/AnyType.h"
#include "service_model/DictionaryType.h"

namespace ServiceModel {
namespace DataTypes {

using Dictionary = std::map<std::wstring, AnyType>;

// A new dictionary node named `wireName`, owned by the caller, holding both sequences even
// when `map` is empty. `map` is not changed (AnyType::StoreTo merely asks for a non-const
// object).
// The names "keys", "values" and "value", and a `wireName` the node library shares, are its
// shared strings.
DictionaryType* StoreDictionary(const wchar_t* wireName, Dictionary& map);

// Refills `map` from `node`, which stays the caller's and is neither kept nor changed: the map
// then holds exactly the node's distinct keys, the last of duplicate keys winning, each value a
// copy independent of the tree.
//
// Errors, raised before the map is touched:
// - ServiceException kUnequalKeyValueCount (201), "The number of key and value elements must
//   be equal", when the two sequences differ in length;
// - ServiceException kMalformedTree (202) for a null node, or keys or values that are missing
//   or of another kind.
// If copying a value throws, the entries filled before it stay in the map.
void InitDictionary(DictionaryType* node, Dictionary& map);

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_FRAMEWORK_DICTIONARY_ENCODERS_H_
