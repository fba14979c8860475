#pragma once

#include "platform/Com.h"
#include "platform/Registry.h"

#include <string>

// The stand-in host's class registrations: the default value of each class's
// SOFTWARE\Classes\CLSID\{GUID}\InprocServer32 key names the library that serves it.
namespace QorZel::Standin {

// Points every class at library in the hive; throws std::runtime_error naming the key that could
// not be written.
void RegisterClasses(RegistryHive hive, const std::string& library);

// Removes every class's registration from the hive; throws std::runtime_error naming the key that
// could not be removed.
void UnregisterClasses(RegistryHive hive);

// The library that the class's registration names, this user's before the machine's; empty when
// there is none.
std::string RegisteredServer(const CLSID& clsid);

} // namespace QorZel::Standin
