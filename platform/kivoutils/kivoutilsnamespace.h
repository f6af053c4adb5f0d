#pragma once
// The widget library's code is also compiled into the upgrade program's own library
// (KivoUpgradeUtils), where every class lives in the namespace Kivo::Upgrade. That library
// defines KIVO_UTILS_UPGRADE_NAMESPACE for itself and its users; the client sees the classes
// without a namespace. The two libraries never link into one program.

#ifdef KIVO_UTILS_UPGRADE_NAMESPACE
#define KIVO_UTILS_BEGIN_NAMESPACE namespace Kivo { namespace Upgrade {
#define KIVO_UTILS_END_NAMESPACE } }
#else
#define KIVO_UTILS_BEGIN_NAMESPACE
#define KIVO_UTILS_END_NAMESPACE
#endif
