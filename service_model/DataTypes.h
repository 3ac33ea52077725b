/// \file
/// The whole interface of the service-model library.
///
/// \namespace ServiceModel
/// The service-model library: type trees, the base class of the messages, the wire forms and
/// the one exception type.
///
/// \namespace ServiceModel::DataTypes
/// The nodes of a type tree, the member values that messages hold (XmlValue, AnyType), the
/// wire forms and the readable rendering of a tree.
///
/// \namespace ServiceModel::StubProxy
/// The base class of every message, UserParameters, and the prototype a decoded collection
/// holds, NamedPrototype.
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
