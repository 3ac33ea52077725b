/// \file
/// A member value that holds an XML text.
#ifndef VEXLOCOMMON_SERVICE_MODEL_XML_VALUE_H_
#define VEXLOCOMMON_SERVICE_MODEL_XML_VALUE_H_

#include <string>

#include "Export.h"
#include "UserParameters.h"

namespace ServiceModel {
namespace DataTypes {

/// The text is carried as it is: it is neither parsed nor checked.
///
/// Tree: StoreTo(name) makes a ScalarType<std::wstring> named `name` holding the text;
/// InitFrom reads such a node back.
class SERVICEMODEL_API XmlValue : public StubProxy::UserParameters {
 public:
  /// Construct and copy. A default XmlValue holds the empty text.
  ///@{
  XmlValue();
  explicit XmlValue(const std::wstring& xml);
  XmlValue(const XmlValue& other);
  XmlValue(XmlValue&& other) noexcept;
  XmlValue& operator=(const XmlValue& other);
  XmlValue& operator=(XmlValue&& other) noexcept;
  ///@}
  ~XmlValue() override;
  /// Exchanges the texts and the parameter names.
  void swap(XmlValue& other) noexcept;

  /// The text, as it was set.
  ///@{
  const std::wstring& GetXml() const noexcept { return m_Xml; }
  void SetXml(const std::wstring& xml);
  ///@}

  /// A new XmlValue, owned by the caller.
  StubProxy::UserParameters* Copy() const override;
  /// A new ScalarType<std::wstring> owned by the caller; a null name names it "".
  ServiceType* StoreTo(const wchar_t* name) override;
  /// Takes the text of a ScalarType<std::wstring>. A null node or a node of another kind
  /// raises ServiceException kMalformedTree and leaves the text as it was.
  void InitFrom(ServiceType* node) override;
  /// Whether InitFrom takes `node`: the one rule of what an XmlValue reads, which a message's
  /// reader asks first, so as to report a wrong child as its own, by position.
  static bool Accepts(const ServiceType* node) noexcept;

 private:
  std::wstring m_Xml;
};

/// Exchanges the contents of `a` and `b`, as a.swap(b).
inline void swap(XmlValue& a, XmlValue& b) noexcept { a.swap(b); }

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_XML_VALUE_H_
