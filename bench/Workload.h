// The workload every benchmark shares, so that figures compare across changes: a browse
// response of P ports, each with a bag of eight properties, four texts of 12 characters
// (PortName, Manufacturer, Description, DeviceClass) and four numbers (BaudRate, DataBits,
// PortNumber, FlowControl).
#ifndef VEXLOCOMMON_BENCH_WORKLOAD_H_
#define VEXLOCOMMON_BENCH_WORKLOAD_H_

#include <cstddef>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <VexloCommon.h>

namespace Bench {

struct Property {
  const wchar_t* name;
  bool isText;  // a 12-character text, else an unsigned number
};

constexpr std::size_t kPropertyCount = 8;
extern const Property kProperties[kPropertyCount];

// The ports each size benchmark runs with.
void PortCounts(benchmark::internal::Benchmark* benchmark);

// The values of property `property` of port `port`, distinct per property and port.
std::wstring TextValue(std::size_t property, unsigned int port);
unsigned int NumberValue(std::size_t property, unsigned int port);

// A response with `ports` ports of the workload.
std::unique_ptr<BrowseService::BrowseResponseOut> MakeResponse(std::size_t ports);

// True when both responses hold the same identifiers and the same ports, property by property
// (kind and value).
bool SameResponse(const BrowseService::BrowseResponseOut& a,
                  const BrowseService::BrowseResponseOut& b);

}  // namespace Bench

#endif  // VEXLOCOMMON_BENCH_WORKLOAD_H_
