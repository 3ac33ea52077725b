#include "Streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Failure.h"
#include "service_model/ServiceException.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace VexloTree {
namespace {

bool IsStandardStream(const std::string& file) { return file == "-"; }

// The path of a UTF-8 name: on Windows the wide name the C runtime opens files by (an ANSI
// name cannot hold every character), elsewhere the bytes as they are.
std::filesystem::path PathOf(const std::string& file) { return std::filesystem::u8path(file); }

// errno's text after a failed open or read, when the runtime left one.
std::string Reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

[[noreturn]] void CannotRead(const std::string& file, int error) {
  throw Failure(kFailed, "cannot read " + DisplayName(file, false) + Reason(error));
}

// Up to `size` bytes of stdin, through C stdio, which (unlike std::cin) tells a read that
// failed (stdin a folder, or closed) from the end of the input, and why.
std::size_t ReadStdin(char* buffer, std::size_t size) {
  errno = 0;
  const std::size_t got = std::fread(buffer, 1, size, stdin);
  if (std::ferror(stdin)) CannotRead("-", errno);
  return got;
}

// Up to `size` bytes of the open `in`.
std::size_t ReadStream(std::istream& in, const std::string& file, char* buffer, std::size_t size) {
  errno = 0;
  in.read(buffer, static_cast<std::streamsize>(size));
  if (in.bad()) CannotRead(file, errno);
  return static_cast<std::size_t>(in.gcount());
}

// What `read` gives until it gives nothing, refused past `maxBytes`.
template <typename Read>
std::string ReadAll(const Read& read, std::size_t maxBytes) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = read(buffer, sizeof buffer);
    if (got == 0) break;
    if (got > maxBytes - bytes.size()) {
      throw ServiceModel::ServiceException(
          L"the input is longer than maxBytes " + std::to_wstring(maxBytes), "ReadInput",
          ServiceModel::kLimitExceeded);
    }
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace

std::string DisplayName(const std::string& file, bool output) {
  if (IsStandardStream(file)) return output ? "stdout" : "stdin";
  return "'" + file + "'";
}

std::string ReadInput(const std::string& file, std::size_t maxBytes) {
  if (IsStandardStream(file)) return ReadAll(ReadStdin, maxBytes);
  // A folder opens as a file on some systems and on others not at all: told alike on all.
  std::error_code ignored;
  if (std::filesystem::is_directory(PathOf(file), ignored)) CannotRead(file, EISDIR);
  errno = 0;
  std::ifstream in(PathOf(file), std::ios::binary);
  if (!in) throw Failure(kFailed, "cannot open " + DisplayName(file, false) + Reason(errno));
  return ReadAll([&](char* buffer, std::size_t size) { return ReadStream(in, file, buffer, size); },
                 maxBytes);
}

void WriteOutput(const std::string& file, std::string_view bytes) {
  if (IsStandardStream(file)) {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw Failure(kFailed, "cannot write stdout");
    return;
  }
  errno = 0;
  std::ofstream out(PathOf(file), std::ios::binary | std::ios::trunc);
  if (!out) {
    throw Failure(kFailed,
                  "cannot open " + DisplayName(file, true) + " for writing" + Reason(errno));
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Failure(kFailed, "cannot write " + DisplayName(file, true));
}

bool StdoutIsTerminal() {
#ifdef _WIN32
  // _isatty is also true for the NUL device, which is no console.
  DWORD mode = 0;
  return _isatty(_fileno(stdout)) != 0 &&
         GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace VexloTree
