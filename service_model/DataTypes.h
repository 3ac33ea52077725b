// The whole interface of the service-model library.
#ifndef SERVICE_MODEL_DATA_TYPES_H_
#define SERVICE_MODEL_DATA_TYPES_H_

#include "service_model/AnyType.h"
#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/NamedPrototype.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"
#include "service_model/ServiceException.h"
#include "service_model/ServiceType.h"
#include "service_model/ToText.h"
#include "service_model/UserParameters.h"
#include "service_model/Wire.h"
#include "service_model/XmlValue.h"

#endif  // SERVICE_MODEL_DATA_TYPES_H_
