// The serial ports of the machine vexlo-browsed runs on, read without opening any device:
// SerialPortsLinux.cpp reads sysfs and the dev tree, SerialPortsWindows.cpp SetupAPI and the
// registry. Everything read there is outside input: bounded in size and count, with bytes that
// are no UTF-8 replaced.
#ifndef VEXLOCOMMON_BROWSE_SERIAL_PORTS_H_
#define VEXLOCOMMON_BROWSE_SERIAL_PORTS_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <VexloCommon.h>

#ifndef _WIN32
#include <filesystem>
#endif

namespace VexloBrowse {

// What the system tells of one port. An empty text or an empty number is a property the
// system did not tell, and the port's record leaves it out.
struct SerialPort {
  std::wstring name;            // PortName: ttyUSB0, COM3
  std::wstring systemLocation;  // /dev/ttyUSB0, \\.\COM3
  std::wstring deviceClass;     // serial, usb-serial, acm or bluetooth
  std::wstring description;     // the USB product or friendly name, else the driver's name
  std::wstring driver;          // ftdi_sio, cdc_acm, serial8250; FTDIBUS, usbser
  std::wstring manufacturer;
  std::wstring product;
  std::wstring serialNumber;
  std::optional<unsigned int> vendorId;
  std::optional<unsigned int> productId;
  std::optional<unsigned int> interfaceNumber;
  std::wstring usbLocation;  // 1-1.2:1.0; Port_#0002.Hub_#0001
  std::wstring byId;         // /dev/serial/by-id/usb-...-if00-port0
};

bool operator==(const SerialPort& a, const SerialPort& b);
inline bool operator!=(const SerialPort& a, const SerialPort& b) { return !(a == b); }

// Bounds on what the system may make the server read.
constexpr std::size_t kMaxPorts = 4096;
constexpr std::size_t kMaxTextBytes = 256;

// `bytes` of UTF-8 from the system as wide text; each byte that starts no well-formed sequence
// becomes U+FFFD. At most kMaxTextBytes bytes are taken.
std::wstring SystemText(std::string_view bytes);

// `text` with its ASCII letters in upper case: Windows compares names and ids without case.
std::wstring AsciiUpper(std::wstring text);

#ifdef _WIN32
// The ports under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, with what SetupAPI tells of
// the device behind each; none without the key.
std::vector<SerialPort> FindSerialPorts();
#else
// The entries of <sysfsRoot>/class/tty that have a `device` link (virtual and pseudo terminals
// have none), with their links in <devRoot>/serial/by-id; none without the folder. The paths
// reported are the system's, /dev/..., whatever the roots.
std::vector<SerialPort> FindSerialPorts(const std::filesystem::path& sysfsRoot,
                                        const std::filesystem::path& devRoot);
#endif

// The strings SetupAPI gives of a Windows device: its first hardware id
// (USB\VID_0403&PID_6001&MI_00, FTDIBUS\COMPORT&VID_0403&PID_6001, BTHENUM\{...}), its instance
// id (USB\VID_0403&PID_6001\A600XYZ1, FTDIBUS\VID_0403+PID_6001+A600XYZ1A\0000), its location
// information (Port_#0002.Hub_#0001) and its service (FTDIBUS, usbser, Serial).
struct DeviceStrings {
  std::wstring hardwareId;
  std::wstring instanceId;
  std::wstring location;
  std::wstring service;
};

// What those strings tell of `port`: Driver (the service), DeviceClass, VendorId, ProductId and
// Interface (VID_, PID_ and MI_ of the hardware id, else of the instance id), SerialNumber (the
// last part of a USB instance id, or the third of an FTDIBUS one; none where Windows made the
// part up for a device without a serial number: it holds an '&') and, for a USB device,
// UsbLocation. Kept on Linux too, where its tests run.
void ReadDeviceStrings(const DeviceStrings& strings, SerialPort& port);

// The DeviceClass of a Windows port by its driver (a service name, or the stem of a device name
// such as \Device\USBSER000; in any case): usbser is acm, BthModem bluetooth; other drivers of a
// USB device are usb-serial, the rest serial.
std::wstring WindowsDeviceClass(const std::wstring& driver, bool usb);

// `ports` ordered by name with the numbers in it compared as numbers (ttyS2 before ttyS10).
void SortPorts(std::vector<SerialPort>& ports);

// The port records of `ports`, ordered by name with the numbers in it compared as numbers
// (ttyS2 before ttyS10): PortName, PortNumber (where the name ends in a number that fits an
// unsigned int) and each other property that the port has, texts as std::wstring and numbers
// as unsigned int.
std::vector<std::unique_ptr<BrowseService::PortInfo>> MakePortRecords(
    std::vector<SerialPort> ports);

}  // namespace VexloBrowse

#endif  // VEXLOCOMMON_BROWSE_SERIAL_PORTS_H_
