#include "framework/DictionaryEncoders.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/ReadFaults.h"
#include "framework/TreeReader.h"
#include "framework/WireNames.h"
#include "service_model/AnyTypeServiceType.h"
#include "service_model/SequenceType.h"
#include "service_model/ServiceException.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/QuotedInput.h"
#include "service_model/internal/SharedNames.h"

namespace ServiceModel {
namespace DataTypes {
DictionaryType* StoreDictionary(const wchar_t* wireName, Dictionary& map) {
  using namespace Vexlo::Framework;
  SharedName shared;
  auto dictionary = ServiceModel::Internal::FindSharedName(wireName, shared)
                        ? std::make_unique<DictionaryType>(shared)
                        : std::make_unique<DictionaryType>(std::wstring(wireName));

  auto keys = std::make_unique<SequenceType<std::wstring>>(SharedName::Keys);
  std::vector<std::wstring>* keyValues = keys->GetValuePtr();
  dictionary->SetKeys(keys.get());
  keys.release();

  auto values = std::make_unique<AnyTypeSequenceType>(SharedName::Values);
  AnyTypeSequenceType* valueNodes = values.get();
  dictionary->SetValues(values.get());
  values.release();

  keyValues->reserve(map.size());
  valueNodes->Reserve(map.size());
  for (auto& [key, value] : map) {
    keyValues->push_back(key);
    // What AnyType::StoreTo(kValue) makes, the map holding AnyType itself, but with the
    // shared name.
    const ServiceType* held = value.GetServiceType();
    std::unique_ptr<ServiceType> copy(held != nullptr ? held->Copy() : nullptr);
    auto wrapper = std::make_unique<AnyTypeServiceType>(SharedName::Value, copy.get());
    copy.release();  // the wrapper owns it now
    valueNodes->Add(wrapper.get());
    wrapper.release();
  }
  return dictionary.release();
}

void InitDictionary(DictionaryType* node, Dictionary& map) {
  using Vexlo::Framework::kInitDictionarySource;
  using Vexlo::Framework::RaiseMalformed;
  if (node == nullptr) RaiseMalformed(kInitDictionarySource, L"the dictionary node is null");
  auto* keys = dynamic_cast<SequenceType<std::wstring>*>(node->GetKeys());
  if (keys == nullptr) throw Vexlo::Framework::DictionaryPartFault(node->GetName(), true);
  auto* values = dynamic_cast<AnyTypeSequenceType*>(node->GetValues());
  if (values == nullptr) throw Vexlo::Framework::DictionaryPartFault(node->GetName(), false);
  const std::vector<std::wstring>& keyValues = *keys->GetValuePtr();
  if (keyValues.size() != values->Size()) throw Vexlo::Framework::UnequalCountFault();

  map.clear();
  auto value = values->BeginIterator();
  for (const std::wstring& key : keyValues) {
    const ServiceType* wrapped = (*value)->GetValue();
    std::unique_ptr<ServiceType> copy(wrapped != nullptr ? wrapped->Copy() : nullptr);
    // StoreDictionary writes the keys in ascending order, so the end is the right hint and
    // each key goes in without a search. The entry is made empty in place and then takes the
    // copy over, so that a duplicate key, found by try_emplace, has its value replaced: the
    // last one wins.
    map.try_emplace(map.end(), key)->second.SetServiceType(copy.release());
    ++value;
  }
}

}  // namespace DataTypes
}  // namespace ServiceModel
