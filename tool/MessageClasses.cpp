/*
 * Keeps one table pairing each message class's name with a function that default-constructs it;
 * listing the names and making a message by name both walk it, so they cover the same set.
 */
#include "MessageClasses.h"

#include "Text.h"
#include <VexloCommon.h>

namespace VexloTree {
namespace {

using ServiceModel::StubProxy::UserParameters;

struct MessageClass {
  // Bound by reference, not copied, so the string must outlive the table.
  const std::wstring& name;
  std::unique_ptr<UserParameters> (*make)();
};

template <typename Message>
std::unique_ptr<UserParameters> Make() {
  return std::make_unique<Message>();
}

const std::vector<MessageClass>& Classes() {
  using namespace BrowseService;
  // Built on the first call and shared by later ones; its order is the order of MessageClassNames.
  static const std::vector<MessageClass> classes = {
      {ServiceCreateIn::m_TypeName, &Make<ServiceCreateIn>},
      {SessionOpenIn::m_TypeName, &Make<SessionOpenIn>},
      {StartBrowseIn::m_TypeName, &Make<StartBrowseIn>},
      {StopBrowseIn::m_TypeName, &Make<StopBrowseIn>},
      {CloseIn::m_TypeName, &Make<CloseIn>},
      {ServerStatusOut::m_TypeName, &Make<ServerStatusOut>},
      {SessionStatusOut::m_TypeName, &Make<SessionStatusOut>},
      {BrowseStatusOut::m_TypeName, &Make<BrowseStatusOut>},
      {BrowseResponseOut::m_TypeName, &Make<BrowseResponseOut>},
      {PortInfo::m_TypeName, &Make<PortInfo>},
  };
  return classes;
}

}  // namespace

std::vector<std::string> MessageClassNames() {
  std::vector<std::string> names;
  for (const MessageClass& entry : Classes()) names.push_back(WideToUtf8(entry.name));
  return names;
}

std::unique_ptr<UserParameters> MakeMessage(const std::string& name) {
  for (const MessageClass& entry : Classes()) {
    // The match is exact, case included, and only the matching entry constructs a message.
    if (WideToUtf8(entry.name) == name) return entry.make();
  }
  return nullptr;
}

}  // namespace VexloTree
