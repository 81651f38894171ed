#pragma once
// The Windows API headers, for the files of this folder only. The game has
// RECT and POINT of its own (platform/Types.h), so the system's are renamed
// WINRECT and WINPOINT here; the API's functions take them as before.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define RECT WINRECT
#define POINT WINPOINT
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <xinput.h>
#undef RECT
#undef POINT
