// Trees of another shape than a class wrote: every reader refuses them with code 202 and a
// description naming where it stopped, never a crash.
#include <functional>
#include <memory>
#include <string>

#include "messages/MessageFixtures.h"
#include "support/Raised.h"

namespace {

using namespace Fixtures;
using Support::Raised;

// A copy of `root` in which child `index` is replaced by `replacement`, or dropped when
// `replacement` is null.
std::unique_ptr<CompositeType> Rebuild(CompositeType& root, std::size_t index,
                                       std::unique_ptr<ServiceType> replacement) {
  auto copy = std::make_unique<CompositeType>(root.GetName());
  std::size_t i = 0;
  for (auto it = root.BeginIterator(); it != root.EndIterator(); ++it, ++i) {
    std::unique_ptr<ServiceType> child(i == index ? replacement.release() : (*it)->Copy());
    if (child == nullptr) continue;
    copy->Add(child.get());
    child.release();
  }
  return copy;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

template <typename Message>
class MalformedTreeTest : public ::testing::Test {
 protected:
  MalformedTreeTest() {
    Fill(m_Source);
    m_Tree.reset(dynamic_cast<CompositeType*>(m_Source.StoreTo(nullptr)));
  }

  const std::string m_Reader = "BrowseService::" + Narrow(Message::m_TypeName) + "::InitFrom";
  Message m_Source;
  std::unique_ptr<CompositeType> m_Tree;
};

TYPED_TEST_SUITE(MalformedTreeTest, AllMessages, MessageNames);

TYPED_TEST(MalformedTreeTest, RootsThatAreNoCompositeAreRefusedBeforeAnythingChanges) {
  const std::string before = Members(this->m_Source);
  ScalarType<unsigned int> scalar(1, L"root");
  CompositeType empty(L"root");
  struct Case {
    const char* name;
    ServiceType* root;
    const char* described;
  } cases[] = {{"null root", nullptr, "root node is null"},
               {"scalar root", &scalar, "root node is not a CompositeType"},
               {"no children", &empty, "child 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Raised([&] { this->m_Source.InitFrom(c.root); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
    EXPECT_EQ(e->GetSource(), this->m_Reader);
    EXPECT_NE(std::string(e->what()).find(c.described), std::string::npos) << e->what();
    EXPECT_NE(std::string(e->what()).find(this->m_Reader), std::string::npos) << e->what();
  }
  EXPECT_EQ(Members(this->m_Source), before);
}

TYPED_TEST(MalformedTreeTest, MissingLastChildIsReportedByPosition) {
  const std::size_t last = this->m_Tree->Size() - 1;
  auto broken = Rebuild(*this->m_Tree, last, nullptr);
  TypeParam target;
  auto e = Raised([&] { target.InitFrom(broken.get()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
  EXPECT_EQ(e->GetSource(), this->m_Reader);
  EXPECT_NE(std::string(e->what()).find("child " + std::to_string(last) + " ("), std::string::npos)
      << e->what();
  EXPECT_NE(std::string(e->what()).find("missing"), std::string::npos) << e->what();
}

TYPED_TEST(MalformedTreeTest, ChildOfAnotherKindIsRefusedAtEveryPosition) {
  for (std::size_t i = 0; i < this->m_Tree->Size(); ++i) {
    SCOPED_TRACE("child " + std::to_string(i));
    // No reader expects a bool anywhere.
    auto broken = Rebuild(*this->m_Tree, i, std::make_unique<ScalarType<bool>>(true, L"odd"));
    TypeParam target;
    auto e = Raised([&] { target.InitFrom(broken.get()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
    // The reader refuses the child itself, an XML member's included, naming the kind it wanted.
    EXPECT_EQ(e->GetSource(), this->m_Reader);
    EXPECT_NE(std::string(e->what()).find("child " + std::to_string(i) + " ("), std::string::npos)
        << e->what();
    EXPECT_NE(std::string(e->what()).find(") is not a "), std::string::npos) << e->what();
  }
}

// A child of another kind stops the reading at it, an XML member's too (the message's reader
// refuses it before its XmlValue sees it): the members before it hold their new values.
TEST(MalformedTreeTest, MembersReadBeforeTheFaultKeepTheirNewValues) {
  StartBrowseIn source;
  Fill(source);
  std::unique_ptr<ServiceType> stored(source.StoreTo(nullptr));
  const struct Case {
    std::size_t position;
    const char* what;
  } cases[] = {
      {2, "child 2 (BrowseId) is not a ScalarType<unsigned int>"},
      {3, "child 3 (BrowseParameters) is not a ScalarType<std::wstring>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto broken = Rebuild(dynamic_cast<CompositeType&>(*stored), c.position,
                          std::make_unique<CompositeType>(L"x"));
    StartBrowseIn target;
    target.m_BrowseId = 5;
    target.m_BrowseParameters.SetXml(L"<old/>");
    auto e = Raised([&] { target.InitFrom(broken.get()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetSource(), "BrowseService::StartBrowseIn::InitFrom");
    EXPECT_EQ(e->what(), "BrowseService::StartBrowseIn::InitFrom: " + std::string(c.what));
    EXPECT_EQ(target.m_ServiceId, source.m_ServiceId);
    EXPECT_EQ(target.m_SessionId, source.m_SessionId);
    EXPECT_EQ(target.m_BrowseId, c.position > 2 ? source.m_BrowseId : 5u);
    EXPECT_EQ(target.m_BrowseParameters.GetXml(), L"<old/>");
  }
}

}  // namespace
