// The ten message classes by name, for `check --as` and `new`. The one list of them in the
// tool: a class added to the library is added here.
#ifndef TOOL_MESSAGE_CLASSES_H_
#define TOOL_MESSAGE_CLASSES_H_

#include <memory>
#include <string>
#include <vector>

#include "service_model/UserParameters.h"

namespace VexloTree {

// The classes' names (their m_TypeName in UTF-8), in the library's order.
std::vector<std::string> MessageClassNames();

// A default-constructed message of the class named `name`, owned by the caller; null for a name
// that is none of them.
std::unique_ptr<ServiceModel::StubProxy::UserParameters> MakeMessage(const std::string& name);

}  // namespace VexloTree

#endif  // TOOL_MESSAGE_CLASSES_H_
