// VexloCommon: the message classes of the browse service, and the service-model interface
// they are written into and read from.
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
