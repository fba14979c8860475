#pragma once

#include "host/HostInterfaces.h"
#include "platform/ComScope.h"
#include "platform/ComSupport.h"

#include <functional>
#include <string>
#include <vector>

// An in-process host whose every answer a test chooses, registered with CoRegisterClassObject.
namespace QorZel::Test {

struct SFakeHostScript
{
    // The application.
    bool documentOpen = true;

    // Creating the document class: the factory's result (an object comes with any success), the
    // result of running it, and whether it offers IHostDocument.
    HRESULT newDocumentCreated = S_OK;
    HRESULT newDocumentRun = S_OK;
    bool newDocumentIsDocument = true;

    // A document and its road data.
    bool documentOffersModules = true;
    bool moduleDataPresent = true;
    bool moduleDataOffersRouteSet = true;
    bool moduleDataOffersImport = true;

    enum class EActiveRoute
    {
        None,
        Route,
        NotARoute,
    } activeRoute = EActiveRoute::Route;

    // What the route's export writes at the path, in place.
    std::string exported = "<objects/>";

    // The name of a call that fails with E_FAIL and error information "The fake host failed.";
    // "Export" writes its file first when exportWritesBeforeFailing is set.
    std::string failingCall;
    bool exportWritesBeforeFailing = false;

    // Runs after each call that succeeds, with the call's name.
    std::function<void(const std::string&)> afterCall;

    // What happened: the calls by name in order, the title given to a new document, and at the
    // import the document it went into, the file's bytes and its permission bits.
    std::vector<std::string> calls;
    std::string newDocumentTitle;
    std::string importedInto;
    std::string importedBytes;
    unsigned importedMode = 0;
};

inline const char* const kFakeHostError = "The fake host failed.";

// Registers the fake host's classes while it lives. COM is left uninitialised in between, as a
// stage finds it at the start of a run; on Windows, whose COM revokes the classes when its count
// falls to zero, the fake host keeps one count of its own, which the two calls below leave out.
class FakeHost
{
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Whether COM is initialised on this thread beyond the fake host's own count.
    bool ComIsInitialised();
    // Uninitialises COM down to the fake host's own count.
    void UninitialiseCom();

    SFakeHostScript script;

private:
    void RegisterClasses();

    bool m_holdsCom;
    std::vector<DWORD> m_cookies;
};

// A fake host object with the roles it is asked for, for tests of single calls. Roles are the
// interface ids it offers besides IUnknown, ISupportErrorInfo and IRunnableObject.
ComPtr<IUnknown> MakeFakeHostObject(SFakeHostScript& script, std::vector<IID> roles,
                                    const std::string& name = "object");

} // namespace QorZel::Test
