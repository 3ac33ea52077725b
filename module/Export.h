/// \file module/Export.h
/// Export declarations of VexloCommon: the one header of the library module that the message
/// headers include, and the one place where the Linux shared library and the 32-bit Windows
/// DLL differ for its users.
///
/// \def VEXLOCOMMON_API
/// What each declaration of VexloCommon carries: the export attribute of its shared library or DLL,
/// the import attribute for its users on Windows, nothing with VEXLOCOMMON_STATIC defined.
#ifndef VEXLOCOMMON_MODULE_EXPORT_H_
#define VEXLOCOMMON_MODULE_EXPORT_H_

#if defined(VEXLOCOMMON_STATIC)
// Compiled into another binary that decides alone what it exports (the self-contained
// vexlo_c.dll, by its .def file): the declarations carry no export attribute of their own.
#define VEXLOCOMMON_API
#elif defined(_WIN32)
#if defined(VEXLOCOMMON_BUILDING)
#define VEXLOCOMMON_API __declspec(dllexport)
#else
#define VEXLOCOMMON_API __declspec(dllimport)
#endif
#else
#define VEXLOCOMMON_API __attribute__((visibility("default")))
#endif

#endif  // VEXLOCOMMON_MODULE_EXPORT_H_
