#pragma once

#include "platform/Com.h"

namespace QorZel::Test {

// Whether COM is initialised on this thread; asking leaves it as it was.
inline bool ComIsInitialised()
{
    bool initialised = CoInitialize(nullptr) == S_FALSE;
    CoUninitialize();
    return initialised;
}

// Uninitialises COM on this thread completely.
inline void UninitialiseCom()
{
    while (ComIsInitialised())
        CoUninitialize();
}

} // namespace QorZel::Test
