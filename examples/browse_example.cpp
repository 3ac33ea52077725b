// Walks the road of one browse request and its reply through type trees: the sending side
// stores a StartBrowseIn, the receiving side reads it back, answers with a BrowseResponseOut
// holding two port records, and the client reads the reply. It exits with 0 only when both
// came back equal to what was sent, so that it also serves as a check of an installed library.
#include <iostream>
#include <memory>
#include <utility>

#include <VexloCommon.h>

using namespace ServiceModel::DataTypes;

namespace {

std::unique_ptr<BrowseService::PortInfo> MakePort(const wchar_t* name, unsigned int baudRate) {
  auto port = std::make_unique<BrowseService::PortInfo>();
  port->m_PropertyBag[L"PortName"] = AnyType(new ScalarType<std::wstring>(name, L""));
  port->m_PropertyBag[L"BaudRate"] = AnyType(new ScalarType<unsigned int>(baudRate, L""));
  return port;
}

}  // namespace

int main() {
  // 1. The client fills a request and stores it; the tree is what travels.
  BrowseService::StartBrowseIn request;
  request.m_ServiceId = 1;
  request.m_SessionId = 42;
  request.m_BrowseId = 7;
  request.m_BrowseParameters.SetXml(L"<browse filter=\"serial\"/>");
  std::unique_ptr<ServiceType> requestTree(request.StoreTo(nullptr));
  std::cout << "Request tree:\n" << ToText(*requestTree);

  // 2. The service reads it by position into a fresh object.
  BrowseService::StartBrowseIn received;
  received.InitFrom(requestTree.get());
  std::unique_ptr<ServiceType> receivedTree(received.StoreTo(nullptr));
  const bool requestSame = ToText(*receivedTree) == ToText(*requestTree);
  std::cout << "\nReceived: service " << received.m_ServiceId << ", session "
            << received.m_SessionId << ", browse " << received.m_BrowseId << ": "
            << (requestSame ? "equal to what was sent" : "DIFFERENT") << "\n";

  // 3. It answers with the ports it found; the response owns its records.
  BrowseService::BrowseResponseOut reply;
  reply.m_ServiceId = received.m_ServiceId;
  reply.m_SessionId = received.m_SessionId;
  reply.m_BrowseId = received.m_BrowseId;
  for (auto [name, baudRate] : {std::pair{L"COM1", 9600u}, std::pair{L"COM2", 115200u}}) {
    std::unique_ptr<BrowseService::PortInfo> port = MakePort(name, baudRate);
    reply.m_PortCollection.push_back(port.get());  // if this throws, `port` still owns it
    port.release();
  }
  std::unique_ptr<ServiceType> replyTree(reply.StoreTo(nullptr));
  std::cout << "\nReply tree:\n" << ToText(*replyTree);

  // 4. The client reads the reply: new records, equal to the ones sent.
  BrowseService::BrowseResponseOut answer;
  answer.InitFrom(replyTree.get());
  std::unique_ptr<ServiceType> answerTree(answer.StoreTo(nullptr));
  const bool same = ToText(*answerTree) == ToText(*replyTree);
  std::cout << "\nReply read back with " << answer.m_PortCollection.size()
            << " ports: " << (same ? "equal to what was sent" : "DIFFERENT") << "\n";
  return requestSame && same ? 0 : 1;
}
