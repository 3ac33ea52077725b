// The serial ports under sysfs: every entry of class/tty with a `device` link (virtual and
// pseudo terminals have none). Nothing is opened but sysfs's own attribute files.
#include <fstream>
#include <system_error>

#include "SerialPorts.h"

namespace BrowseExample {

namespace fs = std::filesystem;

namespace {

// Bounds on what a sysfs tree may make us read.
constexpr std::size_t kMaxEntries = 4096;
constexpr std::size_t kMaxAttributeBytes = 256;
// From the port's device up to its USB device: ttyUSB0's port device is two levels below it.
constexpr int kUsbLevels = 4;

// UTF-8 (sysfs's texts) as wide text (UTF-32 on Linux); a byte that starts no well-formed
// sequence becomes U+FFFD.
std::wstring Widen(const std::string& utf8) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // no overlong forms
  std::wstring text;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    char32_t code = length <= 1 ? lead : lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = code << 6 | (next & 0x3Fu);
    }
    if (length == 0 || code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) ||
        code > 0x10FFFF) {
      text.push_back(L'\uFFFD');
      ++i;
    } else {
      text.push_back(static_cast<wchar_t>(code));
      i += length;
    }
  }
  return text;
}

// The first line of an attribute file, without trailing blanks; empty when there is none.
std::wstring Attribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line(kMaxAttributeBytes, '\0');
  in.read(&line[0], static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<std::size_t>(in.gcount()));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return Widen(line);
}

SerialPort Describe(const fs::path& root, const std::string& name, const fs::path& device) {
  SerialPort port;
  port.name = Widen(name);
  std::error_code error;
  const fs::path driver = fs::canonical(device / "driver", error);
  if (!error) port.description = Widen(driver.filename().string());
  port.deviceClass = L"serial";
  // A USB device is the nearest folder above the port with an idVendor attribute.
  fs::path folder = device;
  for (int level = 0; level < kUsbLevels && folder != root && folder.has_relative_path();
       ++level, folder = folder.parent_path()) {
    if (fs::exists(folder / "idVendor", error)) {
      port.deviceClass = port.description == L"cdc_acm" ? L"acm" : L"usb-serial";
      port.manufacturer = Attribute(folder / "manufacturer");
      break;
    }
  }
  return port;
}

}  // namespace

std::vector<SerialPort> FindSerialPorts(const fs::path& sysfsRoot) {
  std::vector<SerialPort> ports;
  std::error_code error;
  const fs::path root = fs::canonical(sysfsRoot, error);
  if (error) return ports;
  fs::directory_iterator entry(root / "class" / "tty", error);
  for (std::size_t seen = 0; !error && entry != fs::directory_iterator() && seen < kMaxEntries;
       entry.increment(error), ++seen) {
    std::error_code noDevice;
    const fs::path device = fs::canonical(entry->path() / "device", noDevice);
    if (!noDevice) ports.push_back(Describe(root, entry->path().filename().string(), device));
  }
  return ports;
}

}  // namespace BrowseExample
