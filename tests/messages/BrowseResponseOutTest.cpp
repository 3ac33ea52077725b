// The browse response owns its records: each is deleted exactly once, and copies are deep.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "messages/MessageFixtures.h"
#include "support/Raised.h"

namespace {

using namespace Fixtures;
using ServiceModel::DataTypes::AnyTypeSequenceType;
using ServiceModel::DataTypes::CompositeSequenceType;
using ServiceModel::DataTypes::DictionaryType;

// A record that counts the live instances, to see which records a response deleted.
class CountedPort : public PortInfo {
 public:
  // Copying is deleted, so s_Live counts just the instances that a test makes itself. Records that
  // a response creates are plain PortInfo objects and leave the count alone.
  CountedPort() { ++s_Live; }
  CountedPort(const CountedPort&) = delete;
  CountedPort& operator=(const CountedPort&) = delete;
  ~CountedPort() override { --s_Live; }
  static int s_Live;
};
int CountedPort::s_Live = 0;

void AddCounted(BrowseResponseOut& response, int count) {
  for (int i = 0; i < count; ++i) {
    auto port = std::make_unique<CountedPort>();
    // Assigns through the PortInfo base, as CountedPort's own assignment is deleted; the object
    // stays a CountedPort. Numbers from 100 keep these records distinct from those of
    // TreeWithPorts, which start at 0.
    static_cast<PortInfo&>(*port) = *MakePort(100 + static_cast<unsigned int>(i));
    AddPort(response, std::move(port));
  }
}

// The response is destroyed on return, so the tree that the caller gets must stand without it.
std::unique_ptr<ServiceType> TreeWithPorts(unsigned int count) {
  BrowseResponseOut response;
  response.m_BrowseId = 77;
  for (unsigned int i = 0; i < count; ++i) AddPort(response, MakePort(i));
  return std::unique_ptr<ServiceType>(response.StoreTo(nullptr));
}

TEST(BrowseResponseOutTest, InitFromDeletesTheHeldRecordsAndMakesNewOnes) {
  // None, fewer and more elements than the three records held before, so that neither a leftover
  // nor a reused record goes unnoticed.
  for (unsigned int elements : {0u, 2u, 5u}) {
    SCOPED_TRACE(elements);
    auto tree = TreeWithPorts(elements);
    BrowseResponseOut response;
    AddCounted(response, 3);
    response.InitFrom(tree.get());
    EXPECT_EQ(CountedPort::s_Live, 0);
    ASSERT_EQ(response.m_PortCollection.size(), elements);
    for (PortInfo* port : response.m_PortCollection) {
      // Compares the exact class: a dynamic_cast to PortInfo would also accept a CountedPort that
      // had been kept.
      EXPECT_EQ(typeid(*port), typeid(PortInfo));
      EXPECT_EQ(port->GetParamName(), PortInfo::m_TypeName);
    }
    std::unique_ptr<ServiceType> again(response.StoreTo(nullptr));
    EXPECT_EQ(ToText(*again), ToText(*tree));
  }
}

TEST(BrowseResponseOutTest, CopiesHaveRecordsOfTheirOwn) {
  auto source = std::make_unique<BrowseResponseOut>();
  Fill(*source);
  // Rendered while the source is alive, because the comparison comes after it has been deleted.
  const std::string members = Members(*source);
  BrowseResponseOut constructed(*source);
  std::unique_ptr<ServiceModel::StubProxy::UserParameters> cloned(source->Copy());
  BrowseResponseOut assigned;
  assigned = *source;
  for (auto* copy : {&constructed, dynamic_cast<BrowseResponseOut*>(cloned.get()), &assigned}) {
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_PortCollection.size(), source->m_PortCollection.size());
    for (std::size_t i = 0; i < copy->m_PortCollection.size(); ++i) {
      EXPECT_NE(copy->m_PortCollection[i], source->m_PortCollection[i]);
    }
  }
  // With the source and its records gone, a copy that shared any of them would now read freed
  // memory.
  source.reset();
  EXPECT_EQ(Members(constructed), members);
  EXPECT_EQ(Members(*dynamic_cast<BrowseResponseOut*>(cloned.get())), members);
  EXPECT_EQ(Members(assigned), members);
}

TEST(BrowseResponseOutTest, AssignmentReplacesAndDeletesTheFormerRecords) {
  BrowseResponseOut source;
  for (unsigned int i = 0; i < 2; ++i) AddPort(source, MakePort(i));
  BrowseResponseOut target;
  AddCounted(target, 3);
  target = source;
  // The three former records are deleted by the assignment itself, while target is still in scope.
  EXPECT_EQ(CountedPort::s_Live, 0);
  EXPECT_EQ(target.m_PortCollection.size(), 2u);
  EXPECT_EQ(Members(target), Members(source));
}

TEST(BrowseResponseOutTest, SelfAssignmentKeepsTheVeryRecords) {
  BrowseResponseOut response;
  Fill(response);
  // Holds the pointers and not the records, so the check below asks for the same objects: an
  // assignment that deleted and copied them could still give equal members.
  const std::vector<PortInfo*> records = response.m_PortCollection;
  const std::string members = Members(response);
  response = static_cast<BrowseResponseOut&>(response);
  EXPECT_EQ(response.m_PortCollection, records);
  EXPECT_EQ(Members(response), members);
  EXPECT_EQ(response.GetParamName(), BrowseResponseOut::m_TypeName);
}

// A record that fails is freed and the records before it stay. A malformed one is reported
// by the response, with the collection's wire name and the record's position; a bag's own
// error (201) passes with its text and source.
TEST(BrowseResponseOutTest, FailingRecordIsFreedAndTheRecordsBeforeItStay) {
  struct Case {
    const char* name;
    // Position of the damaged element, from zero. It is also the number of records that must
    // remain, as those before it have been read.
    std::size_t failing;
    std::function<void(CompositeType& item)> damage;
    long code;
    std::string source;
    std::string what;
  } cases[] = {
      {"a bag with one value too many", 1,
       [](CompositeType& item) {
         // The bag is the item's first child; the iterator gives a pointer, hence the two
         // dereferences.
         auto& bag = dynamic_cast<DictionaryType&>(**item.BeginIterator());
         // Adds a value without a key, so the bag has one value more than it has keys. The
         // sequence takes ownership of the wrapper.
         dynamic_cast<AnyTypeSequenceType&>(*bag.GetValues())
             .Add(new ServiceModel::DataTypes::AnyTypeServiceType(L"value", nullptr));
       },
       ServiceModel::kUnequalKeyValueCount, "ServiceModel::DataTypes::InitDictionary",
       "ServiceModel::DataTypes::InitDictionary: The number of key and value elements must be "
       "equal"},
      {"a record without its bag", 2, [](CompositeType& item) { item.Clear(); },
       ServiceModel::kMalformedTree, "BrowseService::BrowseResponseOut::InitFrom",
       "BrowseService::BrowseResponseOut::InitFrom: PortCollection element 2: child 0 "
       "(PropertyBag) is missing; expected DictionaryType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tree = TreeWithPorts(4);
    // The record collection is child 3 of the response's tree, after three others. A change in the
    // order of the stored children must be followed here.
    auto& sequence = dynamic_cast<CompositeSequenceType&>(
        **(dynamic_cast<CompositeType&>(*tree).BeginIterator() + 3));
    c.damage(**(sequence.BeginIterator() + static_cast<std::ptrdiff_t>(c.failing)));

    BrowseResponseOut response;
    AddCounted(response, 2);
    auto e = Support::Raised([&] { response.InitFrom(tree.get()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCode(), c.code);
    EXPECT_EQ(e->GetSource(), c.source);
    EXPECT_EQ(e->what(), c.what);
    EXPECT_EQ(response.m_BrowseId, 77u) << "the identifiers are read first";
    // The records held before are deleted even though the reading fails: the response ends with
    // part of the new collection, never with a mix of old and new.
    EXPECT_EQ(CountedPort::s_Live, 0);
    // With the damage at element 2 of 4, records 0 and 1 remain; the sound element 3 after it is
    // not read.
    ASSERT_EQ(response.m_PortCollection.size(), c.failing);
    for (std::size_t i = 0; i < c.failing; ++i) {
      EXPECT_EQ(Members(*response.m_PortCollection[i]),
                Members(*MakePort(static_cast<unsigned int>(i))));
    }
  }
}

TEST(BrowseResponseOutTest, NullRecordIsRefusedByPositionAndSkippedOnDestruction) {
  BrowseResponseOut response;
  Fill(response);
  // Needs at least one record from Fill. The null lands at position 1, with a real record before
  // it that an operation handles first.
  response.m_PortCollection.insert(response.m_PortCollection.begin() + 1, nullptr);
  const auto refusesAtOne = [](const std::function<void()>& operation) {
    try {
      operation();
      ADD_FAILURE() << "raised nothing";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("1"), std::string::npos) << e.what();
    }
  };
  // The unique_ptr is there to free the tree should StoreTo return one instead of throwing, in
  // which case the failure is recorded and the test goes on.
  refusesAtOne([&] { std::unique_ptr<ServiceType> tree(response.StoreTo(nullptr)); });
  refusesAtOne([&] { BrowseResponseOut copy(response); });
  refusesAtOne(
      [&] { std::unique_ptr<ServiceModel::StubProxy::UserParameters> c(response.Copy()); });
  BrowseResponseOut target;
  Fill(target);
  const std::string before = Members(target);
  refusesAtOne([&] { target = response; });
  // A refused assignment leaves the target as it was, so its own records may be given up only
  // after all of the source's have been copied.
  EXPECT_EQ(Members(target), before);

  auto tree = TreeWithPorts(1);
  response.InitFrom(tree.get());  // deletes the records around the null one
  EXPECT_EQ(response.m_PortCollection.size(), 1u);
  response.m_PortCollection.push_back(nullptr);  // and the destructor skips it
}

}  // namespace
