/// \file
/// A readable rendering of a type tree, for people and for comparing trees.
#ifndef VEXLOCOMMON_SERVICE_MODEL_TO_TEXT_H_
#define VEXLOCOMMON_SERVICE_MODEL_TO_TEXT_H_

#include <string>

#include "Export.h"

namespace ServiceModel {
namespace DataTypes {

class ServiceType;

/// UTF-8 text, one node a line, children indented by two spaces under their parent:
///
/// ```
/// CompositeType "StartBrowseIn"
///   ScalarType<unsigned int> "ServiceId" = 7
///   ScalarType<std::wstring> "BrowseParameters" = "<p/>"
/// ```
///
/// Past 100 levels below the root a line gives its level as a number in brackets instead of
/// as 2 spaces a level, so that however deep a tree is, its rendering grows with its size only:
///
/// ```
/// [101] CompositeType "Deeper"
/// ```
///
/// Names and texts are quoted; quotes, backslashes, control characters and code units that
/// are no Unicode scalar value are escaped, so that every node stays on its line and two
/// trees render alike exactly when their content is equal.
SERVICEMODEL_API std::string ToText(const ServiceType& node);

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_TO_TEXT_H_
