// The golden files of the wire forms: the binary and JSON encodings of the tree of every
// message class, default-constructed and filled, as written on Linux and committed under
// tests/wire/golden/ (<Class>-default.bin, <Class>-filled.json, ...). The suite reads them on
// every platform, so that a change of either form, or a difference of wchar_t, fails a test.
#ifndef TESTS_WIRE_GOLDEN_FILES_H_
#define TESTS_WIRE_GOLDEN_FILES_H_

#include <memory>
#include <string>
#include <vector>

#include "messages/MessageFixtures.h"

namespace Golden {

// One golden tree: its file stem ("PortInfo-filled") and the tree the fixtures give for it.
struct Tree {
  std::string stem;
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree;
};

// The twenty trees, in the order of Fixtures::AllMessages, default before filled.
inline std::vector<Tree> Trees() {
  std::vector<Tree> trees;
  auto add = [&trees](auto message) {
    const std::wstring& type = decltype(message)::m_TypeName;
    const std::string name(type.begin(), type.end());
    trees.push_back(
        {name + "-default", std::unique_ptr<Fixtures::ServiceType>(message.StoreTo(nullptr))});
    Fixtures::Fill(message);
    trees.push_back(
        {name + "-filled", std::unique_ptr<Fixtures::ServiceType>(message.StoreTo(nullptr))});
  };
  auto addAll = [&add](auto... messages) { (add(messages), ...); };
  addAll(Fixtures::ServiceCreateIn(), Fixtures::SessionOpenIn(), Fixtures::StartBrowseIn(),
         Fixtures::StopBrowseIn(), Fixtures::CloseIn(), Fixtures::ServerStatusOut(),
         Fixtures::SessionStatusOut(), Fixtures::BrowseStatusOut(), Fixtures::PortInfo(),
         Fixtures::BrowseResponseOut());
  return trees;
}

}  // namespace Golden

#endif  // TESTS_WIRE_GOLDEN_FILES_H_
