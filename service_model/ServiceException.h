/// \file
/// The one exception type of the service-model library and of the messages built on it.
#ifndef VEXLOCOMMON_SERVICE_MODEL_SERVICE_EXCEPTION_H_
#define VEXLOCOMMON_SERVICE_MODEL_SERVICE_EXCEPTION_H_

#include <exception>
#include <string>

#include "Export.h"

namespace ServiceModel {

/// Codes carried by ServiceException. They are the only error codes of the system.
///
/// kUnequalKeyValueCount: a dictionary node whose "keys" and "values" differ in length.
inline constexpr long kUnequalKeyValueCount = 201;
/// kMalformedTree: a tree handed to an InitFrom that is not of the shape the reader expects
/// (a null node, a root of another kind, too few children, a child of another kind).
inline constexpr long kMalformedTree = 202;
/// kMalformedEncoding: bytes handed to a wire decoder that are no encoding of a tree
/// (truncated, trailing bytes, an unknown tag or key, bad UTF-8, JSON syntax or schema errors).
inline constexpr long kMalformedEncoding = 203;
/// kLimitExceeded: an encoding whose size, depth or node count is past the decoder's limits.
inline constexpr long kLimitExceeded = 204;
/// kUnencodableTree: a tree the wire encoders cannot write (a node of a class of the caller's
/// own, a text that is not Unicode).
inline constexpr long kUnencodableTree = 205;

/// An error raised by value: a wide description for people, the narrow name of the function
/// that raised it, and a numeric code. The description says what was wrong and where, never
/// who raised it: what() joins the two. Also a std::exception.
///
/// ```
/// try {
///   message.InitFrom(tree);
/// } catch (const ServiceModel::ServiceException& e) {
///   if (e.GetCode() == ServiceModel::kMalformedTree) { /* e.what(), e.GetSource() */ }
/// }
/// ```
class SERVICEMODEL_API ServiceException : public std::exception {
 public:
  /// `source` may be null, which records an empty source.
  ServiceException(const std::wstring& description, const char* source, long code);
  /// Copies carry the same description, source and code.
  ///@{
  ServiceException(const ServiceException& other);
  ServiceException& operator=(const ServiceException& other);
  ///@}
  ~ServiceException() override;

  /// The source, ": " and the description, in UTF-8 (the description alone when the source is
  /// empty); code units that are no Unicode scalar value appear as \\u{XXXX}.
  const char* what() const noexcept override;

  /// What was wrong and where, for people.
  const std::wstring& GetDescription() const noexcept;
  /// The name of the function that raised the error, empty when none was given.
  const std::string& GetSource() const noexcept;
  /// One of the codes above (kMalformedTree, ...).
  long GetCode() const noexcept;

 private:
  std::wstring m_Description;
  std::string m_Source;
  std::string m_What;
  long m_Code;
};

}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_SERVICE_EXCEPTION_H_
