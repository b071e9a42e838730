#pragma once
// <windows.h> as every Windows file of ours takes it: without the rarely used
// parts (which also keeps the old winsock.h out, so winsock2.h can follow) and
// without the min and max macros that would break std::min and std::max.
// Windows only.
#include "platform/windows_api.hpp"
