#pragma once

// The COM runtime and OLE automation under their Windows names: the system's own on Windows, the
// project's small runtime everywhere else. Code above platform/ includes this header only.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>
#include <windows.h>
#else
#include "platform/ComApi.posix.h"
#endif
