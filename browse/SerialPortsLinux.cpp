// The serial ports under sysfs: every entry of class/tty with a `device` link (virtual and
// pseudo terminals have none). From the tty's device the serial-base `port` and `ctrl` devices
// of newer kernels are skipped to the real device, whose driver is the port's; its parents,
// told apart by their `subsystem` links, lead to the USB interface and the USB device where
// there are some. Nothing is opened but sysfs's own attribute files; the dev tree is only
// listed, for the links udev makes in serial/by-id.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "SerialPorts.h"

namespace VexloBrowse {

namespace fs = std::filesystem;

namespace {

// Parents climbed from a tty's device: a USB device lies a few levels up, never dozens.
constexpr int kMaxLevels = 16;

// The raw first line of an attribute file, without trailing blanks; empty when there is none.
std::string RawAttribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line(kMaxTextBytes, '\0');
  in.read(&line[0], static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<std::size_t>(in.gcount()));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

std::wstring Attribute(const fs::path& file) { return SystemText(RawAttribute(file)); }

// A hexadecimal attribute (idVendor 0403, bInterfaceNumber 00); none for anything else.
std::optional<unsigned int> HexAttribute(const fs::path& file) {
  const std::string text = RawAttribute(file);
  if (text.empty() || text.size() > 8 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c & 0xFF); })) {
    return std::nullopt;
  }
  return static_cast<unsigned int>(std::stoul(text, nullptr, 16));
}

// The last part of the path a link names (the subsystem of a device, its driver); empty when
// there is no such link.
std::string LinkName(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.filename().string();
}

// The system's path of a dev-tree link's target: `link` lies at `systemFolder`/<name>.
fs::path SystemTarget(const fs::path& link, const fs::path& systemFolder) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  if (error) return {};
  return (target.is_absolute() ? target : systemFolder / target).lexically_normal();
}

// The links of <devRoot>/serial/by-id by the system path each names, the first by name where
// several name one port.
std::vector<std::pair<fs::path, std::string>> ById(const fs::path& devRoot) {
  const fs::path system = "/dev/serial/by-id";
  std::vector<std::pair<fs::path, std::string>> links;
  std::error_code error;
  fs::directory_iterator entry(devRoot / "serial" / "by-id", error);
  for (std::size_t seen = 0; !error && entry != fs::directory_iterator() && seen < kMaxPorts;
       entry.increment(error), ++seen) {
    const std::string name = entry->path().filename().string();
    fs::path target = SystemTarget(entry->path(), system);
    if (!target.empty()) links.emplace_back(std::move(target), name);
  }
  std::sort(links.begin(), links.end());
  return links;
}

struct Found {
  bool present = false;
  SerialPort port;
};

Found Describe(const fs::path& root, const fs::path& devRoot, const std::string& name,
               const fs::path& device, const std::vector<std::pair<fs::path, std::string>>& byId) {
  Found found;
  SerialPort& port = found.port;
  port.name = SystemText(name);
  // A name with '!' stands for a node in a folder below /dev (the kernel's convention).
  std::string node = name;
  std::replace(node.begin(), node.end(), '!', '/');
  std::error_code error;
  const fs::path relative(node);
  const bool plain = std::none_of(relative.begin(), relative.end(), [](const fs::path& part) {
    return part == "." || part == ".." || part.empty();
  });
  if (plain) {
    if (fs::exists(fs::symlink_status(devRoot / node, error))) {
      port.systemLocation = SystemText("/dev/" + node);
    }
    const fs::path system = fs::path("/dev") / node;
    const auto link =
        std::lower_bound(byId.begin(), byId.end(), std::make_pair(system, std::string()));
    if (link != byId.end() && link->first == system) {
      port.byId = SystemText("/dev/serial/by-id/" + link->second);
    }
  }

  // Newer kernels put a serial-base `port` device, and a `ctrl` device above it, between the
  // tty and the device that drives it.
  fs::path real = device;
  for (int level = 0; level < kMaxLevels && LinkName(real / "subsystem") == "serial-base" &&
                      real.has_relative_path() && real != root;
       ++level) {
    real = real.parent_path();
  }
  const std::string driver = LinkName(real / "driver");
  port.driver = SystemText(driver);
  port.deviceClass = name.compare(0, 6, "rfcomm") == 0 ? L"bluetooth" : L"serial";

  // The USB interface is the nearest usb folder with bInterfaceNumber, the USB device the
  // nearest with idVendor; the tty's own device may be the interface (cdc_acm).
  fs::path usbInterface;
  fs::path usbDevice;
  fs::path folder = real;
  for (int level = 0; level < kMaxLevels && folder != root && folder.has_relative_path();
       ++level, folder = folder.parent_path()) {
    const std::string subsystem = LinkName(folder / "subsystem");
    if (subsystem == "bluetooth") port.deviceClass = L"bluetooth";
    if (subsystem != "usb") continue;
    if (usbInterface.empty() && fs::exists(folder / "bInterfaceNumber", error)) {
      usbInterface = folder;
    } else if (fs::exists(folder / "idVendor", error)) {
      usbDevice = folder;
      break;
    }
  }
  if (!usbInterface.empty()) {
    port.interfaceNumber = HexAttribute(usbInterface / "bInterfaceNumber");
    port.usbLocation = SystemText(usbInterface.filename().string());
  }
  if (!usbDevice.empty()) {
    port.deviceClass = driver == "cdc_acm" ? L"acm" : L"usb-serial";
    port.manufacturer = Attribute(usbDevice / "manufacturer");
    port.product = Attribute(usbDevice / "product");
    port.serialNumber = Attribute(usbDevice / "serial");
    port.vendorId = HexAttribute(usbDevice / "idVendor");
    port.productId = HexAttribute(usbDevice / "idProduct");
  }
  port.description = !port.product.empty() ? port.product : port.driver;
  // A device unplugged while it was read leaves half a record: it is simply not listed.
  found.present = fs::exists(device, error);
  return found;
}

}  // namespace

std::vector<SerialPort> FindSerialPorts(const fs::path& sysfsRoot, const fs::path& devRoot) {
  std::vector<SerialPort> ports;
  std::error_code error;
  const fs::path root = fs::canonical(sysfsRoot, error);
  if (error) return ports;
  const auto byId = ById(devRoot);
  fs::directory_iterator entry(root / "class" / "tty", error);
  for (std::size_t seen = 0; !error && entry != fs::directory_iterator() && seen < kMaxPorts;
       entry.increment(error), ++seen) {
    std::error_code noDevice;
    const fs::path device = fs::canonical(entry->path() / "device", noDevice);
    if (noDevice) continue;
    Found found = Describe(root, devRoot, entry->path().filename().string(), device, byId);
    if (found.present) ports.push_back(std::move(found.port));
  }
  return ports;
}

}  // namespace VexloBrowse
