// Trees as deep as a caller can build: a chain of composites, a chain of wrappers, a chain
// through every container kind in turn, and a port whose property is such a chain. Each is
// built, copied, rendered, encoded, decoded, stored, read and freed on a thread whose stack
// is far too small for any of that to recurse along the depth.
//
// The depth is VEXLO_DEEP_LEVELS, a million levels unless set (the valgrind run sets fewer,
// and sanitized builds take fewer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <VexloCommon.h>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

using namespace ServiceModel::DataTypes;
using BrowseService::PortInfo;
using ServiceModel::StubProxy::NamedPrototype;
using ServiceModel::StubProxy::UserParameters;

// A recursion of a frame or two a level exhausts this within a few thousand levels.
constexpr unsigned kStackBytes = 256 * 1024;

#if !defined(VEXLO_DEEP_DEFAULT_LEVELS)
#define VEXLO_DEEP_DEFAULT_LEVELS 1000000
#endif

std::size_t Levels() {
  const char* levels = std::getenv("VEXLO_DEEP_LEVELS");
  return levels != nullptr ? std::stoul(levels) : VEXLO_DEEP_DEFAULT_LEVELS;
}

// What a thread of OnSmallStack runs, and what it threw.
// A thread that overflows its stack does not always take the process with it (under Wine
// only the thread ends): `finished` tells the waiting thread that the body came to its end.
struct Call {
  const std::function<void()>* body;
  std::exception_ptr error;
  bool finished;
};

void Run(Call& call) {
  try {
    (*call.body)();
  } catch (...) {
    call.error = std::current_exception();
  }
  call.finished = true;
}

#if defined(_WIN32)
unsigned __stdcall RunThread(void* call) {
  Run(*static_cast<Call*>(call));
  return 0;
}
#else
void* RunThread(void* call) {
  Run(*static_cast<Call*>(call));
  return nullptr;
}
#endif

// Runs `body` on a new thread with a stack of kStackBytes and waits for it; rethrows what
// `body` threw. On Windows the size is the stack's reservation, not only its first commit
// (Wine makes it 1 MiB at least: still a small part of what a recursion would take).
void OnSmallStack(const std::function<void()>& body) {
  Call call{&body, nullptr, false};
#if defined(_WIN32)
  const std::uintptr_t handle = _beginthreadex(nullptr, kStackBytes, RunThread, &call,
                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(handle, 0u);
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, RunThread, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
#endif
  ASSERT_TRUE(call.finished) << "the thread ended before its work did: did its stack overflow?";
  if (call.error) std::rethrow_exception(call.error);
}

using Tree = std::unique_ptr<ServiceType>;

Tree Leaf() { return std::make_unique<ScalarType<unsigned int>>(7u, L"leaf"); }

// `levels` composites, each the only child of the one above, over a scalar.
Tree Composites(std::size_t levels) {
  Tree tree = Leaf();
  for (std::size_t i = 0; i < levels; ++i) {
    auto parent = std::make_unique<CompositeType>(L"c");
    parent->Add(tree.get());
    tree.release();
    tree = std::move(parent);
  }
  return tree;
}

// `levels` wrappers, each wrapping the one below, over a scalar.
Tree Wrappers(std::size_t levels) {
  Tree tree = Leaf();
  for (std::size_t i = 0; i < levels; ++i) {
    auto parent = std::make_unique<AnyTypeServiceType>(L"w", tree.get());
    tree.release();
    tree = std::move(parent);
  }
  return tree;
}

// From the scalar up: a composite, a record collection, a wrapper, a sequence of wrappers, a
// dictionary (whose keys are a second, shallow branch), and again, `levels` nodes in all.
Tree EveryKind(std::size_t levels) {
  Tree tree = Leaf();
  for (std::size_t i = 0; i < levels; ++i) {
    Tree parent;
    switch (i % 5) {
      case 0: {
        auto composite = std::make_unique<CompositeType>(L"c");
        composite->Add(tree.get());
        parent = std::move(composite);
        break;
      }
      case 1: {
        auto records = std::make_unique<CompositeSequenceType>(L"r", new NamedPrototype(L"p"));
        records->Add(static_cast<CompositeType*>(tree.get()));
        parent = std::move(records);
        break;
      }
      case 2:
        parent = std::make_unique<AnyTypeServiceType>(L"w", tree.get());
        break;
      case 3: {
        auto wrappers = std::make_unique<AnyTypeSequenceType>(L"s");
        wrappers->Add(static_cast<AnyTypeServiceType*>(tree.get()));
        parent = std::move(wrappers);
        break;
      }
      case 4: {
        auto dictionary = std::make_unique<DictionaryType>(L"d");
        auto keys = std::make_unique<SequenceType<std::wstring>>(L"keys");
        keys->GetValuePtr()->push_back(L"k");
        dictionary->SetKeys(keys.release());
        dictionary->SetValues(tree.get());
        parent = std::move(dictionary);
        break;
      }
    }
    tree.release();
    tree = std::move(parent);
  }
  return tree;
}

WireLimits DeepLimits(std::size_t levels) {
  WireLimits limits;
  limits.maxDepth = levels;
  limits.maxNodes = 4 * levels + 10;
  limits.maxBytes = static_cast<std::size_t>(-1);
  return limits;
}

// The scalar at the bottom is the last line, its level given as a number; a rendering that
// indented by the level would be quadratic in size.
void ExpectRendering(const std::string& text, std::size_t levels) {
  ASSERT_GT(levels, 100u) << "a chain this shallow renders indented";
  const std::string last =
      "[" + std::to_string(levels) + "] ScalarType<unsigned int> \"leaf\" = 7\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_LT(text.size(), 64 * (levels + 1));
}

using Chain = Tree (*)(std::size_t);

class DeepTreeTest : public ::testing::TestWithParam<Chain> {};

TEST_P(DeepTreeTest, CopiesRendersTravelsAndFrees) {
  const std::size_t levels = Levels();
  OnSmallStack([&] {
    Tree tree = GetParam()(levels);
    Tree copy(tree->Copy());
    ExpectRendering(ToText(*copy), levels);
    EXPECT_EQ(EncodeBinary(*copy), EncodeBinary(*tree));
    copy.reset();
    tree.reset();

    // The wire forms go at a tenth of the depth: unoptimised, their decoders take seconds for
    // a million levels, and a tenth is still far past what the stack would hold for a decoder
    // that recursed.
    const std::size_t wireLevels = levels / 10;
    tree = GetParam()(wireLevels);
    const std::string binary = EncodeBinary(*tree);
    EXPECT_EQ(EncodeBinary(*DecodeBinary(binary, DeepLimits(wireLevels))), binary);
    const std::string json = EncodeJson(*tree);
    EXPECT_EQ(EncodeJson(*DecodeJson(json, DeepLimits(wireLevels))), json);
  });
}

std::string ChainName(const ::testing::TestParamInfo<Chain>& chain) {
  static const char* const kNames[] = {"Composites", "Wrappers", "EveryKind"};
  return kNames[chain.index];
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepTreeTest,
                         ::testing::Values(&Composites, &Wrappers, &EveryKind), ChainName);

// A port's tree puts its property's chain four levels down (record, dictionary, values,
// wrapper): the message stores it, reads it back and copies it.
TEST(DeepPortTest, StoresReadsAndCopies) {
  const std::size_t levels = Levels();
  OnSmallStack([&] {
    std::string chain;
    PortInfo read;
    {
      PortInfo port;
      port.m_PropertyBag[L"Deep"] = AnyType(Composites(levels).release());
      chain = EncodeBinary(*port.m_PropertyBag[L"Deep"].GetServiceType());
      const Tree stored(port.StoreTo(nullptr));
      ExpectRendering(ToText(*stored), levels + 4);
      read.InitFrom(stored.get());
    }
    const std::unique_ptr<UserParameters> clone(read.Copy());
    const ServiceType* property =
        dynamic_cast<PortInfo&>(*clone).m_PropertyBag.at(L"Deep").GetServiceType();
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(EncodeBinary(*property), chain);
  });
}

}  // namespace
