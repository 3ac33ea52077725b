// The node classes: ownership on handover, deep copies, and what each kind reports.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "service_model/DataTypes.h"

namespace {

using namespace ServiceModel::DataTypes;

// One tree holding every node kind, values and an empty wrapper included.
std::unique_ptr<CompositeType> EveryKind() {
  // The order of the children matters: the copy test changes the first one as an unsigned int, and
  // the table of expected kinds follows this order. Each child belongs to the root once Add has
  // taken it.
  auto root = std::make_unique<CompositeType>(L"root");
  // This is the largest 32-bit unsigned value, which a detour through a signed int would turn into
  // -1.
  root->Add(new ScalarType<unsigned int>(4294967295u, L"u"));
  root->Add(new ScalarType<int>(-7, L"i"));
  root->Add(new ScalarType<bool>(true, L"b"));
  root->Add(new ScalarType<std::wstring>(L"text", L"w"));
  // Nodes that need filling stay in a unique_ptr until they are complete, and release() then hands
  // them over, so that two owners never hold the same node.
  auto numbers = std::make_unique<SequenceType<unsigned int>>(L"numbers");
  numbers->GetValuePtr()->assign({1, 2, 3});
  root->Add(numbers.release());
  auto any = std::make_unique<AnyTypeSequenceType>(L"any");
  any->Add(new AnyTypeServiceType(L"full", new ScalarType<int>(5, L"")));
  // A wrapper may hold no node at all, although the sequence around it refuses a null wrapper.
  any->Add(new AnyTypeServiceType(L"empty", nullptr));
  root->Add(any.release());
  auto dictionary = std::make_unique<DictionaryType>(L"dictionary");
  dictionary->SetKeys(new SequenceType<std::wstring>(L"keys"));
  // Keys and values are both empty sequences, yet the dictionary reports size 2, because it counts
  // the nodes it holds and not their entries.
  dictionary->SetValues(new AnyTypeSequenceType(L"values"));
  root->Add(dictionary.release());
  // The XmlValue is the prototype and not a record: with the one item added below, the size is 1.
  auto records = std::make_unique<CompositeSequenceType>(L"records", new XmlValue(L"<p/>"));
  records->Add(new CompositeType(L"item"));
  root->Add(records.release());
  return root;
}

TEST(CompositeTypeTest, CopyIsDeepAndIndependent) {
  auto original = EveryKind();
  const std::string text = ToText(*original);
  std::unique_ptr<ServiceType> copy(original->Copy());
  ASSERT_NE(dynamic_cast<CompositeType*>(copy.get()), nullptr);
  EXPECT_EQ(ToText(*copy), text);

  // The original is first changed and then destroyed. A copy sharing the first child would show 1
  // instead of 4294967295, and one sharing any other node would read freed memory.
  dynamic_cast<ScalarType<unsigned int>&>(**original->BeginIterator()).SetValue(1);
  original.reset();
  EXPECT_EQ(ToText(*copy), text);
}

TEST(CompositeTypeTest, ChildrenKeepTheirAddOrder) {
  CompositeType root(L"r");
  for (unsigned int i = 0; i < 5; ++i) root.Add(new ScalarType<unsigned int>(i, L"c"));
  unsigned int expected = 0;
  for (auto it = root.BeginIterator(); it != root.EndIterator(); ++it) {
    // EXPECT_EQ evaluates its arguments once, so the increment moves on by exactly one for each
    // child, giving 0 to 4.
    EXPECT_EQ(dynamic_cast<ScalarType<unsigned int>&>(**it).GetValue(), expected++);
  }
  EXPECT_EQ(root.Size(), 5u);
}

// Names given as a SharedName value are compared by address as well as by text, since equal text
// alone would not show that the string is shared.
TEST(SharedNameTest, NodesBearingOneNameShareItsStringAndCopiesKeepIt) {
  CompositeType root(L"root");
  root.Add(new CompositeType(SharedName::Item));
  root.Add(new CompositeType(SharedName::Item));
  auto dictionary = std::make_unique<DictionaryType>(SharedName::PropertyBag);
  dictionary->SetKeys(new SequenceType<std::wstring>(SharedName::Keys));
  auto values = std::make_unique<AnyTypeSequenceType>(SharedName::Values);
  values->Add(new AnyTypeServiceType(SharedName::Value, nullptr));
  dictionary->SetValues(values.release());
  root.Add(dictionary.release());

  // These pointers stay usable to the end of the test because root keeps owning the nodes and no
  // child is added after this.
  const ServiceType* first = *root.BeginIterator();
  const ServiceType* second = *(root.BeginIterator() + 1);
  EXPECT_EQ(first->GetName(), L"item");
  EXPECT_EQ(&first->GetName(), &second->GetName());
  std::unique_ptr<ServiceType> copy(root.Copy());
  EXPECT_EQ(ToText(*copy), ToText(root));
  const ServiceType* copied = *static_cast<CompositeType&>(*copy).BeginIterator();
  // The copied node is a new object, but its name must still be the very string the original uses.
  EXPECT_EQ(&copied->GetName(), &first->GetName());
  EXPECT_NE(&copy->GetName(), &root.GetName());  // an owned name is copied
  EXPECT_EQ(copy->GetName(), L"root");
  // The dictionary was added after the two items, so it stands at position 2.
  const auto& bag = static_cast<const DictionaryType&>(**(root.BeginIterator() + 2));
  EXPECT_EQ(bag.GetName(), L"PropertyBag");
  EXPECT_EQ(bag.GetKeys()->GetName(), L"keys");
  EXPECT_EQ(bag.GetValues()->GetName(), L"values");
  EXPECT_EQ((*static_cast<AnyTypeSequenceType&>(*bag.GetValues()).BeginIterator())->GetName(),
            L"value");
}

TEST(NodeOwnershipTest, NullHandoversAreRefusedAndTheCallerKeepsWhatItPassed) {
  CompositeType composite(L"c");
  AnyTypeSequenceType anySequence(L"a");
  DictionaryType dictionary(L"d");
  // A null prototype is accepted here, in contrast to the null elements and null keys or values
  // refused below.
  CompositeSequenceType records(L"r", nullptr);
  EXPECT_THROW(composite.Add(nullptr), std::invalid_argument);
  EXPECT_THROW(anySequence.Add(nullptr), std::invalid_argument);
  EXPECT_THROW(records.Add(nullptr), std::invalid_argument);
  EXPECT_THROW(dictionary.SetKeys(nullptr), std::invalid_argument);
  EXPECT_THROW(dictionary.SetValues(nullptr), std::invalid_argument);
  // The refused calls must have left nothing behind: a null stored before the throw would count
  // towards one of these sizes.
  EXPECT_EQ(composite.Size() + anySequence.Size() + records.Size() + dictionary.Size(), 0u);
}

TEST(NodeOwnershipTest, SettersReplaceAndFreeTheFormerNode) {
  DictionaryType dictionary(L"d");
  dictionary.SetKeys(new SequenceType<std::wstring>(L"first"));
  dictionary.SetKeys(new SequenceType<std::wstring>(L"second"));
  EXPECT_EQ(dictionary.GetKeys()->GetName(), L"second");
  EXPECT_EQ(dictionary.GetValues(), nullptr);
  // Replacing the keys does not add to the size, and absent values do not count: one held node
  // gives 1, where keys and values together give 2.
  EXPECT_EQ(dictionary.Size(), 1u);
}

// Handing a holder the node it already owns must keep that node alive, not free it.
TEST(NodeOwnershipTest, TheNodeAlreadyHeldIsKept) {
  DictionaryType dictionary(L"d");
  dictionary.SetKeys(new SequenceType<std::wstring>(L"keys"));
  dictionary.SetValues(new AnyTypeSequenceType(L"values"));
  // A setter that deleted its former node before storing the new one would be left with a dangling
  // pointer here, since both are the same node.
  dictionary.SetKeys(dictionary.GetKeys());
  dictionary.SetValues(dictionary.GetValues());
  AnyType any(new ScalarType<int>(5, L"held"));
  any.SetServiceType(any.GetServiceType());
  EXPECT_EQ(dictionary.GetKeys()->GetName(), L"keys");
  EXPECT_EQ(dictionary.GetValues()->GetName(), L"values");
  EXPECT_EQ(dynamic_cast<ScalarType<int>&>(*any.GetServiceType()).GetValue(), 5);
  // Copying visits both held nodes, so it also exercises them after the handover to themselves.
  std::unique_ptr<ServiceType> copy(dictionary.Copy());
  EXPECT_EQ(copy->Size(), 2u);
}

// Leaf means without child nodes, not without content: the number sequence is a leaf of size 3.
// Clearing empties the containers, while a scalar keeps size 1 because it still holds one value,
// its default.
TEST(NodeKindTest, EachKindReportsItsTypeLeafnessSizeAndClears) {
  auto root = EveryKind();
  struct Expected {
    ParamType type;
    bool leaf;
    std::size_t size;
    std::size_t sizeAfterClear;
  } expected[] = {
      {ParamType::Scalar, true, 1, 1},      {ParamType::Scalar, true, 1, 1},
      {ParamType::Scalar, true, 1, 1},      {ParamType::Scalar, true, 1, 1},
      {ParamType::Sequence, true, 3, 0},    {ParamType::AnyTypeSequence, false, 2, 0},
      {ParamType::Dictionary, false, 2, 0}, {ParamType::CompositeSequence, false, 1, 0}};
  // The table is read in step with the children and without a bounds check, so a child added in
  // EveryKind needs a row at the same place in the table.
  std::size_t i = 0;
  for (auto it = root->BeginIterator(); it != root->EndIterator(); ++it, ++i) {
    SCOPED_TRACE((*it)->GetName());
    EXPECT_EQ((*it)->GetType(), expected[i].type);
    EXPECT_EQ((*it)->IsLeaf(), expected[i].leaf);
    EXPECT_EQ((*it)->Size(), expected[i].size);
    (*it)->Clear();
    EXPECT_EQ((*it)->Size(), expected[i].sizeAfterClear);
  }
  EXPECT_EQ(root->GetType(), ParamType::Composite);
  // The children were cleared one by one above but still belonged to the root; this call removes
  // the nodes themselves.
  root->Clear();
  EXPECT_EQ(root->Size(), 0u);
}

// A string falls back to empty and a number to zero; the nodes start with other values so that a
// Clear without effect would show.
TEST(NodeKindTest, ClearedScalarsHoldTheirTypesDefault) {
  ScalarType<std::wstring> text(L"x", L"t");
  text.Clear();
  EXPECT_EQ(text.GetValue(), L"");
  ScalarType<unsigned int> number(9, L"n");
  number.Clear();
  EXPECT_EQ(number.GetValue(), 0u);
}

TEST(CompositeSequenceTypeTest, CopyCopiesThePrototypeToo) {
  CompositeSequenceType records(L"r", new XmlValue(L"<p/>"));
  std::unique_ptr<ServiceType> copy(records.Copy());
  auto& copied = dynamic_cast<CompositeSequenceType&>(*copy);
  ASSERT_NE(copied.GetPrototype(), nullptr);
  // Different addresses together with equal XML prove a deep copy; a shared prototype would be
  // freed twice, once by each sequence.
  EXPECT_NE(copied.GetPrototype(), records.GetPrototype());
  EXPECT_EQ(dynamic_cast<XmlValue&>(*copied.GetPrototype()).GetXml(), L"<p/>");
}

// A node class of the caller's own, which counts its objects.
class Counted : public ServiceType {
 public:
  Counted() : ServiceType(L"counted") { ++s_Live; }
  // Without this constructor the implicit one would copy without counting, and the count would
  // fall below zero once the copies were destroyed.
  Counted(const Counted& other) : ServiceType(other) { ++s_Live; }
  ~Counted() override { --s_Live; }
  ParamType GetType() const override { return ParamType::Scalar; }
  bool IsLeaf() const override { return true; }
  void Clear() override {}
  std::size_t Size() const override { return 1; }
  // Copy returns an object that the caller owns, built by the counting copy constructor.
  ServiceType* Copy() const override { return new Counted(*this); }

  // The count is shared by all Counted objects and must be 0 again whenever no tree holds one.
  static int s_Live;
};
int Counted::s_Live = 0;

// A composite of the caller's own that leaves copying to the class it derives from.
class OwnComposite : public CompositeType {
 public:
  using CompositeType::CompositeType;
};

TEST(NodeOwnershipTest, NodesOfTheCallersClassesCopyAndFreeThemselves) {
  {
    auto root = std::make_unique<CompositeType>(L"root");
    auto own = std::make_unique<OwnComposite>(L"own");
    // One Counted sits inside the derived composite and the other in a wrapper, so copying has to
    // reach it by both routes.
    own->Add(new Counted);
    root->Add(own.release());
    root->Add(new AnyTypeServiceType(L"wrapper", new Counted));
    std::unique_ptr<ServiceType> copy(root->Copy());
    // Two objects in the original and two in the copy make 4; a shared node would leave the count
    // lower.
    EXPECT_EQ(Counted::s_Live, 4);
    EXPECT_EQ(ToText(*copy), ToText(*root));
  }
  // The block above has ended, so both trees are destroyed and every counted object must be gone
  // with them.
  EXPECT_EQ(Counted::s_Live, 0);
}

// A child set to null through an iterator stops the copy; what it had copied is freed.
TEST(CompositeTypeTest, CopyRefusesANullChild) {
  CompositeType root(L"root");
  root.Add(new ScalarType<int>(1, L"first"));
  auto inner = std::make_unique<CompositeType>(L"inner");
  inner->Add(new ScalarType<int>(2, L"second"));
  inner->Add(new ScalarType<int>(3, L"third"));
  // The test takes over the node before its slot is set to null; otherwise nobody would own it and
  // it would leak.
  const std::unique_ptr<ServiceType> third(*(inner->BeginIterator() + 1));
  *(inner->BeginIterator() + 1) = nullptr;
  root.Add(inner.release());
  try {
    std::unique_ptr<ServiceType> copy(root.Copy());
    // Reached only when Copy returns normally. An exception of another type passes the handler
    // below and fails the test as well.
    ADD_FAILURE() << "copied a null child";
  } catch (const std::invalid_argument& e) {
    // Positions count from 0: in inner, the node named second is element 0 and the emptied slot is
    // element 1.
    EXPECT_STREQ(e.what(), "CompositeType: element 1 is a null pointer");
  }
}

}  // namespace
