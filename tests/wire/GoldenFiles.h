// The golden files of the wire forms: the binary and JSON encodings of the tree of every
// message class, default-constructed and filled, and of a port whose scalars bear names, as
// written on Linux and committed under tests/wire/golden/ (<Class>-default.bin,
// <Class>-filled.json, ..., PortInfo-named.bin). The suite reads them on every platform, so
// that a change of either form, or a difference of wchar_t, fails a test.
#ifndef VEXLOCOMMON_TESTS_WIRE_GOLDEN_FILES_H_
#define VEXLOCOMMON_TESTS_WIRE_GOLDEN_FILES_H_

#include <memory>
#include <string>
#include <vector>

#include "support/MessageFill.h"

namespace Golden {

// One golden tree: its file stem ("PortInfo-filled") and the tree the fixtures give for it.
struct Tree {
  std::string stem;
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree;
};

// Two trees of each class, in the list's order, default before filled, then a port whose
// scalars bear names (PortInfo-named).
inline std::vector<Tree> Trees() {
  std::vector<Tree> trees;
  MessageClasses::ForEach([&trees](auto c) {
    typename decltype(c)::Type message;
    const std::string name = c.name;
    trees.push_back(
        {name + "-default", std::unique_ptr<Fixtures::ServiceType>(message.StoreTo(nullptr))});
    Fixtures::Fill(message);
    trees.push_back(
        {name + "-filled", std::unique_ptr<Fixtures::ServiceType>(message.StoreTo(nullptr))});
  });
  trees.push_back({"PortInfo-named", std::unique_ptr<Fixtures::ServiceType>(
                                         Fixtures::MakeNamedPort()->StoreTo(nullptr))});
  return trees;
}

}  // namespace Golden

#endif  // VEXLOCOMMON_TESTS_WIRE_GOLDEN_FILES_H_
