// The record collection encoders on their own, over a record class of the test's.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/CollectionEncoders.h"
#include "framework/TreeReader.h"
#include "service_model/DataTypes.h"
#include "support/Raised.h"

namespace {

using namespace ServiceModel::DataTypes;
using ServiceModel::StubProxy::UserParameters;

// A record with one number, counting its live instances.
class Record : public UserParameters {
 public:
  explicit Record(unsigned int value = 0) : m_Value(value) { ++s_Live; }
  // Copies count as well, because the destructor takes one off for every instance: an uncounted
  // copy would push s_Live below zero when it is deleted and hide a leaked record elsewhere.
  Record(const Record& other) : UserParameters(other), m_Value(other.m_Value) { ++s_Live; }
  Record& operator=(const Record&) = delete;
  ~Record() override { --s_Live; }

  UserParameters* Copy() const override { return new Record(*this); }
  // Makes a composite with the single child v. A null name falls back to Record, while the
  // collection tests pass item or a name of their own.
  ServiceType* StoreTo(const wchar_t* name) override {
    auto root = std::make_unique<CompositeType>(name != nullptr ? name : L"Record");
    auto value = std::make_unique<ScalarType<unsigned int>>(m_Value, L"v");
    // The unique_ptr lets go only after Add has returned, so the scalar has an owner if Add
    // throws. Releasing first would leak it in that case.
    root->Add(value.get());
    value.release();
    return root.release();
  }
  // Refuses an element without children with another exception than ours, a child of another
  // kind with kMalformedTree, and the value 201 with that code, to show what a failing record
  // leaves behind and how its error reaches the caller.
  void InitFrom(ServiceType* node) override {
    if (dynamic_cast<CompositeType&>(*node).Size() == 0) throw std::runtime_error("empty record");
    Vexlo::Framework::TreeReader tree(node, "Record::InitFrom");
    m_Value = tree.Number(L"v");
    // The value is well formed and already stored when it is refused, so this error comes from the
    // record's own check and not from the tree's shape. It carries a code other than
    // kMalformedTree, which the collection's reader has to let through.
    if (m_Value == 201) {
      throw ServiceModel::ServiceException(L"odd value", "Record::InitFrom",
                                           ServiceModel::kUnequalKeyValueCount);
    }
  }

  unsigned int m_Value;
  static int s_Live;
};
int Record::s_Live = 0;

// The fixture owns the records that Read puts into m_Collection, since the vector holds plain
// pointers. A test that fills the vector by hand must use new, never the address of a local.
class CollectionEncodersTest : public ::testing::Test {
 protected:
  ~CollectionEncodersTest() override {
    // Runs after the test body, when its local records and nodes are already gone, so what is left
    // in the vector accounts for the whole count. A null entry is harmless to delete.
    for (Record* record : m_Collection) delete record;
    EXPECT_EQ(Record::s_Live, 0) << "a record leaked or was deleted twice";
  }

  // The prototype passed here is a Record too and is counted in s_Live for as long as the returned
  // node lives.
  std::unique_ptr<CompositeSequenceType> Store(const std::vector<Record*>& records) {
    return std::unique_ptr<CompositeSequenceType>(StoreCompositeSequence(
        L"Records", std::make_unique<Record>(), records.begin(), records.end()));
  }

  // The last two arguments are the reader's name and the wire name, which a malformed record's
  // error puts together as "Reader: Records element 1: ...".
  void Read(CompositeSequenceType& node) {
    InitCompositeSequence(&node, m_Collection, "Reader", L"Records");
  }

  std::vector<unsigned int> Values() const {
    std::vector<unsigned int> values;
    for (const Record* record : m_Collection) values.push_back(record->m_Value);
    return values;
  }

  std::vector<Record*> m_Collection;
};

TEST_F(CollectionEncodersTest, EmptyCollectionStoresAPrototypeAndNoElements) {
  auto node = Store({});
  EXPECT_EQ(node->GetName(), L"Records");
  EXPECT_EQ(node->Size(), 0u);
  // The cast gives null for a missing prototype as well as for one of another class, so one check
  // covers both.
  EXPECT_NE(dynamic_cast<Record*>(node->GetPrototype()), nullptr);
}

TEST_F(CollectionEncodersTest, RecordsComeBackInOrderAsNewObjects) {
  Record one(1), two(2), three(3);
  auto node = Store({&one, &two, &three});
  for (auto it = node->BeginIterator(); it != node->EndIterator(); ++it) {
    EXPECT_EQ((*it)->GetName(), L"item");
  }
  m_Collection = {new Record(7), new Record(8)};
  Read(*node);
  EXPECT_EQ(Values(), (std::vector<unsigned int>{1, 2, 3}));
  // Three locals, three records read and the node's prototype make 7; had the records 7 and 8 been
  // left alive, the count would be 9.
  EXPECT_EQ(Record::s_Live, 3 + 3 + 1) << "the two held records were not deleted";
  for (Record* record : m_Collection) {
    EXPECT_NE(record, &one);
    EXPECT_NE(record, &two);
    EXPECT_NE(record, &three);
  }
}

TEST_F(CollectionEncodersTest, ElementsAreReadWhateverTheirNames) {
  // Built by hand instead of by Store, so the sequence has no prototype and its element is not
  // called item: reading must depend on neither.
  CompositeSequenceType node(L"x", nullptr);
  Record record(5);
  node.Add(dynamic_cast<CompositeType*>(record.StoreTo(L"not an item")));
  m_Collection = {nullptr, new Record(1)};  // a held null is skipped
  Read(node);
  EXPECT_EQ(Values(), (std::vector<unsigned int>{5}));
}

TEST_F(CollectionEncodersTest, NullRecordIsRefusedByPosition) {
  Record one(1);
  try {
    Store({&one, nullptr});
    ADD_FAILURE() << "raised nothing";
  } catch (const std::invalid_argument& e) {
    // Positions count from zero, so the null in second place is record 1.
    EXPECT_NE(std::string(e.what()).find("record 1"), std::string::npos) << e.what();
  }
}

TEST_F(CollectionEncodersTest, FailingRecordIsFreedAndThoseBeforeItStay) {
  Record one(1);
  auto node = Store({&one});
  // The bad element stands between two good ones: the result {1} shows both that the record before
  // it is kept and that reading stops there, without going on to the 3.
  node->Add(new CompositeType(L"item"));  // no children: Record refuses it
  Record three(3);
  node->Add(dynamic_cast<CompositeType*>(three.StoreTo(L"item")));
  EXPECT_THROW(Read(*node), std::runtime_error);
  EXPECT_EQ(Values(), (std::vector<unsigned int>{1}));
}

// Only a malformed record is reported again, by the collection's wire name and its position,
// from the collection's reader; any other code passes as the record raised it.
TEST_F(CollectionEncodersTest, MalformedRecordIsReportedByPositionOthersPassUnchanged) {
  struct Case {
    const char* name;
    // A function and not a finished node, because the sequence takes ownership of the element it
    // is given.
    std::function<ServiceType*()> second;  // the element at position 1
    long code;
    std::string source;
    std::string what;
  } cases[] = {
      {"malformed",
       [] {
         auto item = std::make_unique<CompositeType>(L"item");
         // The child has the expected name v but holds a bool, so it is the kind that is refused
         // and not a missing child.
         item->Add(new ScalarType<bool>(true, L"v"));
         return item.release();
       },
       ServiceModel::kMalformedTree, "Reader",
       "Reader: Records element 1: child 0 (v) is not a ScalarType<unsigned int>"},
      {"unequal", [] { return Record(201).StoreTo(L"item"); }, ServiceModel::kUnequalKeyValueCount,
       "Record::InitFrom", "Record::InitFrom: odd value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record one(1), three(3);
    auto node = Store({&one});
    node->Add(dynamic_cast<CompositeType*>(c.second()));
    node->Add(dynamic_cast<CompositeType*>(three.StoreTo(L"item")));
    auto e = Support::Raised([&] { Read(*node); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), c.code);
    // The source tells the two paths apart: a malformed record is raised anew under the
    // collection's reader, while the other error still names Record::InitFrom.
    EXPECT_EQ(e->GetSource(), c.source);
    EXPECT_EQ(e->what(), c.what);
    EXPECT_EQ(Values(), (std::vector<unsigned int>{1}));
  }
}

}  // namespace
