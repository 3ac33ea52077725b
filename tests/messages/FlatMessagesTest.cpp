// The tree shape of every class, and reading by position across classes of alike shape.
#include <functional>
#include <memory>
#include <string>

#include "messages/MessageFixtures.h"

namespace {

using namespace Fixtures;

template <typename Message>
std::string DefaultTree() {
  // A default object has zero numbers and empty texts, so the rendered tree shows the bare shape
  // of the class. Storing with a null name gives the root the class's type name.
  Message message;
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  return ToText(*tree);
}

struct ShapeCase {
  const char* name;
  // A callable gives the instantiations for different classes one type, so they fit in one array.
  // It runs inside the loop, after the trace is set, so a failure there names its class.
  std::function<std::string()> render;
  const char* expected;
};

TEST(MessageShapeTest, DefaultObjectsStoreTheirMembersInDeclarationOrder) {
  // XML members appear as plain wide string scalars. An empty PortCollection still names its
  // record type as the prototype, so the shape is visible without records.
  const ShapeCase cases[] = {
      {"ServiceCreateIn", DefaultTree<ServiceCreateIn>,
       "CompositeType \"ServiceCreateIn\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<std::wstring> \"ServiceSpecification\" = \"\"\n"},
      {"SessionOpenIn", DefaultTree<SessionOpenIn>,
       "CompositeType \"SessionOpenIn\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<std::wstring> \"SessionConfiguration\" = \"\"\n"},
      {"StartBrowseIn", DefaultTree<StartBrowseIn>,
       "CompositeType \"StartBrowseIn\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"BrowseId\" = 0\n"
       "  ScalarType<std::wstring> \"BrowseParameters\" = \"\"\n"},
      {"StopBrowseIn", DefaultTree<StopBrowseIn>,
       "CompositeType \"StopBrowseIn\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"BrowseId\" = 0\n"},
      {"CloseIn", DefaultTree<CloseIn>,
       "CompositeType \"CloseIn\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"BrowseId\" = 0\n"},
      {"ServerStatusOut", DefaultTree<ServerStatusOut>,
       "CompositeType \"ServerStatusOut\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"StatusCode\" = 0\n"
       "  ScalarType<std::wstring> \"ServerStatus\" = \"\"\n"},
      {"SessionStatusOut", DefaultTree<SessionStatusOut>,
       "CompositeType \"SessionStatusOut\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"StatusCode\" = 0\n"
       "  ScalarType<std::wstring> \"SessionStatus\" = \"\"\n"},
      {"BrowseStatusOut", DefaultTree<BrowseStatusOut>,
       "CompositeType \"BrowseStatusOut\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"BrowseId\" = 0\n"
       "  ScalarType<unsigned int> \"StatusCode\" = 0\n"
       "  ScalarType<std::wstring> \"BrowseStatus\" = \"\"\n"},
      {"PortInfo", DefaultTree<PortInfo>,
       "CompositeType \"PortInfo\"\n"
       "  DictionaryType \"PropertyBag\"\n"
       "    keys: SequenceType<std::wstring> \"keys\" = []\n"
       "    values: AnyTypeSequenceType \"values\"\n"},
      {"BrowseResponseOut", DefaultTree<BrowseResponseOut>,
       "CompositeType \"BrowseResponseOut\"\n"
       "  ScalarType<unsigned int> \"ServiceId\" = 0\n"
       "  ScalarType<unsigned int> \"SessionId\" = 0\n"
       "  ScalarType<unsigned int> \"BrowseId\" = 0\n"
       "  CompositeSequenceType \"PortCollection\" prototype \"PortInfo\"\n"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rendered side is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(c.render(), c.expected);
  }
}

TEST(MessageShapeTest, FilledResponseStoresEveryRecordUnderItem) {
  BrowseResponseOut response;
  response.m_ServiceId = 1;
  response.m_SessionId = 2;
  // The largest value must print as 4294967295, which a detour through a signed number would turn
  // into -1.
  response.m_BrowseId = kMax;
  auto port = std::make_unique<PortInfo>();
  // "b" goes in before "a", but the map sorts its keys, so "a" is stored first and its empty value
  // comes before the 5. The scalar keeps its own name, "five", inside the wrapper called "value".
  port->m_PropertyBag[L"b"] = AnyType(new ScalarType<unsigned int>(5, L"five"));
  // An empty property still gets a wrapper without a child. Leaving it out would give two keys and
  // one value, and InitDictionary refuses unequal counts.
  port->m_PropertyBag[L"a"] = AnyType();
  AddPort(response, std::move(port));
  std::unique_ptr<ServiceType> tree(response.StoreTo(nullptr));
  EXPECT_EQ(ToText(*tree),
            "CompositeType \"BrowseResponseOut\"\n"
            "  ScalarType<unsigned int> \"ServiceId\" = 1\n"
            "  ScalarType<unsigned int> \"SessionId\" = 2\n"
            "  ScalarType<unsigned int> \"BrowseId\" = 4294967295\n"
            "  CompositeSequenceType \"PortCollection\" prototype \"PortInfo\"\n"
            "    CompositeType \"item\"\n"
            "      DictionaryType \"PropertyBag\"\n"
            "        keys: SequenceType<std::wstring> \"keys\" = [\"a\", \"b\"]\n"
            "        values: AnyTypeSequenceType \"values\"\n"
            "          AnyTypeServiceType \"value\" empty\n"
            "          AnyTypeServiceType \"value\"\n"
            "            ScalarType<unsigned int> \"five\" = 5\n");
}

// Stores `from`, reads the tree into a default `To` and returns it.
template <typename To, typename From>
To ReadAs(From& from) {
  // The tree is freed when the function returns, so the object handed back must hold copies of
  // what it read.
  std::unique_ptr<ServiceType> tree(from.StoreTo(nullptr));
  To to;
  to.InitFrom(tree.get());
  return to;
}

TEST(PositionalReadingTest, ClassesOfAlikeShapeReadEachOthersTrees) {
  StopBrowseIn stop;
  Fill(stop);
  // Both classes store three unsigned numbers in the same order, so the root's type name is the
  // one difference between their trees.
  CloseIn close = ReadAs<CloseIn>(stop);
  EXPECT_EQ(close.m_ServiceId, stop.m_ServiceId);
  EXPECT_EQ(close.m_SessionId, stop.m_SessionId);
  EXPECT_EQ(close.m_BrowseId, stop.m_BrowseId);
  StopBrowseIn back = ReadAs<StopBrowseIn>(close);
  // Comparing the members after the way back shows that nothing was lost in either direction.
  EXPECT_EQ(Members(back), Members(stop));

  StartBrowseIn start;
  Fill(start);
  StopBrowseIn fromStart = ReadAs<StopBrowseIn>(start);  // the XML child is left unread
  // BrowseId is child 2 in both classes. The tree has four children and StopBrowseIn reads the
  // first three.
  EXPECT_EQ(fromStart.m_BrowseId, start.m_BrowseId);

  ServerStatusOut server;
  Fill(server);
  // Both are two identifiers, a code and a text. The text is called ServerStatus in one and
  // SessionStatus in the other, which does not hinder the reading.
  SessionStatusOut session = ReadAs<SessionStatusOut>(server);
  EXPECT_EQ(session.m_StatusCode, server.m_StatusCode);
  EXPECT_EQ(session.m_SessionStatus, server.m_ServerStatus);
  EXPECT_EQ(ReadAs<ServerStatusOut>(session).m_ServerStatus, server.m_ServerStatus);
}

TEST(PositionalReadingTest, PositionDecidesNotTheNamesAndExtraChildrenAreIgnored) {
  auto root = std::make_unique<CompositeType>(L"anything");
  // The names of the first two children are swapped against their positions: the child called
  // SessionId comes first, so its 7 lands in m_ServiceId and the 9 in m_SessionId.
  root->Add(new ScalarType<unsigned int>(7, L"SessionId"));
  root->Add(new ScalarType<unsigned int>(9, L"ServiceId"));
  root->Add(new ScalarType<std::wstring>(L"<c/>", L"other"));
  // SessionOpenIn has three members, so this child and the next lie beyond its last position.
  // Their kinds do not matter either, as the composite shows.
  root->Add(new ScalarType<unsigned int>(1, L"extra"));
  root->Add(new CompositeType(L"extra too"));
  SessionOpenIn session;
  session.InitFrom(root.get());
  EXPECT_EQ(session.m_ServiceId, 7u);
  EXPECT_EQ(session.m_SessionId, 9u);
  EXPECT_EQ(session.m_SessionConfiguration.GetXml(), L"<c/>");
}

TEST(PositionalReadingTest, StatusRepliesWithTheCodeElsewhereAreRefused) {
  BrowseStatusOut browse;
  Fill(browse);
  std::unique_ptr<ServiceType> browseTree(browse.StoreTo(nullptr));
  ServerStatusOut server;
  // Children 0 to 2 are numbers in both classes, so BrowseId is read as the status code. Child 3
  // is then the real status code, a number where ServerStatusOut wants its text.
  EXPECT_THROW(server.InitFrom(browseTree.get()), ServiceModel::ServiceException);

  // The failed read left some new numbers in this object, but its shape is unchanged, so it can
  // still be stored. Its child 3 is a text where BrowseStatusOut wants the status code.
  std::unique_ptr<ServiceType> serverTree(server.StoreTo(nullptr));
  EXPECT_THROW(browse.InitFrom(serverTree.get()), ServiceModel::ServiceException);
}

}  // namespace
