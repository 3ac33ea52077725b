// The serial ports of the machine vexlo-browsed runs on, read without opening any device:
// SerialPortsLinux.cpp reads sysfs, SerialPortsWindows.cpp the registry.
#ifndef VEXLOCOMMON_EXAMPLES_BROWSE_SERIAL_PORTS_H_
#define VEXLOCOMMON_EXAMPLES_BROWSE_SERIAL_PORTS_H_

#include <memory>
#include <string>
#include <vector>

#include <VexloCommon.h>

#ifndef _WIN32
#include <filesystem>
#endif

namespace BrowseExample {

struct SerialPort {
  std::wstring name;          // ttyUSB0, COM3
  std::wstring deviceClass;   // serial, usb-serial or acm
  std::wstring description;   // the driver
  std::wstring manufacturer;  // the USB device's; empty where there is none
};

#ifdef _WIN32
// The values under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM; none without the key.
std::vector<SerialPort> FindSerialPorts();
#else
// The entries of <sysfsRoot>/class/tty that have a `device` link; none without the folder.
std::vector<SerialPort> FindSerialPorts(const std::filesystem::path& sysfsRoot);
#endif

// The port records of `ports`, ordered by name with the numbers in it compared as numbers
// (ttyS2 before ttyS10). Properties: PortName, PortNumber (where the name ends in a number
// that fits an unsigned int), DeviceClass, Description, and Manufacturer where there is one.
std::vector<std::unique_ptr<BrowseService::PortInfo>> MakePortRecords(
    std::vector<SerialPort> ports);

}  // namespace BrowseExample

#endif  // VEXLOCOMMON_EXAMPLES_BROWSE_SERIAL_PORTS_H_
