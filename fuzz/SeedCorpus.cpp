// Writes the seed corpus of the fuzz target: the byte form (fuzz/TreeCodec.h) of the trees of
// real messages, default and filled, of every class, and of a few refused shapes.
//
//   seed_corpus <folder>          writes the seeds into <folder>
//   seed_corpus --check <folder>  fails unless <folder> holds these seeds as they are now
//
// Each seed is checked to decode back into its tree, so the corpus always holds the messages'
// real shapes; --check, run by CTest, tells when a tree layout changed and the corpus with it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/TreeCodec.h"
#include "support/MessageFill.h"

namespace {

using namespace Fixtures;
using ServiceModel::DataTypes::DictionaryType;
using ServiceModel::DataTypes::SequenceType;

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

bool Add(std::vector<Seed>& seeds, std::string name, const ServiceType* tree) {
  std::vector<std::uint8_t> bytes = VexloFuzz::EncodeTree(tree);
  std::unique_ptr<ServiceType> decoded = VexloFuzz::DecodeTree(bytes.data(), bytes.size());
  if ((tree == nullptr) != (decoded == nullptr) || (tree && ToText(*decoded) != ToText(*tree))) {
    std::fprintf(stderr, "seed %s does not decode back into its tree\n", name.c_str());
    return false;
  }
  seeds.push_back({std::move(name), std::move(bytes)});
  return true;
}

bool AddMessages(std::vector<Seed>& seeds) {
  bool added = true;
  MessageClasses::ForEach([&](auto c) {
    typename decltype(c)::Type message;
    std::unique_ptr<ServiceType> empty(message.StoreTo(nullptr));
    Fill(message);
    std::unique_ptr<ServiceType> full(message.StoreTo(nullptr));
    const std::string name = c.name;
    added = added && Add(seeds, name + "-default", empty.get()) &&
            Add(seeds, name + "-filled", full.get());
  });
  return added;
}

// A record whose property bag is broken by `breakBag`, inside a full response.
template <typename Breaker>
std::unique_ptr<ServiceType> ResponseWithBrokenBag(Breaker breakBag) {
  BrowseResponseOut response;
  Fill(response);
  std::unique_ptr<ServiceType> tree(response.StoreTo(nullptr));
  auto& root = dynamic_cast<CompositeType&>(*tree);
  auto& records =
      dynamic_cast<ServiceModel::DataTypes::CompositeSequenceType&>(**(root.BeginIterator() + 3));
  auto& record = **(records.BeginIterator() + 1);
  breakBag(dynamic_cast<DictionaryType&>(**record.BeginIterator()));
  return tree;
}

bool MakeSeeds(std::vector<Seed>& seeds) {
  if (!AddMessages(seeds)) return false;
  auto extraKey = ResponseWithBrokenBag([](DictionaryType& bag) {
    dynamic_cast<SequenceType<std::wstring>&>(*bag.GetKeys()).GetValuePtr()->push_back(L"Extra");
  });
  auto noValues = ResponseWithBrokenBag([](DictionaryType& bag) {
    auto keys = std::unique_ptr<ServiceType>(bag.GetKeys()->Copy());
    bag.Clear();
    bag.SetKeys(keys.get());
    keys.release();
  });
  return Add(seeds, "refused-unequal-counts", extraKey.get()) &&
         Add(seeds, "refused-dictionary-without-values", noValues.get()) &&
         Add(seeds, "refused-null-root", nullptr);
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[argc - 1]);
  std::vector<Seed> seeds;
  if (!MakeSeeds(seeds)) return 1;

  if (!check) {
    std::filesystem::create_directories(folder);
    for (const Seed& seed : seeds) {
      std::ofstream out(folder / seed.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                static_cast<std::streamsize>(seed.bytes.size()));
    }
    return 0;
  }
  int stale = 0;
  for (const Seed& seed : seeds) {
    if (ReadFile(folder / seed.name) != seed.bytes) {
      std::fprintf(stderr, "seed %s is missing or stale\n", seed.name.c_str());
      ++stale;
    }
  }
  if (stale > 0)
    std::fprintf(stderr, "rewrite the corpus: %s %s\n", argv[0], folder.string().c_str());
  return stale > 0 ? 1 : 0;
}
