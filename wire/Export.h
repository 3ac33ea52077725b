/// \file wire/Export.h
/// Export declarations of VexloWire, the direct road between the messages and the binary form.
///
/// \def VEXLOWIRE_API
/// What each declaration of VexloWire carries: the export attribute of its shared library or DLL,
/// the import attribute for its users on Windows, nothing with VEXLOWIRE_STATIC defined.
#ifndef VEXLOCOMMON_WIRE_EXPORT_H_
#define VEXLOCOMMON_WIRE_EXPORT_H_

#if defined(VEXLOWIRE_STATIC)
// Compiled into another binary that decides alone what it exports (the self-contained
// vexlo_c.dll, by its .def file): the declarations carry no export attribute of their own.
#define VEXLOWIRE_API
#elif defined(_WIN32)
#if defined(VEXLOWIRE_BUILDING)
#define VEXLOWIRE_API __declspec(dllexport)
#else
#define VEXLOWIRE_API __declspec(dllimport)
#endif
#else
#define VEXLOWIRE_API __attribute__((visibility("default")))
#endif

#endif  // VEXLOCOMMON_WIRE_EXPORT_H_
