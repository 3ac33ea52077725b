// The golden files decode into the fixtures' trees and are what the encoders write today, byte
// for byte, on every platform.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "wire/GoldenFiles.h"

namespace {

using ServiceModel::DataTypes::DecodeBinary;
using ServiceModel::DataTypes::DecodeJson;
using ServiceModel::DataTypes::EncodeBinary;
using ServiceModel::DataTypes::EncodeJson;
using ServiceModel::DataTypes::ToText;

std::string ReadGolden(const std::string& file) {
  // Binary mode keeps the bytes exact on platforms that translate line ends in text mode.
  std::ifstream in(std::filesystem::path(VEXLO_GOLDEN_DIR) / file, std::ios::binary);
  // A missing file is recorded as a failure with EXPECT, since ASSERT cannot be used in a function
  // that returns a value. The text returned is then empty.
  EXPECT_TRUE(in) << "missing golden file " << file << " (write it with write_golden)";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each side is checked against the fixture tree by itself. If only the encodings were compared, a
// reader that had changed would pass; if only the trees were, a writer that had changed together
// with its reader would.
TEST(WireGoldenTest, FilesDecodeIntoTheFixturesAndEncodeAgainByteForByte) {
  for (const Golden::Tree& golden : Golden::Trees()) {
    SCOPED_TRACE(golden.stem);
    const std::string binary = ReadGolden(golden.stem + ".bin");
    const std::string json = ReadGolden(golden.stem + ".json");
    EXPECT_EQ(EncodeBinary(*golden.tree), binary);
    EXPECT_EQ(EncodeJson(*golden.tree), json);
    EXPECT_EQ(ToText(*DecodeBinary(binary)), ToText(*golden.tree));
    EXPECT_EQ(ToText(*DecodeJson(json)), ToText(*golden.tree));
  }
}

}  // namespace
