/// \file
/// VexloWire: the browse service's messages to the binary wire form and back, without a tree.
///
/// ```
/// BrowseService::StartBrowseIn request;
/// ...
/// std::string bytes = EncodeBinary(request);        // found by argument-dependent lookup
/// BrowseService::StartBrowseIn received;
/// DecodeBinary(bytes, received);
/// ```
///
/// The bytes are exactly those of the tree road, ServiceModel::DataTypes::EncodeBinary(
/// *message.StoreTo(nullptr)), and decoding gives exactly what message.InitFrom(
/// DecodeBinary(bytes, limits).get()) gives, with the same errors, but neither builds a tree
/// (several times faster, and far fewer allocations). The tree road stays for generic trees:
/// the tool, the JSON form, and a receiver that does not know the class (PeekRootName in
/// service_model/Wire.h reads the root's name without a tree).
#ifndef VEXLOCOMMON_VEXLO_WIRE_H_
#define VEXLOCOMMON_VEXLO_WIRE_H_

#include <string>
#include <string_view>

#include "messages/BrowseResponseOut.h"
#include "messages/BrowseStatusOut.h"
#include "messages/CloseIn.h"
#include "messages/PortInfo.h"
#include "messages/ServerStatusOut.h"
#include "messages/ServiceCreateIn.h"
#include "messages/SessionOpenIn.h"
#include "messages/SessionStatusOut.h"
#include "messages/StartBrowseIn.h"
#include "messages/StopBrowseIn.h"
#include "service_model/Wire.h"
#include "wire/Export.h"

/// For each message class, its two functions:
/// std::string EncodeBinary(const X& message) and
/// void DecodeBinary(std::string_view bytes, X& message, const WireLimits& limits = {}),
/// documented in the declaration, which the reference shows at every class. Undefined at the
/// end of this header.
#define VEXLOWIRE_DECLARE(Class)                                                                 \
  /** The binary form of `message`, byte for byte the tree road's. Throws as the tree road does: \
      ServiceException kUnencodableTree for a text that is no Unicode (a lone surrogate) or a    \
      property of a node class of the caller's own; std::invalid_argument for a null record of a \
      BrowseResponseOut; std::bad_alloc passes through. */                                       \
  VEXLOWIRE_API std::string EncodeBinary(const Class& message);                                  \
  /** Reads `message` from `bytes`. Refuses what the tree road refuses, with the same code: the  \
      bytes' faults first (kMalformedEncoding 203, kLimitExceeded 204), then the faults of the   \
      shape (kMalformedTree 202, kUnequalKeyValueCount 201). Unlike InitFrom, a refused input    \
      (or std::bad_alloc) leaves `message` unchanged: the members are read into a new object and \
      handed over only once every byte has been read. Names in the bytes are checked but not     \
      compared, and children after the members are checked and ignored, as by the tree road. */  \
  VEXLOWIRE_API void DecodeBinary(std::string_view bytes, Class& message,                        \
                                  const ServiceModel::DataTypes::WireLimits& limits = {});

namespace BrowseService {

VEXLOWIRE_DECLARE(ServiceCreateIn)
VEXLOWIRE_DECLARE(SessionOpenIn)
VEXLOWIRE_DECLARE(StartBrowseIn)
VEXLOWIRE_DECLARE(StopBrowseIn)
VEXLOWIRE_DECLARE(CloseIn)
VEXLOWIRE_DECLARE(ServerStatusOut)
VEXLOWIRE_DECLARE(SessionStatusOut)
VEXLOWIRE_DECLARE(BrowseStatusOut)
VEXLOWIRE_DECLARE(BrowseResponseOut)
VEXLOWIRE_DECLARE(PortInfo)

}  // namespace BrowseService

#undef VEXLOWIRE_DECLARE

#endif  // VEXLOCOMMON_VEXLO_WIRE_H_
