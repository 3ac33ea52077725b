#include "service_model/ServiceException.h"

#include "service_model/internal/Utf8.h"

namespace ServiceModel {

ServiceException::ServiceException(const std::wstring& description, const char* source, long code)
    : m_Description(description), m_Source(source != nullptr ? source : ""), m_Code(code) {
  if (!m_Source.empty()) m_What = m_Source + ": ";
  Internal::AppendUtf8(m_What, m_Description, Internal::Utf8Mode::Plain);
}

ServiceException::ServiceException(const ServiceException& other) = default;
ServiceException& ServiceException::operator=(const ServiceException& other) = default;
ServiceException::~ServiceException() = default;

// The pointer lasts only until this exception is assigned to or destroyed.
const char* ServiceException::what() const noexcept { return m_What.c_str(); }
const std::wstring& ServiceException::GetDescription() const noexcept { return m_Description; }
const std::string& ServiceException::GetSource() const noexcept { return m_Source; }
long ServiceException::GetCode() const noexcept { return m_Code; }

}  // namespace ServiceModel
