// What crosses the boundary of an installed library besides plain calls: the type names as
// exported data, type information (a clone keeps its class behind the base pointer), a tree
// through the binary wire form and the library's exception, caught by its type; and the installed
// version header, which must agree with the package that the build found (VEXLO_PACKAGE_VERSION,
// from the CMake package or the pkg-config file). Exits with 0 when all hold.
#include <iostream>
#include <memory>
#include <string>

#include <VexloCommon.h>

int main() {
  int failures = 0;
  auto check = [&failures](bool ok, const char* what) {
    if (!ok) std::cerr << "FAILED: " << what << "\n";
    failures += ok ? 0 : 1;
  };

  BrowseService::StopBrowseIn request;
  request.m_BrowseId = 7;
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(request.StoreTo(nullptr));
  check(tree->GetName() == BrowseService::StopBrowseIn::m_TypeName, "root named by m_TypeName");

  std::unique_ptr<ServiceModel::StubProxy::UserParameters> clone(request.Copy());
  auto* stop = dynamic_cast<BrowseService::StopBrowseIn*>(clone.get());
  check(stop != nullptr && stop->m_BrowseId == 7, "clone is a StopBrowseIn");

  // The wire forms: bytes that the library makes, and a tree that it decodes and the caller
  // frees.
  const std::string bytes = ServiceModel::DataTypes::EncodeBinary(*tree);
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> decoded =
      ServiceModel::DataTypes::DecodeBinary(bytes);
  check(ServiceModel::DataTypes::ToText(*decoded) == ServiceModel::DataTypes::ToText(*tree),
        "a tree survives the binary form");

  try {
    BrowseService::StartBrowseIn start;
    start.InitFrom(tree.get());  // a stop request has too few children for a start request
    check(false, "reading a StopBrowseIn as a StartBrowseIn throws");
  } catch (const ServiceModel::ServiceException& error) {
    check(error.GetCode() == ServiceModel::kMalformedTree, "the error has code 202");
  }

  const std::string version = std::to_string(VEXLOCOMMON_VERSION_MAJOR) + "." +
                              std::to_string(VEXLOCOMMON_VERSION_MINOR) + "." +
                              std::to_string(VEXLOCOMMON_VERSION_PATCH);
  check(version == VEXLOCOMMON_VERSION_STRING, "the version numbers make the version string");
  check(version == VEXLO_PACKAGE_VERSION, "the headers are of the package's version");

  if (failures == 0)
    std::cout << "boundary_check: names, type information and errors cross; version " << version
              << "\n";
  return failures == 0 ? 0 : 1;
}
