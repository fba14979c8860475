#pragma once

#include "platform/Com.h"

// The host's automation classes, as the stand-in host implements them on its stored state.
namespace QorZel::Standin {

// The road module's id, the key of its data in a document.
inline constexpr GUID kRoadModuleId = {
    0x73E157A4, 0x3828, 0x4B31, {0xAD, 0x93, 0x9B, 0x11, 0xFA, 0x99, 0x14, 0x35}};

// The classes a client creates, in the order the registration lists them.
extern const CLSID* const kStandinClasses[3];

// Creates an object of a host class and queries its interface iid, as the class factory does.
// Creating the document class makes a new empty document, which becomes the open one.
HRESULT CreateStandinObject(REFCLSID clsid, REFIID iid, void** object);

// The class factory of a host class, as DllGetClassObject hands it out.
HRESULT GetStandinClassObject(REFCLSID clsid, REFIID iid, void** object);

} // namespace QorZel::Standin
