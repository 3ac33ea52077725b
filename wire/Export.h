// Export declarations of VexloWire, the direct road between the messages and the binary form.
#ifndef VEXLOCOMMON_WIRE_EXPORT_H_
#define VEXLOCOMMON_WIRE_EXPORT_H_

#if defined(_WIN32)
#if defined(VEXLOWIRE_BUILDING)
#define VEXLOWIRE_API __declspec(dllexport)
#else
#define VEXLOWIRE_API __declspec(dllimport)
#endif
#else
#define VEXLOWIRE_API __attribute__((visibility("default")))
#endif

#endif  // VEXLOCOMMON_WIRE_EXPORT_H_
