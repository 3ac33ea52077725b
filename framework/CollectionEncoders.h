// Carries a collection of owned message records across a type tree.
//
// Record collection node, as StoreCompositeSequence writes it:
//   CompositeSequenceType <wire name>, prototype: a new default record
//     CompositeType "item"  - the tree of each record, in the collection's order
#ifndef VEXLOCOMMON_FRAMEWORK_COLLECTION_ENCODERS_H_
#define VEXLOCOMMON_FRAMEWORK_COLLECTION_ENCODERS_H_

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/ServiceException.h"
#include "service_model/UserParameters.h"
#include "service_model/internal/OwnedPointers.h"

namespace ServiceModel {
namespace DataTypes {

// Stores `record` under the name "item" and appends its root to `sequence`. `index` names the
// record's position in an error: a null record throws std::invalid_argument.
void AppendCompositeElement(CompositeSequenceType& sequence, StubProxy::UserParameters* record,
                            std::size_t index);

// A new sequence node named `wireName`, owned by the caller, holding `prototype` (handed over
// with the call) and the tree of each record of [first, last), in order. A null record throws
// std::invalid_argument naming its position; nothing is leaked.
template <typename Iterator>
CompositeSequenceType* StoreCompositeSequence(std::wstring wireName,
                                              std::unique_ptr<StubProxy::UserParameters> prototype,
                                              Iterator first, Iterator last) {
  auto sequence = std::make_unique<CompositeSequenceType>(std::move(wireName), prototype.get());
  prototype.release();  // the sequence owns it now
  sequence->Reserve(static_cast<std::size_t>(std::distance(first, last)));
  std::size_t index = 0;
  for (; first != last; ++first, ++index) AppendCompositeElement(*sequence, *first, index);
  return sequence.release();
}

// Throws the std::invalid_argument of a null record at `index`, for both roads of writing.
[[noreturn]] void RaiseNullRecord(std::size_t index);

// Raises again, from `source`, the kMalformedTree error `fault` that element `index` of the
// collection `wireName` raised, with the description "<wireName> element <index>: <what>",
// where <what> is the fault's own description.
[[noreturn]] void RaiseInElement(const char* source, const wchar_t* wireName, std::size_t index,
                                 const ServiceException& fault);

// Deletes the records `collection` holds (skipping null), then appends one new Record per
// element of `node`, read by its own InitFrom. `node` stays the caller's. If a record's
// reading throws, that record is freed and the records read before it stay in the collection.
// A ServiceException kMalformedTree is raised again from `source` with the collection's wire
// name and the record's position (RaiseInElement), still kMalformedTree; every other exception
// (kUnequalKeyValueCount among them) passes unchanged.
template <typename Record>
void InitCompositeSequence(CompositeSequenceType* node, std::vector<Record*>& collection,
                           const char* source, const wchar_t* wireName) {
  Internal::DeleteAll(collection);
  collection.reserve(node->Size());
  std::size_t index = 0;
  for (auto element = node->BeginIterator(); element != node->EndIterator(); ++element, ++index) {
    auto record = std::make_unique<Record>();
    try {
      record->InitFrom(*element);
    } catch (const ServiceException& fault) {
      if (fault.GetCode() != kMalformedTree) throw;
      RaiseInElement(source, wireName, index, fault);
    }
    collection.push_back(record.release());  // reserved above: push_back cannot throw
  }
}

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_FRAMEWORK_COLLECTION_ENCODERS_H_
