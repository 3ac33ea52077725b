// The type names of the ten message classes: the only state the library owns.
//
// They are defined together, in this order, so that loading the library constructs them in
// this order and unloading destroys them in the reverse one (PortInfo's first). Each is a
// plain out-of-line definition: an inline static would be emitted as a unique global symbol
// that pins the library in memory and shows up in its exported surface.
#include "messages/BrowseResponseOut.h"
#include "messages/BrowseStatusOut.h"
#include "messages/CloseIn.h"
#include "messages/PortInfo.h"
#include "messages/ServerStatusOut.h"
#include "messages/ServiceCreateIn.h"
#include "messages/SessionOpenIn.h"
#include "messages/SessionStatusOut.h"
#include "messages/StartBrowseIn.h"
#include "messages/StopBrowseIn.h"

namespace BrowseService {

std::wstring ServiceCreateIn::m_TypeName = L"ServiceCreateIn";
std::wstring SessionOpenIn::m_TypeName = L"SessionOpenIn";
std::wstring StartBrowseIn::m_TypeName = L"StartBrowseIn";
std::wstring StopBrowseIn::m_TypeName = L"StopBrowseIn";
std::wstring CloseIn::m_TypeName = L"CloseIn";
std::wstring ServerStatusOut::m_TypeName = L"ServerStatusOut";
std::wstring SessionStatusOut::m_TypeName = L"SessionStatusOut";
std::wstring BrowseStatusOut::m_TypeName = L"BrowseStatusOut";
std::wstring BrowseResponseOut::m_TypeName = L"BrowseResponseOut";
std::wstring PortInfo::m_TypeName = L"PortInfo";

}  // namespace BrowseService
