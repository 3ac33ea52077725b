/*
 * Decodes one input in the given wire form and checks that the accepted tree keeps its meaning
 * through both forms. CheckWireInput picks the input's own codec and the other one, then encodes
 * and decodes the tree with each, comparing trees by their ToText. The Encode and Decode helpers
 * turn a failure on data that was already accepted into an abort. The tree then goes on to the
 * message classes.
 */
#include "fuzz/WireChecks.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/MessageChecks.h"
#include <VexloCommon.h>

namespace VexloFuzz {
namespace {

using ServiceModel::ServiceException;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::DataTypes::ToText;

// Puts both forms behind one pair of function pointers, so the checks are written once and only
// the choice of own and other differs.
struct Codec {
  const wchar_t* name;
  std::string (*encode)(const ServiceType&);
  std::unique_ptr<ServiceType> (*decode)(std::string_view,
                                         const ServiceModel::DataTypes::WireLimits&);
};

const Codec kBinary = {L"binary form", ServiceModel::DataTypes::EncodeBinary,
                       ServiceModel::DataTypes::DecodeBinary};
const Codec kJson = {L"JSON form", ServiceModel::DataTypes::EncodeJson,
                     ServiceModel::DataTypes::DecodeJson};

// Encodes what was decoded: no exception may come out of it.
std::string Encode(const Codec& codec, const ServiceType& tree) {
  try {
    return codec.encode(tree);
  } catch (const std::exception& e) {
    Fail(codec.name, "a decoded tree did not encode", e.what());
  } catch (...) {
    Fail(codec.name, "a decoded tree did not encode", "");
  }
}

// Decodes what was encoded: it must be accepted.
std::unique_ptr<ServiceType> Decode(const Codec& codec, const std::string& bytes) {
  try {
    std::unique_ptr<ServiceType> tree = codec.decode(bytes, ServiceModel::DataTypes::WireLimits());
    // Fail aborts and does not throw, so the handlers below do not catch it.
    if (tree == nullptr) Fail(codec.name, "an encoded tree decoded into null", "");
    return tree;
  } catch (const std::exception& e) {
    Fail(codec.name, "an encoded tree was refused", e.what());
  } catch (...) {
    Fail(codec.name, "an encoded tree was refused", "");
  }
}

}  // namespace

void CheckWireInput(WireForm form, const std::uint8_t* data, std::size_t size) {
  const Codec& own = form == WireForm::Binary ? kBinary : kJson;
  const Codec& other = form == WireForm::Binary ? kJson : kBinary;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::unique_ptr<ServiceType> tree;
  try {
    tree = own.decode(input, ServiceModel::DataTypes::WireLimits());
  } catch (const ServiceException& e) {
    if (e.GetCode() != ServiceModel::kMalformedEncoding &&
        e.GetCode() != ServiceModel::kLimitExceeded) {
      Fail(own.name, "the decoder raised a ServiceException of another code", e.what());
    }
    // A refused input is a normal result with nothing left to check.
    return;
  } catch (const std::exception& e) {
    Fail(own.name, "the decoder raised an exception other than ServiceException", e.what());
  } catch (...) {
    Fail(own.name, "the decoder raised an exception other than ServiceException", "");
  }
  if (tree == nullptr) Fail(own.name, "an accepted input decoded into null", "");

  const std::string text = ToText(*tree);
  const std::string encoded = Encode(own, *tree);
  // Only the binary form must match byte for byte; JSON can write one value with different
  // spacing.
  if (form == WireForm::Binary && encoded != input) {
    Fail(own.name, "an accepted input is not the encoding of its tree", "");
  }
  const std::unique_ptr<ServiceType> again = Decode(own, encoded);
  if (ToText(*again) != text) Fail(own.name, "a tree did not survive its encoding", "");
  // For JSON this shows that the encoder's own output is stable, even where the input was written
  // differently.
  if (Encode(own, *again) != encoded) Fail(own.name, "a tree re-encoded differently", "");

  const std::unique_ptr<ServiceType> across = Decode(other, Encode(other, *tree));
  if (ToText(*across) != text) Fail(other.name, "a tree did not survive the other form", "");

  // Only lends the tree, which stays owned here.
  CheckEveryMessage(tree.get());
}

}  // namespace VexloFuzz
