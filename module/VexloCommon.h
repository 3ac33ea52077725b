/// \file
/// VexloCommon: the message classes of the browse service, and the service-model interface
/// they are written into and read from.
///
/// \mainpage
/// VexloCommon holds the ten message classes of the browse service (namespace BrowseService),
/// each written into a tree of named, typed nodes and read back from one (the service-model
/// library, namespace ServiceModel), and the wire forms a tree travels in. The headers a
/// program includes:
/// - VexloCommon.h: the message classes and the whole service-model interface.
/// - VexloWire.h: the messages to the binary form and back without a tree, the direct road.
/// - vexlo_c.h: the C interface over the message classes, for C and any language that calls C.
///
/// \namespace BrowseService
/// The message classes of the browse service, and in VexloWire.h their direct road to the
/// binary form and back.
/// Installed at the root of include/VexloCommon/, where the paths below resolve beside this file:
/// they name the installed folders, never a user's file of the same name.
#ifndef VEXLOCOMMON_H_
#define VEXLOCOMMON_H_

#include "VexloCommonVersion.h"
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
#include "service_model/DataTypes.h"

#endif  // VEXLOCOMMON_H_
