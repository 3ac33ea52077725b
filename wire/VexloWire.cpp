// The direct road of every message class, from the member tables that VexloCommon's StoreTo
// and InitFrom use too (messages/internal/), through the framework's byte writer and reader.
#include "wire/VexloWire.h"

#include "framework/Message.h"
#include "messages/internal/BrowseResponseOutMembers.h"
#include "messages/internal/BrowseStatusOutMembers.h"
#include "messages/internal/CloseInMembers.h"
#include "messages/internal/PortInfoMembers.h"
#include "messages/internal/ServerStatusOutMembers.h"
#include "messages/internal/ServiceCreateInMembers.h"
#include "messages/internal/SessionOpenInMembers.h"
#include "messages/internal/SessionStatusOutMembers.h"
#include "messages/internal/StartBrowseInMembers.h"
#include "messages/internal/StopBrowseInMembers.h"

// Defines one class's pair of overloads by forwarding to the framework. The leading `::` makes the
// lookup start at the global namespace although the macro expands inside `BrowseService`. The
// export attribute and the default for `limits` stand on the header's declarations alone; C++
// refuses a default argument repeated here.
#define VEXLOWIRE_DEFINE(Class)                                            \
  std::string EncodeBinary(const Class& message) {                         \
    return ::Vexlo::Framework::EncodeMessage(message);                     \
  }                                                                        \
  void DecodeBinary(std::string_view bytes, Class& message,                \
                    const ::ServiceModel::DataTypes::WireLimits& limits) { \
    ::Vexlo::Framework::DecodeMessage(bytes, message, limits);             \
  }

namespace BrowseService {

// The same classes as the `VEXLOWIRE_DECLARE` list in the header: one declared there but left out
// here still compiles, and fails only when a caller links.
VEXLOWIRE_DEFINE(ServiceCreateIn)
VEXLOWIRE_DEFINE(SessionOpenIn)
VEXLOWIRE_DEFINE(StartBrowseIn)
VEXLOWIRE_DEFINE(StopBrowseIn)
VEXLOWIRE_DEFINE(CloseIn)
VEXLOWIRE_DEFINE(ServerStatusOut)
VEXLOWIRE_DEFINE(SessionStatusOut)
VEXLOWIRE_DEFINE(BrowseStatusOut)
VEXLOWIRE_DEFINE(BrowseResponseOut)
VEXLOWIRE_DEFINE(PortInfo)

}  // namespace BrowseService
