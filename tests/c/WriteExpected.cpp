// Writes what the C interface's test expects, as a C header of data, from the C++ library
// itself on the platform under test:
//
//   write_c_expected <header>
//
// For every message class, in the order of module/MessageClasses.h: its type name, the
// children of its tree (name and number or text), its ports' properties, and the binary and
// JSON forms of the filled message (tests/support/MessageFill.h); and the same for a port that
// holds a property of every kind under keys that order differently by code point and by
// wchar_t unit. The C test sets those values through the C calls and must encode exactly these
// bytes, so no value is written twice.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VexloCommonVersion.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/Utf8.h"
#include "support/MessageFill.h"

namespace {

using namespace Fixtures;
using ServiceModel::DataTypes::DecodeJson;
using ServiceModel::DataTypes::EncodeBinary;
using ServiceModel::DataTypes::EncodeJson;

std::string Utf8(const std::wstring& text) {
  std::string out;
  ServiceModel::Internal::AppendUtf8(out, text, ServiceModel::Internal::Utf8Mode::Plain);
  return out;
}

class Writer {
 public:
  // A named array of the bytes, or NULL for none; returns what stands for it in an initializer.
  std::string Bytes(const std::string& bytes) {
    if (bytes.empty()) return "NULL, 0";
    const std::string name = "bytes" + std::to_string(m_Count++);
    m_Out << "static const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      m_Out << (i % 16 == 0 ? "\n  " : " ")
            << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
    }
    m_Out << "\n};\n";
    return "(const char*)" + name + ", " + std::to_string(bytes.size());
  }

  // The properties of a bag, in code point order (UTF-8 byte order), as a named array.
  std::string Properties(const PortInfo& port) {
    std::vector<std::pair<std::string, const AnyType*>> sorted;
    for (const auto& [key, value] : port.m_PropertyBag) sorted.emplace_back(Utf8(key), &value);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream rows;
    for (const auto& [key, value] : sorted) {
      const ServiceType* node = value->GetServiceType();
      int kind = -1;
      unsigned int number = 0;
      int integer = 0;
      std::string text;
      std::string nodeBytes;
      if (node != nullptr) {
        kind = static_cast<int>(ServiceModel::Internal::KindOf(*node));
        nodeBytes = EncodeBinary(*node);
        if (auto* u = dynamic_cast<const ScalarType<unsigned int>*>(node)) number = u->GetValue();
        if (auto* i = dynamic_cast<const ScalarType<int>*>(node)) integer = i->GetValue();
        if (auto* b = dynamic_cast<const ScalarType<bool>*>(node)) integer = b->GetValue();
        if (auto* t = dynamic_cast<const ScalarType<std::wstring>*>(node))
          text = Utf8(t->GetValue());
      }
      const std::string keyBytes = Bytes(key);
      const std::string textBytes = Bytes(text);
      const std::string node_ = Bytes(nodeBytes);
      // The least int is written as an expression: its digits alone are no int in C.
      const std::string integerText =
          integer == -2147483647 - 1 ? "(-2147483647 - 1)" : std::to_string(integer);
      rows << "  {" << keyBytes << ", " << kind << ", " << number << "u, " << integerText << ", "
           << textBytes << ", " << node_ << "},\n";
    }
    if (sorted.empty()) return "NULL, 0";
    const std::string name = "properties" + std::to_string(m_Count++);
    m_Out << "static const struct expected_property " << name << "[] = {\n" << rows.str() << "};\n";
    return name + ", " + std::to_string(sorted.size());
  }

  // One message: its tree's scalar children, its ports and its two wire forms.
  template <typename Message>
  std::string Message_(Message& message, const std::vector<const PortInfo*>& ports) {
    std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
    auto& root = dynamic_cast<CompositeType&>(*tree);
    std::ostringstream members;
    std::size_t memberCount = 0;
    for (auto child = root.BeginIterator(); child != root.EndIterator(); ++child) {
      std::string number = "0u";
      std::string text = "NULL, 0";
      int isText = 0;
      if (auto* u = dynamic_cast<const ScalarType<unsigned int>*>(*child)) {
        number = std::to_string(u->GetValue()) + "u";
      } else if (auto* t = dynamic_cast<const ScalarType<std::wstring>*>(*child)) {
        isText = 1;
        text = Bytes(Utf8(t->GetValue()));
      } else {
        continue;  // the bag and the collection, which the port calls carry
      }
      members << "  {\"" << Utf8((*child)->GetName()) << "\", " << isText << ", " << number << ", "
              << text << "},\n";
      ++memberCount;
    }
    std::string memberArray = "NULL, 0";
    if (memberCount > 0) {
      memberArray = "members" + std::to_string(m_Count++);
      m_Out << "static const struct expected_member " << memberArray << "[] = {\n"
            << members.str() << "};\n";
      memberArray += ", " + std::to_string(memberCount);
    }
    std::ostringstream portRows;
    for (const PortInfo* port : ports) portRows << "  {" << Properties(*port) << "},\n";
    std::string portArray = "NULL, 0";
    if (!ports.empty()) {
      portArray = "ports" + std::to_string(m_Count++);
      m_Out << "static const struct expected_port " << portArray << "[] = {\n"
            << portRows.str() << "};\n";
      portArray += ", " + std::to_string(ports.size());
    }
    const std::string binary = Bytes(EncodeBinary(*tree));
    const std::string json = Bytes(EncodeJson(*tree));
    return "{\"" + Utf8(message.m_TypeName) + "\", " + memberArray + ", " + portArray + ", " +
           binary + ", " + json + "}";
  }

  std::ostringstream& Out() { return m_Out; }

 private:
  std::ostringstream m_Out;
  std::size_t m_Count = 0;
};

template <typename Message>
std::vector<const PortInfo*> PortsOf(const Message&) {
  return {};
}
std::vector<const PortInfo*> PortsOf(const PortInfo& port) { return {&port}; }
std::vector<const PortInfo*> PortsOf(const BrowseResponseOut& response) {
  return {response.m_PortCollection.begin(), response.m_PortCollection.end()};
}

// A property of every kind, and keys with U+0000, inside and outside the Basic Multilingual
// Plane above the surrogates (U+E000 sorts before U+1F600 by code point, after it in UTF-16).
PortInfo EveryKind() {
  PortInfo port;
  auto node = [](const char* json) { return AnyType(DecodeJson(json).release()); };
  auto& bag = port.m_PropertyBag;
  bag[L"Unsigned"] = AnyType(new ScalarType<unsigned int>(kMax, L""));
  bag[L"Int"] = AnyType(new ScalarType<int>(-2147483647 - 1, L""));
  bag[L"Bool"] = AnyType(new ScalarType<bool>(true, L""));
  bag[std::wstring(L"Text\0with nul", 13)] =
      AnyType(new ScalarType<std::wstring>(std::wstring(L"a\0b ", 4) + kWideText, L""));
  bag[L"\U0001F600"] = AnyType(new ScalarType<std::wstring>(L"", L""));
  bag[L"\uE000"] = AnyType(new ScalarType<int>(7, L""));
  bag[L""] = AnyType();
  bag[L"Composite"] = node(
      R"({"kind":"CompositeType","name":"Point","children":[{"kind":"ScalarType<int>","name":"X","value":-1}]})");
  bag[L"Numbers"] =
      node(R"({"kind":"SequenceType<unsigned int>","name":"","values":[1,2,4294967295]})");
  bag[L"Texts"] = node(R"({"kind":"SequenceType<std::wstring>","name":"","values":["x","ü"]})");
  bag[L"Any"] = node(R"({"kind":"AnyTypeServiceType","name":"w","node":null})");
  bag[L"Anys"] = node(
      R"({"kind":"AnyTypeSequenceType","name":"","elements":[{"kind":"AnyTypeServiceType","name":"e","node":{"kind":"ScalarType<bool>","name":"","value":false}}]})");
  bag[L"Dictionary"] = node(R"({"kind":"DictionaryType","name":"d","keys":null,"values":null})");
  bag[L"Records"] = node(
      R"({"kind":"CompositeSequenceType","name":"","prototype":null,"elements":[{"kind":"CompositeType","name":"r","children":[]}]})");
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <header>\n", argv[0]);
    return 2;
  }
  Writer writer;
  std::vector<std::string> classes;
  MessageClasses::ForEach([&](auto c) {
    typename decltype(c)::Type message;
    Fill(message);
    classes.push_back(writer.Message_(message, PortsOf(message)));
  });
  PortInfo everyKind = EveryKind();
  const std::string everyKindRow = writer.Message_(everyKind, PortsOf(everyKind));

  std::ofstream out(argv[1], std::ios::binary);
  out << "/* Written by write_c_expected from the C++ library; do not edit. */\n"
      << "#define EXPECTED_VERSION "
      << (10000 * VEXLOCOMMON_VERSION_MAJOR + 100 * VEXLOCOMMON_VERSION_MINOR +
          VEXLOCOMMON_VERSION_PATCH)
      << "u\n"
      << writer.Out().str() << "static const struct expected_message expected_classes[] = {\n";
  for (const std::string& row : classes) out << "  " << row << ",\n";
  out << "};\n"
      << "static const struct expected_message expected_every_kind = " << everyKindRow << ";\n";
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
