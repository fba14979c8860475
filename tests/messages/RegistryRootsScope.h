#pragma once

#include "platform/Registry.h"

namespace QorZel::Test {

// Points the registry at folders of a test's own and puts the earlier roots back on exit, so
// the English setting of the test program holds for every later test.
class RegistryRootsScope
{
public:
    explicit RegistryRootsScope(const SRegistryRoots& roots) : m_saved(GetRegistryRoots())
    {
        SetRegistryRoots(roots);
    }
    ~RegistryRootsScope() { SetRegistryRoots(m_saved); }
    RegistryRootsScope(const RegistryRootsScope&) = delete;
    RegistryRootsScope& operator=(const RegistryRootsScope&) = delete;

private:
    SRegistryRoots m_saved;
};

} // namespace QorZel::Test
