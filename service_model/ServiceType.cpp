#include "service_model/ServiceType.h"

#include <utility>

namespace ServiceModel {
namespace DataTypes {

ServiceType::ServiceType(std::wstring name) : m_Name(std::move(name)) {}
ServiceType::ServiceType(const ServiceType& other) = default;
ServiceType::~ServiceType() = default;

}  // namespace DataTypes
}  // namespace ServiceModel
