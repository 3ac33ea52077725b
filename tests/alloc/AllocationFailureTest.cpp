// Every operation of every message class, with each of its allocations refused in turn: the
// std::bad_alloc must reach the caller as it was thrown, nothing may stay allocated once the
// objects and trees are gone, and every object involved must still store, copy and destroy.
// operator= must leave its target either as it was or fully assigned, never a mix of both.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include <VexloWire.h>

#include "alloc/FailingAllocator.h"
#include "messages/MessageFixtures.h"

namespace {

using namespace Fixtures;
using FailingAllocator::Mode;
using ServiceModel::StubProxy::UserParameters;
using namespace ServiceModel::DataTypes;

// The target of operator= and InitFrom holds other data than the filled source, records and
// properties included, so that a half-done assignment shows.
template <typename Message>
void MakeDifferent(Message& m) {
  m.SetParamName(L"old name");
}
void MakeDifferent(PortInfo& m) {
  m.SetParamName(L"old name");
  m.m_PropertyBag[L"Old"] = AnyType(new ScalarType<unsigned int>(1, L""));
}
void MakeDifferent(BrowseResponseOut& m) {
  m.SetParamName(L"old name");
  m.m_ServiceId = 1;
  for (unsigned int seed : {7u, 8u}) AddPort(m, MakePort(seed));
}

// What an operation works on, made with the allocator disarmed. The source is a full message
// (for a response: three records of three properties).
template <typename Message>
struct Scene {
  Scene() {
    Fill(source);
    MakeDifferent(target);
    tree.reset(source.StoreTo(nullptr));
    binary = EncodeBinary(*tree);
    json = EncodeJson(*tree);
  }

  Message source;
  Message target;
  std::unique_ptr<ServiceType> tree;  // the source's, for InitFrom
  std::unique_ptr<Message> made;
  std::unique_ptr<UserParameters> clone;
  std::unique_ptr<ServiceType> stored;
  std::string binary;  // the tree's wire forms, for the decoders
  std::string json;
  std::string encoded;
  std::unique_ptr<ServiceType> decoded;
};

// A message's state as the checks compare it: its members and its parameter name.
template <typename Message>
std::string State(Message& m) {
  return Members(m) + "param " + ToText(ScalarType<std::wstring>(m.GetParamName(), L""));
}

// Stores, copies both ways and destroys the copies: what a caller may still do with an object
// after an operation on it failed.
template <typename Message>
void ExpectUsable(Message& m, const char* what) {
  SCOPED_TRACE(what);
  const std::string state = State(m);
  Message copied(m);
  std::unique_ptr<UserParameters> clone(m.Copy());
  EXPECT_EQ(Members(copied), Members(m));
  EXPECT_EQ(Members(dynamic_cast<Message&>(*clone)), Members(m));
  EXPECT_EQ(State(m), state);
}

template <typename Message>
struct Operation {
  const char* name;
  std::function<void(Scene<Message>&)> run;
  // Checks the scene after `run` returned normally.
  std::function<void(Scene<Message>&)> checkDone;
};

template <typename Message>
std::vector<Operation<Message>> Operations() {
  using S = Scene<Message>;
  return {
      {"default constructor", [](S& s) { s.made = std::make_unique<Message>(); },
       [](S& s) {
         Message fresh;
         EXPECT_EQ(State(*s.made), State(fresh));
       }},
      {"copy constructor", [](S& s) { s.made = std::make_unique<Message>(s.source); },
       [](S& s) {
         EXPECT_EQ(Members(*s.made), Members(s.source));
         EXPECT_EQ(s.made->GetParamName(), Message::m_TypeName);
       }},
      {"operator=", [](S& s) { s.target = s.source; },
       [](S& s) { EXPECT_EQ(State(s.target), State(s.source)); }},
      {"Copy", [](S& s) { s.clone.reset(static_cast<const UserParameters&>(s.source).Copy()); },
       [](S& s) { EXPECT_EQ(Members(dynamic_cast<Message&>(*s.clone)), Members(s.source)); }},
      {"StoreTo", [](S& s) { s.stored.reset(s.source.StoreTo(nullptr)); },
       [](S& s) { EXPECT_EQ(ToText(*s.stored), ToText(*s.tree)); }},
      {"StoreTo with a name", [](S& s) { s.stored.reset(s.source.StoreTo(L"item")); },
       [](S& s) { EXPECT_EQ(s.stored->GetName(), L"item"); }},
      {"InitFrom", [](S& s) { s.target.InitFrom(s.tree.get()); },
       [](S& s) {
         EXPECT_EQ(Members(s.target), Members(s.source));
         EXPECT_EQ(s.target.GetParamName(), L"old name");
       }},
      {"EncodeBinary", [](S& s) { s.encoded = EncodeBinary(*s.tree); },
       [](S& s) { EXPECT_EQ(s.encoded, s.binary); }},
      {"DecodeBinary", [](S& s) { s.decoded = DecodeBinary(s.binary); },
       [](S& s) { EXPECT_EQ(ToText(*s.decoded), ToText(*s.tree)); }},
      {"direct EncodeBinary", [](S& s) { s.encoded = BrowseService::EncodeBinary(s.source); },
       [](S& s) { EXPECT_EQ(s.encoded, s.binary); }},
      {"direct DecodeBinary", [](S& s) { BrowseService::DecodeBinary(s.binary, s.target); },
       [](S& s) {
         EXPECT_EQ(Members(s.target), Members(s.source));
         EXPECT_EQ(s.target.GetParamName(), L"old name");
       }},
      {"EncodeJson", [](S& s) { s.encoded = EncodeJson(*s.tree); },
       [](S& s) { EXPECT_EQ(s.encoded, s.json); }},
      {"DecodeJson", [](S& s) { s.decoded = DecodeJson(s.json); },
       [](S& s) { EXPECT_EQ(ToText(*s.decoded), ToText(*s.tree)); }},
  };
}

// Runs `op` with its 1st, 2nd, ... allocation refused until it completes without a refusal.
// Returns false after the first attempt that failed a check, so one fault reports once.
template <typename Message>
bool RefuseEachAllocation(const Operation<Message>& op, Mode mode) {
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE(std::string(op.name) + (mode == Mode::kOnlyNth ? ", only" : ", every from") +
                 " allocation " + std::to_string(n));
    const long live = FailingAllocator::Live();
    std::size_t refused = 0;
    {
      Scene<Message> scene;
      const std::string source = State(scene.source);
      const std::string target = State(scene.target);

      bool threw = false;
      std::string thrown;
      FailingAllocator::Arm(mode, n);
      try {
        op.run(scene);
      } catch (const std::bad_alloc& e) {
        threw = true;
        thrown = typeid(e).name();
      } catch (...) {
        FailingAllocator::Disarm();
        throw;  // GoogleTest reports an exception of another kind
      }
      refused = FailingAllocator::Disarm();

      EXPECT_EQ(threw, refused > 0) << "a refused allocation was swallowed, or came from nowhere";
      EXPECT_EQ(State(scene.source), source) << "the source changed";
      if (threw) {
        EXPECT_EQ(thrown, typeid(std::bad_alloc).name()) << "bad_alloc was replaced";
        const std::string now = State(scene.target);
        if (std::string(op.name) == "direct DecodeBinary") {
          EXPECT_EQ(now, target) << "a refused direct decode changed the target:\n" << now;
        }
        if (std::string(op.name) == "operator=") {
          EXPECT_TRUE(now == target || now == source)
              << "operator= left the target half-assigned:\n"
              << now;
        }
        ExpectUsable(scene.target, "target");
        ExpectUsable(scene.source, "source");
      } else {
        op.checkDone(scene);
      }
    }
    // GoogleTest keeps what it records of a failure, so the count means something only before.
    if (::testing::Test::HasFailure()) return false;
    EXPECT_EQ(FailingAllocator::Live(), live) << "allocations left live";
    if (::testing::Test::HasFailure()) return false;
    if (refused == 0) return true;
  }
}

template <typename Message>
class AllocationFailureTest : public ::testing::Test {};

TYPED_TEST_SUITE(AllocationFailureTest, AllMessages, MessageNames);

TYPED_TEST(AllocationFailureTest, OnlyTheNthAllocationFails) {
  for (const auto& op : Operations<TypeParam>()) {
    if (!RefuseEachAllocation(op, Mode::kOnlyNth)) return;
  }
}

TYPED_TEST(AllocationFailureTest, EveryAllocationFromTheNthOnFails) {
  for (const auto& op : Operations<TypeParam>()) {
    if (!RefuseEachAllocation(op, Mode::kFromNth)) return;
  }
}

// A short input never makes a wire decoder reserve for what it only declares: the first 64
// bytes of an encoding of four million characters (or of many values) are refused before
// anything is reserved for the rest. Counted here, where every allocation is seen.
TEST(AllocationFailureTest, AShortWireInputIsRefusedBeforeReservingWhatItDeclares) {
  const std::wstring longText(4000000, L'x');
  const ScalarType<std::wstring> text(longText, L"text");
  SequenceType<std::wstring> texts(L"texts");
  texts.GetValuePtr()->push_back(longText);
  SequenceType<std::wstring> emptyTexts(L"empty texts");
  emptyTexts.GetValuePtr()->resize(100000);
  SequenceType<unsigned int> numbers(L"numbers");
  numbers.GetValuePtr()->resize(100000);
  const ServiceType* const trees[] = {&text, &texts, &emptyTexts, &numbers};
  for (const ServiceType* tree : trees) {
    for (const bool binary : {true, false}) {
      const std::wstring& name = tree->GetName();
      SCOPED_TRACE(std::string(name.begin(), name.end()) + (binary ? ", binary" : ", JSON"));
      const std::string head = (binary ? EncodeBinary(*tree) : EncodeJson(*tree)).substr(0, 64);
      const long code = FailingAllocator::CountedCode([&] {
        if (binary) {
          DecodeBinary(head);
        } else {
          DecodeJson(head);
        }
      });
      EXPECT_EQ(code, ServiceModel::kMalformedEncoding);
      EXPECT_LE(FailingAllocator::Largest(), 4096u) << "the largest allocation, in bytes";
    }
  }
}

// Every container kind inside every other, some of them holding several nodes, so that
// copying and freeing it make the walkers' lists of what is left grow.
std::unique_ptr<ServiceType> EveryKindTree() {
  auto root = std::make_unique<CompositeType>(L"root");
  for (unsigned int branch = 0; branch < 3; ++branch) {
    auto records = std::make_unique<CompositeSequenceType>(
        L"records", new ServiceModel::StubProxy::NamedPrototype(L"record"));
    for (unsigned int i = 0; i < 2; ++i) {
      auto record = std::make_unique<CompositeType>(L"record");
      record->Add(new ScalarType<unsigned int>(branch * 10 + i, L"n"));
      record->Add(new AnyTypeServiceType(L"empty", nullptr));
      records->Add(record.release());
    }
    auto values = std::make_unique<AnyTypeSequenceType>(L"values");
    values->Add(new AnyTypeServiceType(L"value", records.release()));
    values->Add(new AnyTypeServiceType(L"value", nullptr));
    auto keys = std::make_unique<SequenceType<std::wstring>>(L"keys");
    *keys->GetValuePtr() = {L"a", L"b"};
    auto dictionary = std::make_unique<DictionaryType>(L"bag");
    dictionary->SetKeys(keys.release());
    dictionary->SetValues(values.release());
    root->Add(new AnyTypeServiceType(L"wrapped", dictionary.release()));
  }
  return root;
}

// A node tree's Copy with each of its allocations refused in turn: the std::bad_alloc reaches
// the caller, the source is untouched and nothing of the partial copy stays allocated.
TEST(AllocationFailureTest, CopyingATreeOfEveryKind) {
  const std::unique_ptr<ServiceType> tree = EveryKindTree();
  const std::string text = ToText(*tree);
  for (const Mode mode : {Mode::kOnlyNth, Mode::kFromNth}) {
    for (std::size_t n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      const long live = FailingAllocator::Live();
      std::unique_ptr<ServiceType> copy;
      bool threw = false;
      FailingAllocator::Arm(mode, n);
      try {
        copy.reset(tree->Copy());
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      const std::size_t refused = FailingAllocator::Disarm();
      EXPECT_EQ(threw, refused > 0);
      EXPECT_EQ(ToText(*tree), text);
      if (copy) {
        EXPECT_EQ(ToText(*copy), text);
      }
      copy.reset();
      EXPECT_EQ(FailingAllocator::Live(), live) << "allocations left live";
      if (::testing::Test::HasFailure() || refused == 0) break;
    }
  }
}

// Freeing a tree needs no memory, though it takes some to go faster where it can: with every
// allocation from the Nth on refused, the tree still goes, all of it.
TEST(AllocationFailureTest, FreeingATreeWhileAllocationsFail) {
  for (std::size_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const long live = FailingAllocator::Live();
    std::unique_ptr<ServiceType> tree = EveryKindTree();
    FailingAllocator::Arm(Mode::kFromNth, n);
    tree.reset();
    const std::size_t refused = FailingAllocator::Disarm();
    EXPECT_EQ(FailingAllocator::Live(), live) << "allocations left live";
    if (::testing::Test::HasFailure() || refused == 0) break;
  }
}

}  // namespace
