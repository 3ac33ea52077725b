// What the three libraries export, read from their dynamic symbol tables as a caller's linker
// sees them. libVexloCommon exports the ten message classes whole and nothing else;
// libServiceModel exports its interface and keeps its internals to itself; libVexloWire
// exports the direct EncodeBinary and DecodeBinary of each class and nothing else;
// libVexloBrowseClient exports its Client and Error classes and nothing of the framing, Asio or
// OpenSSL inside it. A failure lists every offending or missing symbol.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "module/ModuleSymbols.h"

namespace {

using namespace ModuleSymbols;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The members every message class exports, each as its demangled names. Constructors and
// destructors have several symbols in the Itanium ABI (complete object, base object,
// deleting), which all demangle to the same text; the type name carries the ABI tag of the
// string type it is.
std::vector<std::pair<std::string, std::vector<std::string>>> ExpectedMembers(
    const std::string& name) {
  const std::string x = "BrowseService::" + name;
  return {
      {"default constructor", {x + "::" + name + "()"}},
      {"copy constructor", {x + "::" + name + "(" + x + " const&)"}},
      {"destructor", {x + "::~" + name + "()"}},
      {"assignment", {x + "::operator=(" + x + " const&)"}},
      {"virtual table", {"vtable for " + x}},
      {"Copy", {x + "::Copy() const"}},
      {"StoreTo", {x + "::StoreTo(wchar_t const*)"}},
      {"InitFrom", {x + "::InitFrom(ServiceModel::DataTypes::ServiceType*)"}},
      {"m_TypeName", {x + "::m_TypeName[abi:cxx11]", x + "::m_TypeName"}},
      {"type information", {"typeinfo for " + x}},
      {"type information name", {"typeinfo name for " + x}},
  };
}

TEST(VexloCommonSurfaceTest, ExportsNothingButMembersOfTheTenClasses) {
  std::set<std::string> allowed;
  for (const std::string& name : ClassNames()) {
    for (const auto& member : ExpectedMembers(name)) {
      allowed.insert(member.second.begin(), member.second.end());
    }
  }
  std::vector<std::string> offenders;
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_COMMON_FILE)) {
    const std::string text = Demangle(symbol.mangled);
    if (allowed.count(text) == 0) offenders.push_back(symbol.kind + std::string(" ") + text);
  }
  EXPECT_TRUE(offenders.empty()) << "exported by libVexloCommon beyond the ten classes:\n"
                                 << Lines(offenders);
}

TEST(VexloCommonSurfaceTest, ExportsEveryMemberOfEveryClass) {
  std::set<std::string> exported;
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_COMMON_FILE)) {
    exported.insert(Demangle(symbol.mangled));
  }
  std::vector<std::string> missing;
  for (const std::string& name : ClassNames()) {
    for (const auto& [member, texts] : ExpectedMembers(name)) {
      bool found = false;
      for (const std::string& text : texts) found = found || exported.count(text) != 0;
      if (!found) missing.push_back(name + ": " + member + " (" + texts.front() + ")");
    }
  }
  EXPECT_TRUE(missing.empty()) << "not exported by libVexloCommon:\n" << Lines(missing);
}

// The node templates are instantiated once, in ServiceModel: a copy inside VexloCommon would
// be a second, different definition of the same node class.
TEST(VexloCommonSurfaceTest, DefinesNoNodeTemplateOfItsOwn) {
  const std::vector<std::string> templates = {"10ScalarTypeI", "12SequenceTypeI"};
  std::vector<std::string> copies;
  for (const Symbol& symbol : ListSymbols("--defined-only", VEXLO_COMMON_FILE)) {
    for (const char* prefix : {"_ZN", "_ZNK", "_ZTVN", "_ZTIN", "_ZTSN"}) {
      for (const std::string& node : templates) {
        if (StartsWith(symbol.mangled, prefix + std::string("12ServiceModel9DataTypes") + node)) {
          copies.push_back(Demangle(symbol.mangled));
        }
      }
    }
  }
  EXPECT_TRUE(copies.empty()) << "node templates defined in libVexloCommon:\n" << Lines(copies);
}

// Judged by the mangled name, whose outermost scope is the symbol's own: a demangled standard
// function template starts with its return type, which may well be a ServiceModel class.
TEST(ServiceModelSurfaceTest, ExportsNothingButItsInterface) {
  std::vector<std::string> offenders;
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_SERVICE_MODEL_FILE)) {
    bool ours = false;
    for (const char* prefix : {"_ZN", "_ZNK", "_ZTVN", "_ZTIN", "_ZTSN"}) {
      const std::string scope = std::string(prefix) + "12ServiceModel";
      ours = ours || (StartsWith(symbol.mangled, scope) &&
                      !StartsWith(symbol.mangled, scope + "8Internal"));
    }
    if (!ours) offenders.push_back(symbol.kind + std::string(" ") + Demangle(symbol.mangled));
  }
  EXPECT_TRUE(offenders.empty()) << "exported by libServiceModel beyond its interface:\n"
                                 << Lines(offenders);
}

TEST(ServiceModelSurfaceTest, ExportsEveryInterfaceClass) {
  const std::string wstring =
      "std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >";
  const std::string nodes = "ServiceModel::DataTypes::";
  const std::vector<std::string> classes = {
      nodes + "ServiceType",
      nodes + "CompositeType",
      nodes + "ScalarType<unsigned int>",
      nodes + "ScalarType<int>",
      nodes + "ScalarType<bool>",
      nodes + "ScalarType<" + wstring + " >",
      nodes + "SequenceType<unsigned int>",
      nodes + "SequenceType<" + wstring + " >",
      nodes + "AnyTypeServiceType",
      nodes + "AnyTypeSequenceType",
      nodes + "DictionaryType",
      nodes + "CompositeSequenceType",
      nodes + "XmlValue",
      nodes + "AnyType",
      "ServiceModel::StubProxy::UserParameters",
      "ServiceModel::StubProxy::NamedPrototype",
      "ServiceModel::ServiceException",
  };
  std::set<std::string> exported;
  std::vector<std::string> functions = {"ToText", "EncodeBinary", "DecodeBinary", "EncodeJson",
                                        "DecodeJson"};
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_SERVICE_MODEL_FILE)) {
    const std::string text = Demangle(symbol.mangled);
    exported.insert(text);
    for (auto it = functions.begin(); it != functions.end(); ++it) {
      if (StartsWith(text, nodes + *it)) {
        functions.erase(it);
        break;
      }
    }
  }
  std::vector<std::string> missing;
  for (const std::string& name : classes) {
    for (const char* what : {"vtable for ", "typeinfo for "}) {
      if (exported.count(what + name) == 0) missing.push_back(what + name);
    }
  }
  for (const std::string& function : functions) missing.push_back(nodes + function);
  EXPECT_TRUE(missing.empty()) << "not exported by libServiceModel:\n" << Lines(missing);
}

TEST(VexloWireSurfaceTest, ExportsTheDirectRoadOfEachClassAndNothingElse) {
  std::set<std::string> expected;
  for (const std::string& name : ClassNames()) {
    const std::string x = "BrowseService::" + name;
    expected.insert("BrowseService::EncodeBinary[abi:cxx11](" + x + " const&)");
    expected.insert(
        "BrowseService::DecodeBinary(std::basic_string_view<char, "
        "std::char_traits<char> >, " +
        x + "&, ServiceModel::DataTypes::WireLimits const&)");
  }
  std::set<std::string> exported;
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_WIRE_FILE))
    exported.insert(Demangle(symbol.mangled));
  std::vector<std::string> extra;
  std::vector<std::string> missing;
  for (const std::string& name : exported)
    if (expected.count(name) == 0) extra.push_back(name);
  for (const std::string& name : expected)
    if (exported.count(name) == 0) missing.push_back(name);
  EXPECT_TRUE(extra.empty()) << "exported by libVexloWire beyond its functions:\n" << Lines(extra);
  EXPECT_TRUE(missing.empty()) << "not exported by libVexloWire:\n" << Lines(missing);
}

TEST(VexloBrowseClientSurfaceTest, ExportsClientAndErrorAndNothingElse) {
  std::set<std::string> exported;
  for (const Symbol& symbol : ListSymbols("-D --defined-only", VEXLO_BROWSE_CLIENT_FILE))
    exported.insert(Demangle(symbol.mangled));
  std::vector<std::string> extra;
  for (const std::string& name : exported) {
    const bool ours =
        StartsWith(name, "VexloBrowse::Client::") || StartsWith(name, "VexloBrowse::Error::") ||
        name == "vtable for VexloBrowse::Error" || name == "typeinfo for VexloBrowse::Error" ||
        name == "typeinfo name for VexloBrowse::Error";
    if (!ours) extra.push_back(name);
  }
  std::vector<std::string> missing;
  for (const char* name : {"VexloBrowse::Client::Browse()", "VexloBrowse::Client::Interrupt()",
                           "VexloBrowse::Client::~Client()", "VexloBrowse::Error::kind() const",
                           "VexloBrowse::Error::~Error()", "vtable for VexloBrowse::Error",
                           "typeinfo for VexloBrowse::Error"}) {
    if (exported.count(name) == 0) missing.push_back(name);
  }
  EXPECT_TRUE(extra.empty()) << "exported by libVexloBrowseClient beyond its classes:\n"
                             << Lines(extra);
  EXPECT_TRUE(missing.empty()) << "not exported by libVexloBrowseClient:\n" << Lines(missing);
}

// The file identity a caller's loader relies on, and nothing that would pin a library in
// memory once loaded: no unique global symbols, no "never unload" flag.
TEST(LibraryFileTest, NamesItsVersionAndCanBeUnloaded) {
  struct Case {
    const char* file;
    const char* soname;
    const char* needed;  // another library of ours it needs, or null
  };
  const Case cases[] = {
      {VEXLO_COMMON_FILE, "libVexloCommon.so.1", "libServiceModel.so.1"},
      {VEXLO_SERVICE_MODEL_FILE, "libServiceModel.so.1", nullptr},
      {VEXLO_WIRE_FILE, "libVexloWire.so.1", "libVexloCommon.so.1"},
      {VEXLO_BROWSE_CLIENT_FILE, "libVexloBrowseClient.so.1", "libVexloWire.so.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bool soname = false;
    bool needed = c.needed == nullptr;
    std::vector<std::string> pins;
    for (const std::string& line :
         RunCommand(std::string(VEXLO_READELF) + " -d -W '" + c.file + "'")) {
      soname = soname || (line.find("SONAME") != std::string::npos &&
                          line.find(std::string("[") + c.soname + "]") != std::string::npos);
      needed = needed || (line.find("NEEDED") != std::string::npos &&
                          line.find(std::string("[") + c.needed + "]") != std::string::npos);
      if (line.find("NODELETE") != std::string::npos) pins.push_back(line);
    }
    for (const std::string& line :
         RunCommand(std::string(VEXLO_READELF) + " --dyn-syms -W '" + c.file + "'")) {
      if (line.find(" UNIQUE ") != std::string::npos) pins.push_back(line);
    }
    EXPECT_TRUE(soname) << "SONAME is not " << c.soname;
    EXPECT_TRUE(needed) << "does not record that it needs " << c.needed;
    EXPECT_TRUE(pins.empty()) << "would stay loaded:\n" << Lines(pins);
  }
}

}  // namespace
