// vexlo-browse: the serial ports of a machine that runs vexlo-browsed, for people (a table,
// -v every property) and scripts (--json), once or followed as they change (--watch). Exits
// with 0 when done, 1 when a reply reported an error, 2 when the connection or the exchange
// failed (and for a bad command line), 130 when a watch stopped by a signal could not then stop
// the browse and close.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <VexloBrowseClient.h>

#include "service_model/ScalarType.h"
#include "service_model/ToText.h"
#include "service_model/internal/Utf8.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

namespace {

using BrowseService::PortInfo;
using Ports = std::vector<PortInfo>;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;

// Parse prints this alone, on stderr, after naming what is wrong; main prints it with kHelp, on
// stdout.
constexpr const char* kUsage =
    "usage: vexlo-browse [-v] [--json] [--watch] [--tls] [--ca FILE] [--cert FILE --key FILE]\n"
    "                    [--server-name NAME] [--timeout SECONDS] [HOST[:PORT]]\n";

constexpr const char* kHelp =
    "Lists the serial ports of the machine whose vexlo-browsed listens on HOST:PORT\n"
    "(localhost:5150; an IPv6 address as [::1]:5150).\n"
    "  -v                 every property of each port, one a line under it\n"
    "  --json             one JSON document a response, on one line\n"
    "  --watch            keep the browse open and print each change until Ctrl-C\n"
    "  --tls              TLS, the server verified against the system's CAs or --ca\n"
    "  --ca FILE          the CA of the server's certificate (PEM; implies --tls)\n"
    "  --cert FILE        the client's certificate (PEM; with --key; implies --tls)\n"
    "  --key FILE         the key of --cert\n"
    "  --server-name NAME the name in the server's certificate, when not HOST\n"
    "  --timeout SECONDS  for the connection and each reply (10)\n"
    "Exit status: 0 done, 1 a reply reported an error, 2 the connection or the exchange failed.\n";

// Parse fills it and Run reads it; a client option that no argument names keeps the default
// ClientOptions gives it.
struct Command {
  VexloBrowse::ClientOptions client;
  bool verbose = false;
  bool json = false;
  bool watch = false;
};

// Also reads the seconds of --timeout. On false, `port` is left as it was.
bool ParsePort(const std::string& text, unsigned short& port) {
  // Digits only, five at most: stoul then can neither throw nor overflow, and it never sees the
  // sign or leading space it would accept. "99999" passes here and fails the range check below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(text);
  if (value == 0 || value > 65535) return false;
  port = static_cast<unsigned short>(value);
  return true;
}

// HOST, HOST:PORT, [V6] or [V6]:PORT; a bare IPv6 address (two colons or more) is a host.
bool ParseAddress(const std::string& text, VexloBrowse::ClientOptions& options) {
  // The whole text is the host unless a branch below splits it, which covers a plain name and a
  // bare address such as ::1, whose two colons keep it out of the one-colon branch.
  std::string host = text;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) return false;
    // In "[::1]:5150" `close` is 4, so the host is the 3 characters from index 1, "::1", and
    // `rest` is ":5150".
    host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      // Only nothing or a colon and a port may follow the bracket: "[::1]5150" is refused here and
      // "[::1]:" two lines on, rather than read as an address with the default port.
      if (rest[0] != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    host = text.substr(0, text.find(':'));
    port = text.substr(text.find(':') + 1);
    if (port.empty()) return false;
  }
  // Reached by an empty argument, "[]" and ":5150".
  if (host.empty()) return false;
  options.host = host;
  // Without a port, options.port keeps its default. With a bad one the host is already stored,
  // which does no harm because Parse then drops the whole command.
  return port.empty() || ParsePort(port, options.port);
}

// The command line, or nothing after a line on stderr.
std::optional<Command> Parse(int argc, char** argv) {
  Command command;
  bool tls = false;
  VexloBrowse::TlsOptions tlsOptions;
  std::optional<std::string> address;
  // Returns the empty result itself, so that a refusal is one `return fail(...)`.
  const auto fail = [](const std::string& why) -> std::optional<Command> {
    std::cerr << "vexlo-browse: " << why << "\n" << kUsage;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Takes the next word whatever it looks like, a leading dash included, and moves `i` past it
    // so that the loop does not read it again as an option. False when the command line ends here.
    const auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string seconds;
    if (word == "-v" || word == "--verbose") {
      command.verbose = true;
    } else if (word == "--json") {
      command.json = true;
    } else if (word == "--watch") {
      command.watch = true;
    } else if (word == "--tls") {
      tls = true;
    } else if (word == "--ca" || word == "--cert" || word == "--key" || word == "--server-name") {
      std::string& into = word == "--ca"     ? tlsOptions.caFile
                          : word == "--cert" ? tlsOptions.certificateFile
                          : word == "--key"  ? tlsOptions.keyFile
                                             : tlsOptions.serverName;
      // An empty value is refused because the check of --cert against --key after the loop takes
      // an empty field for an option that was not given.
      if (!value(into) || into.empty()) return fail(word + " needs a value");
      tls = true;
    } else if (word == "--timeout") {
      unsigned short number = 0;
      // ParsePort already refuses 0 and anything but digits, so only the upper bound is left to
      // check.
      if (!value(seconds) || !ParsePort(seconds, number) || number > 3600)
        return fail("--timeout needs a number of seconds from 1 to 3600");
      command.client.connectTimeout = std::chrono::seconds(number);
      command.client.replyTimeout = std::chrono::seconds(number);
    } else if (!word.empty() && word[0] == '-') {
      // Every known option was matched above, so a word that begins with a dash can never be the
      // host.
      return fail("unknown option " + word);
    } else if (address) {
      return fail("one HOST[:PORT] only");
    } else {
      address = word;
    }
  }
  if (address && !ParseAddress(*address, command.client)) {
    return fail("not HOST[:PORT]: " + *address);
  }
  // True when exactly one of the two is empty.
  if (tlsOptions.certificateFile.empty() != tlsOptions.keyFile.empty()) {
    return fail("--cert and --key go together");
  }
  // Stored only after the loop, so the TLS options may come in any order.
  if (tls) command.client.tls = tlsOptions;
  return command;
}

// Texts from the server are outside input: in UTF-8, with control characters (a terminal's
// escape sequences among them) shown as \xNN, never sent to the terminal as they are.
std::string Printable(const std::wstring& text) {
  std::string utf8;
  ServiceModel::Internal::AppendUtf8(utf8, text, ServiceModel::Internal::Utf8Mode::Plain);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // U+0080 to U+009F, control characters too, are C2 80 to C2 9F in UTF-8; from C2 A0 on the
    // characters are printable and pass unchanged.
    const bool c1 =
        byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7F || c1) {
      // For such a pair the second byte is the code, and the increment consumes it: C2 9B comes
      // out as \x9B. Left in place, the stray 9B would be copied on the next round.
      const unsigned code = c1 ? static_cast<unsigned char>(utf8[++i]) : byte;
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      out += escaped;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string Json(const std::wstring& text) {
  std::string utf8;
  ServiceModel::Internal::AppendUtf8(utf8, text, ServiceModel::Internal::Utf8Mode::Plain);
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A property's value as JSON (numbers as numbers, texts as strings) or for people.
std::string Value(const ServiceType* node, bool json) {
  // dynamic_cast of a null pointer gives null, so a missing node falls through all these casts to
  // the null check below, which must stay ahead of the dereference in ToText.
  if (const auto* text = dynamic_cast<const ScalarType<std::wstring>*>(node)) {
    return json ? Json(text->GetValue()) : Printable(text->GetValue());
  }
  if (const auto* number = dynamic_cast<const ScalarType<unsigned int>*>(node)) {
    return std::to_string(number->GetValue());
  }
  if (const auto* number = dynamic_cast<const ScalarType<int>*>(node)) {
    return std::to_string(number->GetValue());
  }
  if (const auto* flag = dynamic_cast<const ScalarType<bool>*>(node)) {
    return flag->GetValue() ? "true" : "false";
  }
  if (node == nullptr) return json ? "null" : "-";
  // A node of another kind: its rendering, on one line.
  const std::string tree = ServiceModel::DataTypes::ToText(*node);
  std::size_t bad = 0;
  // Back to wide text because Json and Printable take that; both escape line breaks, which is what
  // puts the rendering on one line.
  const std::wstring wide = ServiceModel::Internal::DecodeUtf8(tree.data(), tree.size(), &bad);
  return json ? Json(wide) : Printable(wide);
}

// Null when the port lacks the property; Value shows that as "-" or null, and Hex4 gives an empty
// text.
const ServiceType* Find(const PortInfo& port, const wchar_t* key) {
  const auto found = port.m_PropertyBag.find(key);
  return found == port.m_PropertyBag.end() ? nullptr : found->second.GetServiceType();
}

std::string Text(const PortInfo& port, const wchar_t* key) { return Value(Find(port, key), false); }

// At least four digits, as USB identifiers are usually written: 1027 gives "0403". Empty when the
// node is missing or not an unsigned int, which callers test for. A larger number prints in full,
// up to eight digits, and still fits the buffer.
std::string Hex4(const ServiceType* node) {
  const auto* number = dynamic_cast<const ScalarType<unsigned int>*>(node);
  if (number == nullptr) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04x", number->GetValue());
  return text;
}

std::string VidPid(const PortInfo& port) {
  const std::string vendor = Hex4(Find(port, L"VendorId"));
  const std::string product = Hex4(Find(port, L"ProductId"));
  return vendor.empty() || product.empty() ? "-" : vendor + ":" + product;
}

// Characters on the screen of UTF-8 text: its bytes that begin a character.
std::size_t Width(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, two bytes, and counts
  // as 1. Padding by size() would shift the columns after such a character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Ends without a line break, which the callers add. No ports give an empty array, and a port
// without properties an empty object.
std::string JsonDocument(const Ports& ports) {
  std::string out = "{\"ports\": [";
  for (std::size_t i = 0; i < ports.size(); ++i) {
    out += i == 0 ? "{" : ", {";
    bool first = true;
    for (const auto& [key, value] : ports[i].m_PropertyBag) {
      out += (first ? "" : ", ") + Json(key) + ": " + Value(value.GetServiceType(), true);
      first = false;
    }
    out += "}";
  }
  return out + "]}";
}

std::string PropertyLine(const std::wstring& key, const ServiceType* node) {
  std::string value = Value(node, false);
  // Shown in hexadecimal to match the VID:PID column; if the property is not an unsigned int, Hex4
  // is empty and the ordinary rendering stands.
  if (key == L"VendorId" || key == L"ProductId") {
    const std::string hex = Hex4(node);
    if (!hex.empty()) value = hex;
  }
  return Printable(key) + ": " + value;
}

std::string Table(const Ports& ports, bool verbose) {
  // Row 0 is the header, so row n belongs to ports[n - 1] further down. With no ports the header
  // alone is printed.
  std::vector<std::vector<std::string>> rows = {
      {"PORT", "DESCRIPTION", "MANUFACTURER", "VID:PID", "SERIAL"}};
  for (const PortInfo& port : ports) {
    rows.push_back({Text(port, L"PortName"), Text(port, L"Description"),
                    Text(port, L"Manufacturer"), VidPid(port), Text(port, L"SerialNumber")});
  }
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], Width(row[column]));
    }
  }
  std::string out;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    std::string line;
    for (std::size_t column = 0; column < rows[index].size(); ++column) {
      line += rows[index][column];
      if (column + 1 < rows[index].size()) {
        // The widest cell set the column's width, so the unsigned subtraction cannot wrap. "PORT"
        // in a column 5 wide gets 5 - 4 + 2 = 3 spaces. The last column is not padded.
        line += std::string(widths[column] - Width(rows[index][column]) + 2, ' ');
      }
    }
    out += line + "\n";
    if (verbose && index > 0) {
      for (const auto& [key, value] : ports[index - 1].m_PropertyBag) {
        out += "    " + PropertyLine(key, value.GetServiceType()) + "\n";
      }
    }
  }
  return out;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  }
  return text;
}

// The pointers lead into `ports`, which must outlive the map unchanged. A port without a text
// PortName is left out, and of two ports with one name the first is kept, as emplace does not
// replace.
std::map<std::wstring, const PortInfo*> ByName(const Ports& ports) {
  std::map<std::wstring, const PortInfo*> result;
  for (const PortInfo& port : ports) {
    const auto* name = dynamic_cast<const ScalarType<std::wstring>*>(Find(port, L"PortName"));
    if (name != nullptr) result.emplace(name->GetValue(), &port);
  }
  return result;
}

// The lines that tell how `now` differs from `before`: `+` a port that came, `-` one that
// went, `~` a property of a port that changed (one line each), in the order of the names.
std::string Changes(const Ports& before, const Ports& now) {
  const auto old = ByName(before);
  const auto current = ByName(now);
  // Taken once, so that all lines of one change carry the same time.
  const std::string stamp = Stamp();
  std::string out;
  // Ports that went are listed first; the pass after this one mixes `+` and `~` lines by name.
  for (const auto& [name, port] : old) {
    if (current.count(name) == 0) out += stamp + " - " + Printable(name) + "\n";
  }
  for (const auto& [name, port] : current) {
    const auto was = old.find(name);
    if (was == old.end()) {
      out += stamp + " + " + Printable(name) + " " + Text(*port, L"Description") + " " +
             VidPid(*port) + " " + Text(*port, L"SerialNumber") + "\n";
      continue;
    }
    // The union of both sides' keys. A new entry starts with two null pointers, so a property that
    // only one list has keeps null on the other side.
    std::map<std::wstring, std::pair<const ServiceType*, const ServiceType*>> properties;
    for (const auto& [key, value] : was->second->m_PropertyBag)
      properties[key].first = value.GetServiceType();
    for (const auto& [key, value] : port->m_PropertyBag)
      properties[key].second = value.GetServiceType();
    for (const auto& [key, pair] : properties) {
      // Compared as JSON text, not as nodes. The quotes also tell a text that is itself a dash,
      // shown as "-", from a missing property, shown as a bare -.
      const std::string from = pair.first ? Value(pair.first, true) : "-";
      const std::string to = pair.second ? Value(pair.second, true) : "-";
      if (from != to) {
        out += stamp + " ~ " + Printable(name) + " " + Printable(key) + ": " + from + " -> " + to +
               "\n";
      }
    }
  }
  return out;
}

// Ctrl-C and SIGTERM during --watch: the browse is stopped and closed, not cut off.
std::atomic<VexloBrowse::Client*> g_watching{nullptr};
// Keeps a signal that comes before g_watching is set, and tells Run whether a failed watch had
// been interrupted.
std::atomic<bool> g_signalled{false};

void Interrupt() {
  // The flag is set before the pointer is read, while Run stores the pointer before it reads the
  // flag. Whichever side comes second sees the other's store, so a signal at the start is not
  // lost. Both may see it, and the client is then interrupted twice.
  g_signalled.store(true);
  if (VexloBrowse::Client* client = g_watching.load()) client->Interrupt();
}

#if defined(_WIN32)
BOOL WINAPI OnConsoleControl(DWORD) {
  Interrupt();
  // Marks the event as handled; otherwise the default handler would end the process on Ctrl-C
  // before the browse could be stopped.
  return TRUE;
}

class SignalWaiter {
 public:
  SignalWaiter() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
  ~SignalWaiter() { SetConsoleCtrlHandler(OnConsoleControl, FALSE); }
};
#else
// The signals are blocked in every thread and taken by sigwait on one of their own, which may
// then call into the client; SIGUSR2 from the main thread ends it.
class SignalWaiter {
 public:
  SignalWaiter() {
    sigemptyset(&m_Set);
    sigaddset(&m_Set, SIGINT);
    sigaddset(&m_Set, SIGTERM);
    sigaddset(&m_Set, SIGUSR2);
    // Blocked before the thread starts, because a new thread inherits the mask of its creator. An
    // unblocked SIGINT would take its default action and end the process instead of waiting for
    // sigwait.
    pthread_sigmask(SIG_BLOCK, &m_Set, nullptr);
    m_Thread = std::thread([this] {
      for (;;) {
        int signal = 0;
        if (sigwait(&m_Set, &signal) != 0 || signal == SIGUSR2) return;
        Interrupt();
      }
    });
  }
  ~SignalWaiter() {
    // Should the thread not be in sigwait yet, the blocked signal stays pending and is taken
    // there. The join keeps m_Set and the object alive until the thread has finished with them.
    pthread_kill(m_Thread.native_handle(), SIGUSR2);
    m_Thread.join();
  }
  // The thread's lambda holds `this`, so the object must stay where it is.
  SignalWaiter(const SignalWaiter&) = delete;
  SignalWaiter& operator=(const SignalWaiter&) = delete;

 private:
  sigset_t m_Set;
  std::thread m_Thread;
};
#endif

int Run(const Command& command) {
  VexloBrowse::Client client(command.client);
  if (!command.watch) {
    const Ports ports = client.Browse();
    std::cout << (command.json ? JsonDocument(ports) + "\n" : Table(ports, command.verbose));
    return 0;
  }
  // Declared after the client and so destroyed before it, on an exception too: the waiting thread
  // is joined while the client still exists.
  SignalWaiter waiter;
  g_watching.store(&client);
  // Catches a signal that came after the waiter was set up but before the pointer was stored, when
  // Interrupt found no client.
  if (g_signalled.load()) client.Interrupt();
  std::optional<Ports> last;
  try {
    client.Watch([&](const Ports& ports) {
      // With --json every response is printed whole; otherwise the first is a table and later ones
      // only their differences, so a list equal to the last prints nothing.
      if (command.json) {
        std::cout << JsonDocument(ports) << "\n";
      } else if (!last) {
        std::cout << Table(ports, command.verbose);
      } else {
        std::cout << Changes(*last, ports);
      }
      // Output to a pipe or file is buffered, and a script that follows it would otherwise see a
      // change late.
      std::cout.flush();
      // Copied only after printing, since Changes needs the previous list.
      last = ports;
      return true;
    });
  } catch (const std::exception& error) {
    // Cleared before the client can be destroyed, so that a late signal no longer finds it.
    g_watching.store(nullptr);
    // Without a signal the failure is an ordinary one: a bare throw keeps the exception's type, by
    // which main chooses between 1 and 2.
    if (!g_signalled.load()) throw;
    std::cout.flush();
    std::cerr << "vexlo-browse: stopped by a signal, then " << error.what() << "\n";
    return 130;
  }
  g_watching.store(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Recognised only as the sole argument; beside others, Parse refuses it as an unknown option and
  // the status is 2.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  const std::optional<Command> command = Parse(argc, argv);
  if (!command) return 2;
  try {
    return Run(*command);
  } catch (const VexloBrowse::Error& error) {
    // The output so far goes out before the error line, which keeps their order when both streams
    // reach the same place.
    std::cout.flush();
    std::cerr << "vexlo-browse: " << error.what() << "\n";
    return error.kind() == VexloBrowse::Error::Kind::Status ? 1 : 2;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "vexlo-browse: " << error.what() << "\n";
    return 2;
  }
}
