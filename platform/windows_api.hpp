#pragma once
// <windows.h> as every Windows file of ours takes it: without the rarely used
// parts (which also keeps the old winsock.h out, so winsock2.h can follow) and
// without the min and max macros that would break std::min and std::max.
// Windows only.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
