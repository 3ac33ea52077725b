// What the strings SetupAPI gives of a Windows device tell of its port: one table of real-looking
// hardware ids, instance ids, locations and services (Under Wine SetupAPI finds no device, so
// this is where that path is tested), and the device classes of the registry's device names.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "SerialPorts.h"

namespace {

using namespace VexloBrowse;

struct Case {
  DeviceStrings strings;
  std::wstring deviceClass;
  std::optional<unsigned int> vendorId;
  std::optional<unsigned int> productId;
  std::optional<unsigned int> interfaceNumber;
  std::wstring serialNumber;
  std::wstring usbLocation;
};

TEST(SerialPortsTest, DeviceStringsGiveTheUsbProperties) {
  const Case cases[] = {
      // A modem with a serial number of its own.
      {{L"USB\\VID_2341&PID_0043&REV_0001", L"USB\\VID_2341&PID_0043\\75735323930351A0E1D1",
        L"Port_#0002.Hub_#0001", L"usbser"},
       L"acm",
       0x2341,
       0x0043,
       std::nullopt,
       L"75735323930351A0E1D1",
       L"Port_#0002.Hub_#0001"},
      // Interface 0 of a composite device: Windows made the instance id's last part up.
      {{L"USB\\VID_0483&PID_5740&MI_00", L"USB\\VID_0483&PID_5740&MI_00\\6&1B2C3D4E&0&0000",
        L"0000.0014.0000.001.000.000.000.000.000", L"usbser"},
       L"acm",
       0x0483,
       0x5740,
       0,
       L"",
       L"0000.0014.0000.001.000.000.000.000.000"},
      // An adapter's own bus driver: ids joined by '+', the serial number third.
      {{L"FTDIBUS\\COMPORT&VID_0403&PID_6001", L"FTDIBUS\\VID_0403+PID_6001+A600XYZ1A\\0000", L"",
        L"FTDIBUS"},
       L"usb-serial",
       0x0403,
       0x6001,
       std::nullopt,
       L"A600XYZ1A",
       L""},
      // Lower case as some drivers write it; the second interface.
      {{L"usb\\vid_10c4&pid_ea60&mi_01", L"USB\\VID_10C4&PID_EA60\\0001", L"Port_#0001.Hub_#0003",
        L"silabser"},
       L"usb-serial",
       0x10C4,
       0xEA60,
       1,
       L"0001",
       L"Port_#0001.Hub_#0003"},
      // A port of the machine: no USB property, and its location is not a USB one.
      {{L"ACPI\\PNP0501", L"ACPI\\PNP0501\\1", L"on board", L"Serial"},
       L"serial",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       L"",
       L""},
      {{L"BTHENUM\\{00001101-0000-1000-8000-00805f9b34fb}_LOCALMFG&0002",
        L"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&1A2B3C4D&0&000000000000_"
        L"0",
        L"", L"BTHMODEM"},
       L"bluetooth",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       L"",
       L""},
      // Ids that are no ids: a letter that is no digit, five digits, no serial part.
      {{L"USB\\VID_04G3&PID_12345&MI_0", L"USB\\VID_04G3", L"Port_#0001.Hub_#0001", L""},
       L"serial",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       L"",
       L""},
      {{L"", L"", L"", L""}, L"serial", std::nullopt, std::nullopt, std::nullopt, L"", L""},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(
        std::string(expected.strings.instanceId.begin(), expected.strings.instanceId.end()));
    SerialPort port;
    ReadDeviceStrings(expected.strings, port);
    EXPECT_EQ(port.driver, expected.strings.service);
    EXPECT_EQ(port.deviceClass, expected.deviceClass);
    EXPECT_EQ(port.vendorId, expected.vendorId);
    EXPECT_EQ(port.productId, expected.productId);
    EXPECT_EQ(port.interfaceNumber, expected.interfaceNumber);
    EXPECT_EQ(port.serialNumber, expected.serialNumber);
    EXPECT_EQ(port.usbLocation, expected.usbLocation);
  }
}

TEST(SerialPortsTest, RegistryDeviceNamesGiveTheClassesWindowsTells) {
  EXPECT_EQ(WindowsDeviceClass(L"Serial", false), L"serial");
  EXPECT_EQ(WindowsDeviceClass(L"USBSER", false), L"acm");
  EXPECT_EQ(WindowsDeviceClass(L"BthModem", false), L"bluetooth");
  EXPECT_EQ(WindowsDeviceClass(L"VCP", false), L"serial");  // unknown: nothing is guessed
  EXPECT_EQ(WindowsDeviceClass(L"VCP", true), L"usb-serial");
}

TEST(SerialPortsTest, SystemTextReplacesWhatIsNoUtf8AndIsBounded) {
  EXPECT_EQ(SystemText("Caf\xc3\xa9"), L"Caf\u00e9");
  EXPECT_EQ(SystemText("a\xe9"
                       "b\xc3"),
            L"a\uFFFDb\uFFFD");
  EXPECT_EQ(SystemText("\xed\xa0\x80"), L"\uFFFD\uFFFD\uFFFD");  // a surrogate's bytes
  EXPECT_EQ(SystemText(std::string(1000, 'x')).size(), kMaxTextBytes);
}

}  // namespace
