/// \file
/// The whole interface of the service-model library.
#ifndef VEXLOCOMMON_SERVICE_MODEL_DATA_TYPES_H_
#define VEXLOCOMMON_SERVICE_MODEL_DATA_TYPES_H_

#include "AnyType.h"
#include "AnyTypeServiceType.h"
#include "CompositeSequenceType.h"
#include "CompositeType.h"
#include "DictionaryType.h"
#include "NamedPrototype.h"
#include "ScalarType.h"
#include "SequenceType.h"
#include "ServiceException.h"
#include "ServiceType.h"
#include "ToText.h"
#include "UserParameters.h"
#include "Wire.h"
#include "XmlValue.h"

#endif  // VEXLOCOMMON_SERVICE_MODEL_DATA_TYPES_H_
