// The installed direct road: a message encoded by VexloWire is the tree road's bytes and decodes
// back, and a refusal comes as the library's exception. Exits with 0 when all hold.
#include <iostream>
#include <memory>
#include <string>

#include <VexloWire.h>

#include <VexloCommon.h>

int main() {
  int failures = 0;
  auto check = [&failures](bool ok, const char* what) {
    if (!ok) std::cerr << "FAILED: " << what << "\n";
    failures += ok ? 0 : 1;
  };

  BrowseService::StartBrowseIn request;
  request.m_SessionId = 42;
  request.m_BrowseParameters.SetXml(L"<browse/>");
  const std::string bytes = EncodeBinary(request);
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(request.StoreTo(nullptr));
  check(bytes == ServiceModel::DataTypes::EncodeBinary(*tree), "the tree road's bytes");
  check(ServiceModel::DataTypes::PeekRootName(bytes) == L"StartBrowseIn", "the root's name");

  BrowseService::StartBrowseIn received;
  DecodeBinary(bytes, received);
  check(received.m_SessionId == 42, "decoded");
  try {
    DecodeBinary(bytes.substr(0, bytes.size() - 1), received);
    check(false, "a cut input is refused");
  } catch (const ServiceModel::ServiceException& e) {
    check(e.GetCode() == ServiceModel::kMalformedEncoding, "a cut input's code");
  }
  check(received.m_SessionId == 42, "a refused input leaves the message");
  return failures == 0 ? 0 : 1;
}
