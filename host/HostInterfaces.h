#pragma once

// The automation interfaces of Quarvel, the host application. Each interface's virtual functions
// are its vtable in order, IUnknown's three counting as slots 0 to 2; ZelCli relies on the slots
// noted "ZelCli" below, the others serve the host's own tools.

#include "platform/Com.h"

namespace QorZel {

struct IHostApplication;
struct IHostDocument;

// What every host object answers; the roles add their own calls after these.
struct IHostObject : public IUnknown
{
    // 3: the application the object belongs to.
    virtual HRESULT STDMETHODCALLTYPE get_Application(IHostApplication** application) = 0;
    // 4: the object that holds this one; null for the application.
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) = 0;
    // 5: the object's name: a document's title, a route's name.
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    // 6: the object's identifier, unique among the host's objects of its kind.
    virtual HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) = 0;
};

struct IHostApplication : public IHostObject
{
    // 7 (ZelCli): the active document; null when none is open.
    virtual HRESULT STDMETHODCALLTYPE get_ActiveDocument(IHostDocument** document) = 0;
};

// Creating the document class makes a new, empty document.
struct IHostDocument : public IHostObject
{
    // 7: makes the document the active one.
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;
    // 8: closes the document; its objects fail from then on.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // 9 (ZelCli): the document's title; ZelCli names a document it created after itself.
    virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR title) = 0;
};

// Offered by a document: the data that each module keeps in it.
struct IHostDocumentModules : public IHostObject
{
    // 7: how many modules keep data in the document.
    virtual HRESULT STDMETHODCALLTYPE get_ModuleCount(LONG* count) = 0;
    // 8: the id of a module, by index from 0.
    virtual HRESULT STDMETHODCALLTYPE get_ModuleId(LONG index, GUID* moduleId) = 0;
    // 9 (ZelCli): the data of the module moduleId in this document.
    virtual HRESULT STDMETHODCALLTYPE GetModuleData(GUID moduleId, IUnknown** data) = 0;
};

// The road module: routes with their alignments.
struct IHostRoadModule : public IHostObject
{
    // 7 (ZelCli): the module's id, the key of its data in a document.
    virtual HRESULT STDMETHODCALLTYPE get_ModuleId(GUID* moduleId) = 0;
};

// Offered by the road module's data in a document.
struct IHostRouteSet : public IHostObject
{
    // 7 (ZelCli): the active route; null when there is none.
    virtual HRESULT STDMETHODCALLTYPE get_ActiveRoute(IUnknown** route) = 0;
    // 8: how many routes the document holds.
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    // 9: a route, by index from 0 in the order they were made.
    virtual HRESULT STDMETHODCALLTYPE get_Item(LONG index, IUnknown** route) = 0;
};

struct IHostRoute : public IHostObject
{
    // 7: how many alignments the route holds.
    virtual HRESULT STDMETHODCALLTYPE get_AlignmentCount(LONG* count) = 0;
    // 8: an alignment's name, by index from 0 in file order.
    virtual HRESULT STDMETHODCALLTYPE get_AlignmentName(LONG index, BSTR* name) = 0;
    // 9: makes the route the active one of its document.
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;
    // 10 (ZelCli): writes the route as a ZEL file at path; returns when the file is complete.
    virtual HRESULT STDMETHODCALLTYPE Export(BSTR path) = 0;
};

// Offered by the road module's data in a document.
struct IHostRouteImport : public IHostObject
{
    // 7: the file name extension of the files Import reads, with its full stop.
    virtual HRESULT STDMETHODCALLTYPE get_FileExtension(BSTR* extension) = 0;
    // 8 (ZelCli): reads the ZEL file at path into the document as a new route, which becomes the
    // active one, before it returns; routeIndex is that route's index.
    virtual HRESULT STDMETHODCALLTYPE Import(BSTR path, LONG* routeIndex) = 0;
};

inline constexpr CLSID CLSID_HostApplication = {
    0x574A8DDA, 0xEFB1, 0x4380, {0xB5, 0x4F, 0xF1, 0xF3, 0xC1, 0xAD, 0x45, 0x52}};
inline constexpr CLSID CLSID_HostDocument = {
    0x08899F12, 0x5C59, 0x42C1, {0xB2, 0xAD, 0xE5, 0x1E, 0xBD, 0x43, 0x05, 0xAB}};
inline constexpr CLSID CLSID_HostRoadModule = {
    0x89F75202, 0x718D, 0x43F3, {0xA8, 0x16, 0x5A, 0x5A, 0xFC, 0x66, 0x6B, 0x15}};

inline constexpr IID IID_IHostObject = {
    0x262681C2, 0x14EC, 0x4FBB, {0xBF, 0xE5, 0xE8, 0x20, 0x25, 0xEC, 0x65, 0x6A}};
inline constexpr IID IID_IHostApplication = {
    0x10BF079C, 0x7EB0, 0x4DFA, {0x8E, 0x68, 0x45, 0xCD, 0x49, 0xB2, 0xC8, 0x05}};
inline constexpr IID IID_IHostDocument = {
    0xC252F1DD, 0x4C89, 0x4533, {0x80, 0x32, 0x76, 0x32, 0x6F, 0x43, 0xFB, 0x54}};
inline constexpr IID IID_IHostDocumentModules = {
    0x3DC00090, 0xA615, 0x4646, {0x82, 0x4A, 0x2F, 0xF1, 0x02, 0xFA, 0x6F, 0x4D}};
inline constexpr IID IID_IHostRoadModule = {
    0x95EC38A1, 0x0792, 0x4F5F, {0xAA, 0xF0, 0xD1, 0x83, 0xA8, 0x84, 0x13, 0x60}};
inline constexpr IID IID_IHostRouteSet = {
    0xD32778B0, 0xB074, 0x45ED, {0xA0, 0x22, 0x57, 0xEA, 0x41, 0xEC, 0x06, 0x22}};
inline constexpr IID IID_IHostRoute = {
    0xE1C6B7A3, 0x696B, 0x49D6, {0xA0, 0xA3, 0x1C, 0xB6, 0xFD, 0x78, 0xAE, 0xE6}};
inline constexpr IID IID_IHostRouteImport = {
    0x04F75536, 0x4968, 0x4555, {0x8A, 0x46, 0x74, 0x01, 0xA2, 0x65, 0x69, 0x14}};

} // namespace QorZel
