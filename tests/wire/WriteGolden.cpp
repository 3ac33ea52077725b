// Writes the golden files of the wire forms (tests/wire/GoldenFiles.h) into a folder:
//
//   write_golden tests/wire/golden
//
// Run it on Linux only after a deliberate change of a wire form or of a message's tree, and
// commit what it wrote: the suite holds every later build to those bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "wire/GoldenFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  for (const Golden::Tree& golden : Golden::Trees()) {
    for (const bool binary : {true, false}) {
      const std::string bytes = binary ? ServiceModel::DataTypes::EncodeBinary(*golden.tree)
                                       : ServiceModel::DataTypes::EncodeJson(*golden.tree);
      std::ofstream out(folder / (golden.stem + (binary ? ".bin" : ".json")), std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", golden.stem.c_str());
        return 1;
      }
    }
  }
  return 0;
}
