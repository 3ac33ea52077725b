// The member values XmlValue and AnyType, and the exception type.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "service_model/DataTypes.h"
#include "support/Raised.h"

namespace {

using namespace ServiceModel::DataTypes;
using ServiceModel::ServiceException;

void ExpectMalformed(const std::function<void()>& read, const std::string& source) {
  auto e = Support::Raised(read);
  // Raised has already reported a missing or foreign exception; stopping here keeps the empty
  // optional from being dereferenced. It ends this helper only, so the calling test goes on.
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetCode(), ServiceModel::kMalformedTree);
  EXPECT_EQ(e->GetSource(), source);
}

TEST(XmlValueTest, StoresItsTextUnderTheGivenNameAndReadsItBack) {
  XmlValue value(L"<a b=\"\u00e9\"/>");
  // The cast lets the list deduce one element type; a bare nullptr beside wide literals would not
  // compile.
  for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L"", L"Wire"}) {
    std::unique_ptr<ServiceType> node(value.StoreTo(name));
    EXPECT_EQ(node->GetName(), name == nullptr ? L"" : name);
    XmlValue read;
    read.InitFrom(node.get());
    EXPECT_EQ(read.GetXml(), value.GetXml());
  }
}

TEST(XmlValueTest, RefusesNodesItDidNotWriteAndKeepsItsText) {
  XmlValue value(L"<kept/>");
  // This node lives on the stack, so InitFrom may read it but must not take ownership of it.
  CompositeType composite(L"c");
  ExpectMalformed([&] { value.InitFrom(nullptr); }, "ServiceModel::DataTypes::XmlValue::InitFrom");
  ExpectMalformed([&] { value.InitFrom(&composite); },
                  "ServiceModel::DataTypes::XmlValue::InitFrom");
  // Checked after both refusals, so a read that cleared the text before raising would fail here.
  EXPECT_EQ(value.GetXml(), L"<kept/>");
}

TEST(XmlValueTest, CopiesMovesAndSwapsCarryTextAndParameterName) {
  XmlValue a(L"<a/>");
  a.SetParamName(L"A");
  XmlValue copy(a);
  EXPECT_EQ(copy.GetXml(), L"<a/>");
  EXPECT_EQ(copy.GetParamName(), L"A");
  XmlValue moved(std::move(copy));
  EXPECT_EQ(moved.GetXml(), L"<a/>");
  XmlValue b(L"<b/>");
  swap(moved, b);
  EXPECT_EQ(moved.GetXml(), L"<b/>");
  EXPECT_EQ(b.GetXml(), L"<a/>");
  // The name set on `a` has come through the copy, the move and the swap, since `b` itself was
  // never given one.
  EXPECT_EQ(b.GetParamName(), L"A");
  // The cast yields the same object, so this is a true self-assignment; an operator that dropped
  // its old text before reading the source would fail the next check.
  b = static_cast<XmlValue&>(b);  // self-assignment
  EXPECT_EQ(b.GetXml(), L"<a/>");
}

TEST(AnyTypeTest, CopiesAreDeepAndAssignmentGivesAValueOfItsOwn) {
  AnyType source(new ScalarType<unsigned int>(3, L"n"));
  AnyType copy(source);
  AnyType assigned;
  assigned = source;
  for (AnyType* other : {&copy, &assigned}) {
    ASSERT_NE(other->GetServiceType(), nullptr);
    EXPECT_NE(other->GetServiceType(), source.GetServiceType());
  }
  // Different addresses alone do not prove independence, so the source's node is changed from 3 to
  // 4 and the copy must still hold 3. The reference casts throw if a node has another type.
  dynamic_cast<ScalarType<unsigned int>&>(*source.GetServiceType()).SetValue(4);
  EXPECT_EQ(dynamic_cast<ScalarType<unsigned int>&>(*copy.GetServiceType()).GetValue(), 3u);
  assigned = static_cast<AnyType&>(assigned);  // self-assignment
  EXPECT_EQ(dynamic_cast<ScalarType<unsigned int>&>(*assigned.GetServiceType()).GetValue(), 3u);
}

TEST(AnyTypeTest, MoveTakesTheNodeWithoutCopying) {
  auto* node = new ScalarType<int>(1, L"");
  AnyType source(node);
  AnyType moved(std::move(source));
  // The same address shows that the node itself was handed over; a clone would sit elsewhere.
  // `node` is only compared, never dereferenced, as it owns nothing once `source` has it.
  EXPECT_EQ(moved.GetServiceType(), node);
  AnyType assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.GetServiceType(), node);
  assigned.SetServiceType(nullptr);
  EXPECT_EQ(assigned.GetServiceType(), nullptr);
}

TEST(AnyTypeTest, StoresAWrapperAlwaysAndReadsItBack) {
  AnyType full(new ScalarType<std::wstring>(L"x", L"inner"));
  AnyType empty;
  for (AnyType* value : {&full, &empty}) {
    std::unique_ptr<ServiceType> node(value->StoreTo(nullptr));
    auto* wrapper = dynamic_cast<AnyTypeServiceType*>(node.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetName(), L"");
    EXPECT_EQ(wrapper->GetValue() == nullptr, value->GetServiceType() == nullptr);
    EXPECT_NE(wrapper->GetValue(), value->GetServiceType() == nullptr ? wrapper : nullptr);
    // Starting with an old node makes the empty case meaningful: reading an empty wrapper must
    // remove that node, not leave it in place.
    AnyType read(new ScalarType<int>(0, L"old"));
    read.InitFrom(node.get());
    if (value->GetServiceType() == nullptr) {
      EXPECT_EQ(read.GetServiceType(), nullptr);
    } else {
      EXPECT_EQ(ToText(*read.GetServiceType()), ToText(*value->GetServiceType()));
      // Equal text at another address means the content was copied, so `read` does not depend on
      // the tree that `node` frees at the end of the pass.
      EXPECT_NE(read.GetServiceType(), wrapper->GetValue());
    }
  }
}

TEST(AnyTypeTest, RefusesNodesOfAnotherKind) {
  AnyType value(new ScalarType<int>(1, L""));
  // The same scalar type as the value holds, yet refused because it has no wrapper; the final
  // check must find 1, not 2.
  ScalarType<int> bare(2, L"");
  ExpectMalformed([&] { value.InitFrom(nullptr); }, "ServiceModel::DataTypes::AnyType::InitFrom");
  ExpectMalformed([&] { value.InitFrom(&bare); }, "ServiceModel::DataTypes::AnyType::InitFrom");
  EXPECT_EQ(dynamic_cast<ScalarType<int>&>(*value.GetServiceType()).GetValue(), 1);
}

TEST(ServiceExceptionTest, CarriesDescriptionSourceAndCodeAndSpeaksUtf8) {
  const ServiceException e(L"bad \u00e9 \U0001F600", "Where::Raised", 201);
  const std::exception& base = e;
  // what() names the source once, before the description, which does not.
  EXPECT_STREQ(base.what(), "Where::Raised: bad \xC3\xA9 \xF0\x9F\x98\x80");
  // A null source leaves out the "source: " prefix. The temporary lasts to the end of the
  // statement, so the pointer from what() is still valid when compared.
  EXPECT_STREQ(ServiceException(L"bad", nullptr, 201).what(), "bad");
  EXPECT_EQ(e.GetDescription(), L"bad \u00e9 \U0001F600");
  EXPECT_EQ(e.GetSource(), "Where::Raised");
  EXPECT_EQ(e.GetCode(), 201);
  const ServiceException copy(e);
  EXPECT_STREQ(copy.what(), e.what());
  EXPECT_EQ(ServiceException(L"x", nullptr, 1).GetSource(), "");
}

}  // namespace
