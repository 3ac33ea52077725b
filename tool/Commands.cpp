/*
 * Runs the tool's four subcommands and turns their outcomes into exit statuses. Each hands its
 * work as a lambda to `Report`, so the steps inside raise exceptions instead of returning codes.
 * Input goes from `ReadInput` through `Decode`, which picks the wire form by the first bytes, to a
 * tree that is printed as text, encoded again or read into a message. Usage checks come first in
 * each lambda that has them, before input is read or output opened.
 */
#include "Commands.h"

#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>

#include "Failure.h"
#include "Streams.h"
#include "module/MessageClasses.h"
#include "service_model/ServiceException.h"
#include "service_model/ServiceType.h"
#include "service_model/ToText.h"

namespace VexloTree {
namespace {

using ServiceModel::DataTypes::ServiceType;
using Tree = std::unique_ptr<ServiceType>;

constexpr std::string_view kBinaryMagic = "VXTB";

// Runs a subcommand and turns what it raises into a line on stderr and an exit status. A
// ServiceException is the input's refusal, told with its code after `subject`, the input's
// name, and then its what(): the source (once) and the description.
int Report(const std::string& subject, const std::function<void()>& command) {
  // What none of these handlers names passes through to the caller; `Run` in Main.cpp reports a
  // `std::exception` and returns `kFailed`.
  try {
    command();
    return kSuccess;
  } catch (const Failure& failure) {
    std::cerr << "vexlo-tree: " << failure.what() << '\n';
    return failure.GetStatus();
  } catch (const ServiceModel::ServiceException& refusal) {
    std::cerr << "vexlo-tree: " << subject << ": code " << refusal.GetCode()
              << (refusal.GetSource().empty() ? ": " : ", source ") << refusal.what() << '\n';
    return kFailed;
  } catch (const std::bad_alloc&) {
    std::cerr << "vexlo-tree: out of memory\n";
    return kFailed;
  }
}

void RequireWritable(WireForm form, const std::string& out) {
  if (form == WireForm::kBinary && out == "-" && StdoutIsTerminal()) {
    throw Failure(kBadUsage,
                  "the binary form is not written to a terminal: redirect stdout to a file or "
                  "a pipe, or use --to json");
  }
}

std::unique_ptr<ServiceModel::StubProxy::UserParameters> Message(const std::string& className) {
  auto message = MessageClasses::Make(className);
  if (!message) throw Failure(kBadUsage, "no message class named " + className);
  return message;
}

Tree Decode(const std::string& file, const WireLimits& limits) {
  const std::string bytes = ReadInput(file, limits.maxBytes);
  // `substr` stops at the end of a shorter input, so "VXT" or an empty file compares unequal and
  // goes to the JSON reader.
  if (std::string_view(bytes).substr(0, kBinaryMagic.size()) == kBinaryMagic) {
    return ServiceModel::DataTypes::DecodeBinary(bytes, limits);
  }
  try {
    return ServiceModel::DataTypes::DecodeJson(bytes, limits);
  } catch (const ServiceModel::ServiceException& refusal) {
    // Input that does not even start as JSON's object is likely neither form (a file given by
    // mistake): the refusal says so, with what the JSON reader saw.
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    // A limit or tree fault keeps its own message, as does malformed text whose first non-blank
    // byte is `{`. Malformed "[1" or blank input, where `start` is `npos`, gets the wider message
    // under the same code.
    if (refusal.GetCode() != ServiceModel::kMalformedEncoding ||
        (start != std::string::npos && bytes[start] == '{')) {
      throw;
    }
    throw ServiceModel::ServiceException(
        L"neither the binary form (no \"VXTB\" header) nor JSON (" + refusal.GetDescription() +
            L")",
        refusal.GetSource().c_str(), refusal.GetCode());
  }
}

std::string Encode(const ServiceType& tree, WireForm form) {
  return form == WireForm::kBinary ? ServiceModel::DataTypes::EncodeBinary(tree)
                                   : ServiceModel::DataTypes::EncodeJson(tree);
}

}  // namespace

int Show(const std::string& file, const WireLimits& limits) {
  return Report(DisplayName(file, false),
                [&] { WriteOutput("-", ServiceModel::DataTypes::ToText(*Decode(file, limits))); });
}

int Convert(WireForm to, const std::string& in, const std::string& out, const WireLimits& limits) {
  return Report(DisplayName(in, false), [&] {
    // Before `Decode`, so a refused command line ends with `kBadUsage` without consuming stdin.
    RequireWritable(to, out);
    // The argument is complete before `WriteOutput` truncates `out`: a refused input leaves an
    // existing file as it was, and `in` and `out` may name the same file.
    WriteOutput(out, Encode(*Decode(in, limits), to));
  });
}

int Check(const std::string& className, const std::string& file, const WireLimits& limits) {
  return Report(DisplayName(file, false), [&] {
    // Made before the file is read, so an unknown class is told first.
    auto message = Message(className);
    // The decoded tree is a temporary, destroyed at the end of this statement, before `StoreTo`
    // runs.
    message->InitFrom(Decode(file, limits).get());
    const Tree stored(message->StoreTo(nullptr));
    WriteOutput("-", ServiceModel::DataTypes::ToText(*stored));
  });
}

int New(const std::string& className, WireForm to) {
  return Report(className, [&] {
    RequireWritable(to, "-");
    // The message is gone after this statement; `stored` owns the tree that is encoded next.
    const Tree stored(Message(className)->StoreTo(nullptr));
    WriteOutput("-", Encode(*stored, to));
  });
}

}  // namespace VexloTree
