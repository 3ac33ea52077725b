// A readable rendering of a type tree, for people and for comparing trees.
#ifndef SERVICE_MODEL_TO_TEXT_H_
#define SERVICE_MODEL_TO_TEXT_H_

#include <string>

#include "service_model/Export.h"

namespace ServiceModel {
namespace DataTypes {

class ServiceType;

// UTF-8 text, one node a line, children indented by two spaces under their parent:
//
//   CompositeType "StartBrowseIn"
//     ScalarType<unsigned int> "ServiceId" = 7
//     ScalarType<std::wstring> "BrowseParameters" = "<p/>"
//
// Names and texts are quoted; quotes, backslashes, control characters and code units that
// are no Unicode scalar value are escaped, so that every node stays on its line and two
// trees render alike exactly when their content is equal.
SERVICEMODEL_API std::string ToText(const ServiceType& node);

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_TO_TEXT_H_
