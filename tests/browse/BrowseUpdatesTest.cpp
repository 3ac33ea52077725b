// What a connection owes its open browses when the ports change (BrowseUpdates), and how the
// watch reads the kernel's device events and tells a change in the log.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BrowseUpdates.h"
#include "PortWatch.h"

namespace {

using namespace VexloBrowse;

SerialPort Port(const wchar_t* name, const wchar_t* product = L"") {
  SerialPort port;
  port.name = name;
  port.product = product;
  return port;
}

PortList List(std::vector<SerialPort> ports) {
  return std::make_shared<const std::vector<SerialPort>>(std::move(ports));
}

// Every browse with a list to send, in order, with the names of its ports.
std::vector<std::pair<unsigned int, std::wstring>> Drain(BrowseUpdates& updates) {
  std::vector<std::pair<unsigned int, std::wstring>> sent;
  BrowseKey key;
  PortList ports;
  while (updates.Next(key, ports)) {
    std::wstring names;
    for (const SerialPort& port : *ports) names += port.name + L" ";
    sent.emplace_back(key.browse, names);
  }
  return sent;
}

TEST(BrowseUpdatesTest, AClientThatDoesNotReadHoldsOneListPerBrowse) {
  BrowseUpdates updates;
  const PortList start = List({Port(L"ttyS0")});
  updates.Follow({{1, 1, 1}, {1, 1, 2}}, start);
  PortList latest;
  for (int change = 0; change < 1000; ++change) {
    latest = List({Port(L"ttyS0"), Port(L"ttyUSB0", std::to_wstring(change).c_str())});
    EXPECT_EQ(updates.Offer(latest), 2u);
    EXPECT_EQ(updates.Waiting(), 2u);
  }
  EXPECT_EQ(updates.Replaced(), 2u * 999);
  // Only the newest is sent, once per browse.
  BrowseKey key;
  PortList ports;
  ASSERT_TRUE(updates.Next(key, ports));
  EXPECT_EQ(ports, latest);
  ASSERT_TRUE(updates.Next(key, ports));
  EXPECT_FALSE(updates.Next(key, ports));
}

TEST(BrowseUpdatesTest, OnlyBrowsesWhoseLastListDiffersAreTold) {
  BrowseUpdates updates;
  const PortList one = List({Port(L"ttyS0")});
  const PortList two = List({Port(L"ttyS0"), Port(L"ttyUSB0")});
  updates.Follow({{1, 1, 1}}, one);
  updates.Follow({{1, 1, 1}, {1, 1, 2}}, two);  // browse 2 started with the newer list
  // A list equal to what was sent, even when another enumeration made it, tells nobody new.
  EXPECT_EQ(updates.Offer(List({Port(L"ttyS0"), Port(L"ttyUSB0")})), 1u);
  EXPECT_EQ(Drain(updates),
            (std::vector<std::pair<unsigned int, std::wstring>>{{1, L"ttyS0 ttyUSB0 "}}));
  EXPECT_EQ(updates.Offer(two), 0u);
  // Changed and changed back before it was sent: nothing is owed.
  EXPECT_EQ(updates.Offer(List({Port(L"ttyS0", L"renamed"), Port(L"ttyUSB0")})), 2u);
  EXPECT_EQ(updates.Offer(two), 0u);
  EXPECT_TRUE(Drain(updates).empty());
}

TEST(BrowseUpdatesTest, ABrowseStoppedOrClosedDropsItsUnsentList) {
  BrowseUpdates updates;
  updates.Follow({{1, 1, 1}, {1, 2, 2}, {2, 3, 3}}, List({}));
  EXPECT_EQ(updates.Offer(List({Port(L"ttyS0")})), 3u);
  updates.Follow({{1, 2, 2}}, List({}));  // browse 1 stopped, service 2 closed
  EXPECT_EQ(updates.Waiting(), 1u);
  EXPECT_EQ(Drain(updates), (std::vector<std::pair<unsigned int, std::wstring>>{{2, L"ttyS0 "}}));
  updates.Follow({}, List({}));
  EXPECT_FALSE(updates.AnyOpen());
  EXPECT_EQ(updates.Offer(List({Port(L"ttyS1")})), 0u);
}

TEST(PortWatchTest, DeviceEventsOfTheTtyAndUsbSubsystemsConcernPorts) {
  using namespace std::string_literals;
  const std::pair<std::string, bool> cases[] = {
      {"add@/devices/x/ttyUSB0\0ACTION=add\0DEVPATH=/devices/x/ttyUSB0\0SUBSYSTEM=tty\0"s, true},
      {"remove@/devices/x/1-1\0ACTION=remove\0SUBSYSTEM=usb\0SEQNUM=7\0"s, true},
      {"add@/devices/x/ttyUSB0\0SUBSYSTEM=usb-serial"s, true},  // the last field unended
      {"add@/devices/x/sda\0ACTION=add\0SUBSYSTEM=block\0"s, false},
      {"add@/devices/x/tty\0SUBSYSTEM=ttyX\0DEVNAME=SUBSYSTEM=tty\0"s, false},
      {"SUBSYSTEM=tty"s, false},  // the header alone is no field
      {""s, false},
  };
  for (const auto& [message, concerns] : cases) {
    EXPECT_EQ(UeventConcernsPorts(message), concerns) << message;
  }
}

TEST(PortWatchTest, AChangeIsToldByPortName) {
  const std::vector<SerialPort> before = {Port(L"ttyACM0"), Port(L"ttyS0"), Port(L"ttyUSB0")};
  const std::vector<SerialPort> after = {Port(L"ttyS0", L"new"), Port(L"ttyUSB0"), Port(L"ttyUSB1"),
                                         Port(L"tty\nX")};
  EXPECT_EQ(DescribeChange(before, after), "+ttyUSB1 +tty\\nX -ttyACM0 ~ttyS0");
  EXPECT_EQ(DescribeChange(before, before), "");
}

}  // namespace
