/// \file
/// VexloCommon: the message classes of the browse service, and the service-model interface
/// they are written into and read from.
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
