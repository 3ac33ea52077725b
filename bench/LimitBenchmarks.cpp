// The limit: the least work that materialises the workload once, a deep copy of plain
// standard containers holding the same records.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "Allocations.h"
#include "Workload.h"

namespace {

using Record = std::map<std::wstring, std::variant<unsigned int, std::wstring>>;
using Records = std::vector<std::unique_ptr<Record>>;

std::size_t Ports(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// Takes names and values from the shared property table, so the records hold the same data as the
// browse response; the value's type picks the variant's alternative.
Records MakeRecords(std::size_t ports) {
  Records records;
  records.reserve(ports);
  for (unsigned int p = 0; p < ports; ++p) {
    auto record = std::make_unique<Record>();
    for (std::size_t i = 0; i < Bench::kPropertyCount; ++i) {
      if (Bench::kProperties[i].isText) {
        record->emplace(Bench::kProperties[i].name, Bench::TextValue(i, p));
      } else {
        record->emplace(Bench::kProperties[i].name, Bench::NumberValue(i, p));
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

// A vector of unique_ptr cannot be copied, so each map is cloned through its pointer; reserving
// first spares the vector any regrowth.
Records DeepCopy(const Records& source) {
  Records copy;
  copy.reserve(source.size());
  for (const auto& record : source) copy.push_back(std::make_unique<Record>(*record));
  return copy;
}

bool Same(const Records& a, const Records& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Compares the maps, not the pointers, which differ between a source and its deep copy.
    if (*a[i] != *b[i]) return false;
  }
  return true;
}

void BM_LimitCopy(benchmark::State& state) {
  const Records source = MakeRecords(Ports(state));
  if (!Same(source, DeepCopy(source))) return state.SkipWithError("copy differs");
  // Made after the source and the check, because it takes its starting allocation count here.
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    // Destroyed at the end of each pass, so the time includes freeing the copy.
    Records copy = DeepCopy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  perPort.Report();
}
BENCHMARK(BM_LimitCopy)->Apply(Bench::PortCounts);

}  // namespace
