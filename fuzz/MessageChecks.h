// The checks every fuzz target makes of a type tree, whatever made it: every message class
// reads the tree. A class either accepts it, and then what it read must survive storing,
// reading back, storing again and copying unchanged; or refuses it with
// ServiceModel::ServiceException of code 201 or 202 and nothing else, and stays usable.
// The tree itself must come out of every InitFrom unchanged.
//
// Any other outcome aborts, which the fuzzing engine (or the replay main) reports as a crash.
#ifndef VEXLOCOMMON_FUZZ_MESSAGE_CHECKS_H_
#define VEXLOCOMMON_FUZZ_MESSAGE_CHECKS_H_

#include <string>

#include "service_model/ServiceType.h"

namespace VexloFuzz {

// Prints "`where`: `what`: `detail`" (no detail when it is empty) and aborts.
[[noreturn]] void Fail(const std::wstring& where, const char* what, const char* detail);

// Hands `tree` (null for a null root) to the InitFrom of each of the ten message classes.
void CheckEveryMessage(ServiceModel::DataTypes::ServiceType* tree);

}  // namespace VexloFuzz

#endif  // VEXLOCOMMON_FUZZ_MESSAGE_CHECKS_H_
