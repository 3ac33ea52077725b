# The export table of VexloCommon.dll, as a caller's linker sees it: every name belongs to one
# of the message classes and is one of its nine members (in any of its Itanium ABI variants:
# complete and base object constructors and destructors, the deleting destructor) or its type
# information, and every class exports all nine. The classes are those of the list in
# module/MessageClasses.h, read from its entry lines. Fails listing each offending or missing
# name.
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DDLL=<VexloCommon.dll>
#         -DCLASS_LIST=<module/MessageClasses.h> -P DllExportTable.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var OBJDUMP CXXFILT DLL CLASS_LIST)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# One entry to a line: `Class<BrowseService::<name>>{"<name>"},`.
set(entry "^ *Class<BrowseService::([A-Za-z0-9_]+)>{\"([A-Za-z0-9_]+)\"},?$")
file(STRINGS "${CLASS_LIST}" lines REGEX "${entry}")
set(classes "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "${entry}" line "${line}")
  if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "${CLASS_LIST}: ${CMAKE_MATCH_1} listed under the name ${CMAKE_MATCH_2}")
  endif()
  list(APPEND classes ${CMAKE_MATCH_1})
endforeach()
if(NOT classes)
  message(FATAL_ERROR "${CLASS_LIST} lists no message class")
endif()
set(members "default constructor" "copy constructor" "destructor" "assignment" "virtual table"
            "Copy" "StoreTo" "InitFrom" "m_TypeName")

# The demangled names of the nine members of BrowseService::<name>, in the order of `members`.
function(member_names name out)
  set(x "BrowseService::${name}")
  set(${out}
      "${x}::${name}()" "${x}::${name}(${x} const&)" "${x}::~${name}()"
      "${x}::operator=(${x} const&)" "vtable for ${x}" "${x}::Copy() const"
      "${x}::StoreTo(wchar_t const*)" "${x}::InitFrom(ServiceModel::DataTypes::ServiceType*)"
      "${x}::m_TypeName[abi:cxx11]"
      PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
# The name table: "[Ordinal/Name Pointer] Table" followed by lines "\t[  12] <name>".
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export name table")
endif()
string(SUBSTRING "${dump}" ${start} -1 dump)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" entries "${dump}")
set(mangled "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\n\t\\[ *[0-9]+\\] " "" entry "${entry}")
  list(APPEND mangled "${entry}")
endforeach()
list(LENGTH mangled count)
if(count EQUAL 0)
  message(FATAL_ERROR "${DLL} exports no names")
endif()

# -n: keep the leading underscore of the Itanium names, which this target's c++filt would
# otherwise strip as a symbol prefix.
execute_process(COMMAND "${CXXFILT}" -n ${mangled} OUTPUT_VARIABLE demangled
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" demangled "${demangled}")
list(REMOVE_ITEM demangled "")

set(allowed "")
foreach(name IN LISTS classes)
  member_names(${name} names)
  list(APPEND allowed ${names} "typeinfo for BrowseService::${name}"
       "typeinfo name for BrowseService::${name}")
endforeach()

set(problems "")
foreach(name IN LISTS demangled)
  if(NOT name IN_LIST allowed)
    string(APPEND problems "\n  exported beyond the listed classes: ${name}")
  endif()
endforeach()
foreach(name IN LISTS classes)
  member_names(${name} names)
  foreach(i RANGE 8)
    list(GET names ${i} expected)
    if(NOT expected IN_LIST demangled)
      list(GET members ${i} member)
      string(APPEND problems "\n  missing ${member} of ${name}: ${expected}")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${DLL}:${problems}")
endif()
list(LENGTH classes listed)
message(STATUS "${DLL}: ${count} exported names, all of them members of the ${listed} classes")
