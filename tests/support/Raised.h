// What an operation raised, for tests that check the code, source and text of an error.
#ifndef VEXLOCOMMON_TESTS_SUPPORT_RAISED_H_
#define VEXLOCOMMON_TESTS_SUPPORT_RAISED_H_

#include <exception>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "service_model/ServiceException.h"

namespace Support {

// The ServiceException that `operation` raised; fails the test, and gives nothing, if it raised
// nothing or something else.
inline std::optional<ServiceModel::ServiceException> Raised(
    const std::function<void()>& operation) {
  try {
    operation();
  } catch (const ServiceModel::ServiceException& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised another exception: " << e.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "raised nothing";
  return std::nullopt;
}

}  // namespace Support

#endif  // VEXLOCOMMON_TESTS_SUPPORT_RAISED_H_
