// Suites run over all the message classes: store and read back, root names, copies through
// the base class, assignment and parameter names; and the list of the classes
// (module/MessageClasses.h) against the classes themselves.
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "messages/MessageFixtures.h"

namespace {

using namespace Fixtures;
using ServiceModel::StubProxy::UserParameters;

// The fixture holds no state: each test builds its own messages of TypeParam, the class it is
// being run for.
template <typename Message>
class MessageTest : public ::testing::Test {};

// Every TYPED_TEST below is instantiated once for each type in AllMessages; MessageNames supplies
// the readable suffix in the reported test names.
TYPED_TEST_SUITE(MessageTest, AllMessages, MessageNames);

TYPED_TEST(MessageTest, StoredTreeReadsBackIntoEqualMembers) {
  TypeParam source;
  Fill(source);
  std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
  const std::string before = ToText(*tree);

  TypeParam received;
  // A constructor sets the type name here, so a different name is needed to show whether InitFrom
  // writes to it.
  received.SetParamName(L"kept");
  received.InitFrom(tree.get());

  EXPECT_EQ(Members(received), Members(source));
  EXPECT_EQ(ToText(*tree), before) << "InitFrom changed the tree";
  EXPECT_EQ(received.GetParamName(), L"kept") << "InitFrom touched the parameter name";
}

TYPED_TEST(MessageTest, InitFromOverwritesEveryMember) {
  TypeParam filled;
  Fill(filled);
  TypeParam empty;
  // The tree of an untouched message carries the default values, so any member InitFrom skipped
  // would still show its value from Fill.
  std::unique_ptr<ServiceType> emptyTree(empty.StoreTo(nullptr));
  filled.InitFrom(emptyTree.get());
  EXPECT_EQ(Members(filled), Members(empty));
}

TYPED_TEST(MessageTest, RootIsNamedByTheGivenNameOrTheTypeName) {
  TypeParam message;
  // Only null selects the type name. An empty string is a name in its own right and must not fall
  // back, and the accented name must come through unchanged.
  for (const wchar_t* name :
       {static_cast<const wchar_t*>(nullptr), L"", L"item", L"\u00e9t\u00e9"}) {
    std::unique_ptr<ServiceType> tree(message.StoreTo(name));
    ASSERT_NE(dynamic_cast<CompositeType*>(tree.get()), nullptr);
    EXPECT_EQ(tree->GetName(), name == nullptr ? TypeParam::m_TypeName : std::wstring(name));
  }
}

TYPED_TEST(MessageTest, TwoStoresGiveIndependentEqualTreesAndLeaveTheMessageAlone) {
  TypeParam message;
  Fill(message);
  const std::string members = Members(message);
  std::unique_ptr<ServiceType> first(message.StoreTo(nullptr));
  std::unique_ptr<ServiceType> second(message.StoreTo(nullptr));
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(ToText(*first), ToText(*second));
  // Nodes shared between the two trees would be gone after this, so the second tree is read again
  // only once the first is freed.
  first.reset();
  EXPECT_FALSE(ToText(*second).empty());
  EXPECT_EQ(Members(message), members);
}

TYPED_TEST(MessageTest, EveryConstructorSetsTheTypeNameAsParameterName) {
  TypeParam made;
  EXPECT_EQ(made.GetParamName(), TypeParam::m_TypeName);
  made.SetParamName(L"changed");
  // The source is renamed first, so finding the type name in the copy proves that copying resets
  // the parameter name, whereas assignment carries it over.
  TypeParam copied(made);
  EXPECT_EQ(copied.GetParamName(), TypeParam::m_TypeName);
  std::unique_ptr<UserParameters> cloned(made.Copy());
  EXPECT_EQ(cloned->GetParamName(), TypeParam::m_TypeName);
}

TYPED_TEST(MessageTest, CopyThroughTheBaseIsDeepAndOfTheSameClass) {
  auto source = std::make_unique<TypeParam>();
  Fill(*source);
  const std::string members = Members(*source);
  const UserParameters* base = source.get();
  std::unique_ptr<UserParameters> clone(base->Copy());
  ASSERT_NE(clone.get(), nullptr);
  const UserParameters& cloned = *clone;  // typeid of a plain reference: no side effects
  EXPECT_EQ(typeid(cloned), typeid(TypeParam));
  source.reset();  // the clone owns nothing of the source
  EXPECT_EQ(Members(dynamic_cast<TypeParam&>(*clone)), members);
}

TYPED_TEST(MessageTest, AssignmentCopiesMembersAndParameterName) {
  TypeParam source;
  Fill(source);
  source.SetParamName(L"source name");
  TypeParam target;
  Fill(target);
  // Fill gave the target the same content as the source. Resetting it first keeps the comparison
  // below from passing on those old values.
  target = TypeParam();
  TypeParam& result = (target = source);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(Members(target), Members(source));
  EXPECT_EQ(target.GetParamName(), L"source name");

  const std::string members = Members(target);
  // The cast yields the same object and keeps compilers from warning about a plain
  // self-assignment.
  target = static_cast<TypeParam&>(target);  // self-assignment
  EXPECT_EQ(Members(target), members);
  EXPECT_EQ(target.GetParamName(), L"source name");
}

// The name listed for a class is its type name, which the module tests, the export check and
// vexlo-tree go by; a message made by the class's position or name is of that class.
TYPED_TEST(MessageTest, ListedUnderItsTypeNameAndMadeByPositionAndName) {
  // kCount is one past the last valid position, so it means "not found" until the loop meets
  // TypeParam.
  std::size_t position = MessageClasses::kCount;
  std::string name;
  std::size_t at = 0;
  MessageClasses::ForEach([&](auto c) {
    // Each list entry arrives as a different type, so the match is decided at compile time, while
    // the position is counted at run time for every entry.
    if constexpr (std::is_same_v<typename decltype(c)::Type, TypeParam>) {
      position = at;
      name = c.name;
    }
    ++at;
  });
  ASSERT_LT(position, MessageClasses::kCount);
  // Widening one char at a time is enough because the class names are plain ASCII.
  EXPECT_EQ(std::wstring(name.begin(), name.end()), TypeParam::m_TypeName);
  for (const auto& made : {MessageClasses::Make(position), MessageClasses::Make(name)}) {
    ASSERT_NE(made.get(), nullptr);
    const UserParameters& message = *made;
    EXPECT_EQ(typeid(message), typeid(TypeParam));
  }
}

// The first position past the end, the name of the base class, a name differing from PortInfo only
// in case and an empty name must all give null.
TEST(MessageClassesTest, MakesNothingPastTheListOrForAnotherName) {
  EXPECT_EQ(MessageClasses::Make(MessageClasses::kCount), nullptr);
  EXPECT_EQ(MessageClasses::Make("UserParameters"), nullptr);
  EXPECT_EQ(MessageClasses::Make("portinfo"), nullptr);
  EXPECT_EQ(MessageClasses::Make(""), nullptr);
}

}  // namespace
