/// \file service_model/Export.h
/// Export declarations of the ServiceModel library, and the one place where the
/// Linux shared library and the 32-bit Windows DLL differ for its users.
///
/// \def SERVICEMODEL_API
/// What each declaration of the ServiceModel library carries: the export attribute of its shared
/// library or DLL, the import attribute for its users on Windows, nothing with SERVICEMODEL_STATIC
/// defined.
#ifndef VEXLOCOMMON_SERVICE_MODEL_EXPORT_H_
#define VEXLOCOMMON_SERVICE_MODEL_EXPORT_H_

#if defined(SERVICEMODEL_STATIC)
// Compiled into another binary that decides alone what it exports (the self-contained
// vexlo_c.dll, by its .def file): the declarations carry no export attribute of their own.
#define SERVICEMODEL_API
#elif defined(_WIN32)
#if defined(SERVICEMODEL_BUILDING)
#define SERVICEMODEL_API __declspec(dllexport)
#else
#define SERVICEMODEL_API __declspec(dllimport)
#endif
#else
#define SERVICEMODEL_API __attribute__((visibility("default")))
#endif

#endif  // VEXLOCOMMON_SERVICE_MODEL_EXPORT_H_
