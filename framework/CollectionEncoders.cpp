#include "framework/CollectionEncoders.h"

#include <stdexcept>
#include <string>

#include "framework/ReadFaults.h"
#include "framework/WireNames.h"

namespace ServiceModel {
namespace DataTypes {

void AppendCompositeElement(CompositeSequenceType& sequence, StubProxy::UserParameters* record,
                            std::size_t index) {
  if (record == nullptr) RaiseNullRecord(index);
  std::unique_ptr<ServiceType> tree(record->StoreTo(Vexlo::Framework::kItem));
  auto* root = dynamic_cast<CompositeType*>(tree.get());
  if (root == nullptr) {
    throw std::logic_error("StoreCompositeSequence: a record's StoreTo returned no CompositeType");
  }
  sequence.Add(root);
  tree.release();
}

void RaiseNullRecord(std::size_t index) {
  throw std::invalid_argument("StoreCompositeSequence: record " + std::to_string(index) +
                              " is a null pointer");
}

void RaiseInElement(const char* source, const wchar_t* wireName, std::size_t index,
                    const ServiceException& fault) {
  throw Vexlo::Framework::ElementFault(source, wireName, index, fault);
}

}  // namespace DataTypes
}  // namespace ServiceModel
