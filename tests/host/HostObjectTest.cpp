/*
 * Tests the helpers that create host objects, query them for interfaces and check their calls, and
 * then the table layout and the ids of the host interfaces. Each fixture test sets answers in the
 * fake host's script, makes a call and compares the result. RaisedBy turns a thrown COM error into
 * its HRESULT, so raised and returned failures can be compared alike. CallSlot calls a method by
 * its position in the function table, which checks the declaration order that a call by name would
 * hide.
 */
#include "host/HostObject.h"

#include "TestSupport.h"
#include "host/FakeHost.h"
#include "platform/ComObject.h"

#include <gtest/gtest.h>

#include <functional>

namespace QorZel::Test {
namespace {

// The fake host's classes are registered and COM is initialised for each test.
class HostObject : public ::testing::Test
{
protected:
    // The FakeHost member is constructed before SetUp and expects COM to be uninitialised at that
    // point, so the count the tests need is taken only here.
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { UninitialiseCom(); }

    // Objects made in a test body refer to this script. They are released when the body ends,
    // before the fixture's members are destroyed.
    FakeHost m_host;
    TempDir m_dir;
};

// S_OK stands for "nothing was thrown". Exceptions of other types pass through and fail the test.
HRESULT RaisedBy(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CComError& error) {
        return error.Result();
    }
    return S_OK;
}

TEST_F(HostObject, CreateGivesTheInterfaceOrNull)
{
    EXPECT_TRUE(CreateHostObject<IHostApplication>(CLSID_HostApplication, IID_IHostApplication));
    // The application object exists but does not offer IHostRoute; a missing interface gives null
    // and not an error.
    EXPECT_FALSE(CreateHostObject<IHostRoute>(CLSID_HostApplication, IID_IHostRoute));
    // A success code of the creation is no failure here.
    m_host.script.newDocumentCreated = S_FALSE;
    // TryCreateHostObject treats the same S_FALSE as a reason to stop, as a later test shows.
    m_host.script.newDocumentRun = S_FALSE;
    EXPECT_TRUE(CreateHostObject<IHostDocument>(CLSID_HostDocument, IID_IHostDocument));
}

TEST_F(HostObject, CreateRaisesEveryOtherFailure)
{
    const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(RaisedBy([&] { CreateHostObject(unknown, IID_IUnknown); }), REGDB_E_CLASSNOTREG);
    m_host.script.newDocumentCreated = E_OUTOFMEMORY;
    EXPECT_EQ(RaisedBy([] { CreateHostObject(CLSID_HostDocument, IID_IHostDocument); }),
              E_OUTOFMEMORY);
    // Creation has to succeed again, or its failure would end the call before the object is run.
    m_host.script.newDocumentCreated = S_OK;
    m_host.script.newDocumentRun = E_UNEXPECTED;
    EXPECT_EQ(RaisedBy([] { CreateHostObject(CLSID_HostDocument, IID_IHostDocument); }),
              E_UNEXPECTED);
}

TEST_F(HostObject, TryCreateStopsAtTheFirstResultButSOk)
{
    // The rows follow the order of creating, running and querying. In the last one all three are
    // off and S_FALSE from the creation wins. The fake factory would answer E_NOINTERFACE if it
    // were asked for IHostDocument itself, so the query for that interface has to be a later step.
    const struct
    {
        HRESULT created;
        HRESULT run;
        bool isDocument;
        HRESULT result;
    } cases[] = {
        {S_OK, S_OK, true, S_OK},
        {S_FALSE, S_OK, true, S_FALSE},
        {E_FAIL, S_OK, true, E_FAIL},
        {S_OK, S_FALSE, true, S_FALSE},
        {S_OK, E_UNEXPECTED, true, E_UNEXPECTED},
        {S_OK, S_OK, false, E_NOINTERFACE},
        {S_FALSE, E_FAIL, false, S_FALSE},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << row.created << " " << row.run << " " << row.isDocument);
        // The system's CoCreateInstance answers S_OK for a factory's other success codes; only
        // the project's own runtime passes them on.
        if (row.created == S_FALSE && OnWindows())
            continue;
        m_host.script.newDocumentCreated = row.created;
        m_host.script.newDocumentRun = row.run;
        m_host.script.newDocumentIsDocument = row.isDocument;
        // A fresh pointer for each row, so that an object from an earlier row cannot satisfy the
        // check below.
        ComPtr<IHostDocument> document;
        EXPECT_EQ(
            TryCreateHostObject(CLSID_HostDocument, IID_IHostDocument, document.ReceiveVoid()),
            row.result);
        // An object may have been created when the result is S_FALSE, but the caller must receive
        // none.
        EXPECT_EQ(static_cast<bool>(document), row.result == S_OK);
    }
}

// An object whose QueryInterface fails for every interface but IUnknown.
class CBrokenObject : public ComObject<IUnknown>
{
    void* FindInterface(REFIID) override { return nullptr; }

public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // The base class answers E_NOINTERFACE for whatever FindInterface does not know. Replacing
        // that code simulates a query that goes wrong, as opposed to an object that merely lacks
        // the interface.
        HRESULT found = ComObject::QueryInterface(iid, out);
        return found == E_NOINTERFACE ? E_UNEXPECTED : found;
    }
};

TEST_F(HostObject, QueryGivesTheInterfaceOrNull)
{
    ComPtr<IUnknown> route = MakeFakeHostObject(m_host.script, {IID_IHostRoute});
    EXPECT_TRUE(QueryHostInterface<IHostRoute>(route, IID_IHostRoute));
    EXPECT_FALSE(QueryHostInterface<IHostRouteSet>(route, IID_IHostRouteSet));
    EXPECT_FALSE(QueryHostInterface<IHostRoute>(ComPtr<IUnknown>(), IID_IHostRoute));
    // Only E_NOINTERFACE counts as "not offered" and gives null; another failure code has to be
    // raised.
    auto broken = ComPtr<IUnknown>::Adopt(new CBrokenObject);
    EXPECT_EQ(RaisedBy([&] { QueryHostInterface<IHostRoute>(broken, IID_IHostRoute); }),
              E_UNEXPECTED);
}

TEST_F(HostObject, FailedCallCarriesTheHostsErrorInformation)
{
    m_host.script.failingCall = "Export";
    auto route = QueryHostInterface<IHostRoute>(MakeFakeHostObject(m_host.script, {IID_IHostRoute}),
                                                IID_IHostRoute);
    try {
        // The null path is never read: the script makes Export fail before its work runs, and
        // exportWritesBeforeFailing is off.
        CheckCall(route->Export(nullptr), route, IID_IHostRoute);
        // Reached only if CheckCall accepts the failed result.
        ADD_FAILURE() << "no COM error";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Result(), E_FAIL);
        EXPECT_EQ(error.Description(), kFakeHostError);
    }
}

// Calls the function in a slot of an interface's table, as a client built from the host's own
// headers would.
template <class Interface, class... Arguments>
HRESULT CallSlot(Interface* object, int slot, Arguments... arguments)
{
    using Function = HRESULT (*)(Interface*, Arguments...);
    // A COM object begins with a pointer to its function table, and each function there takes the
    // object as its first argument. Slots count from 0, and IUnknown's three methods fill 0 to 2.
    void** table = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, arguments...);
}

// Each call supplies the object or value the next one needs, from the application down to the
// import, so the order of the steps matters.
TEST_F(HostObject, EveryCallSitsInTheHostsSlot)
{
    SFakeHostScript& script = m_host.script;
    auto as = [&](const IID& iid) { return MakeFakeHostObject(script, {iid}); };
    IHostDocument* document = nullptr;
    IUnknown* data = nullptr;
    GUID moduleId{};
    LONG index = 0;

    auto application =
        QueryHostInterface<IHostApplication>(as(IID_IHostApplication), IID_IHostApplication);
    EXPECT_EQ(CallSlot(application.Get(), 7, &document), S_OK);
    // A call through the table returns a bare pointer with a reference the caller owns; Adopt
    // takes it over without adding another.
    auto documentObject = ComPtr<IHostDocument>::Adopt(document);
    auto modules =
        QueryHostInterface<IHostDocumentModules>(documentObject, IID_IHostDocumentModules);
    auto module = QueryHostInterface<IHostRoadModule>(as(IID_IHostRoadModule), IID_IHostRoadModule);
    // The id has to be fetched first, since GetModuleData refuses any but this one.
    EXPECT_EQ(CallSlot(module.Get(), 7, &moduleId), S_OK);
    EXPECT_EQ(CallSlot(modules.Get(), 9, moduleId, &data), S_OK);
    auto dataObject = ComPtr<IUnknown>::Adopt(data);
    auto routes = QueryHostInterface<IHostRouteSet>(dataObject, IID_IHostRouteSet);
    // The variable can be reused because dataObject already owns the reference it held.
    EXPECT_EQ(CallSlot(routes.Get(), 7, &data), S_OK);
    auto route = QueryHostInterface<IHostRoute>(ComPtr<IUnknown>::Adopt(data), IID_IHostRoute);
    CBStr path(m_dir.File("route.zel"));
    // The export creates the file that the import below reads from the same path.
    EXPECT_EQ(CallSlot(route.Get(), 10, path.Get()), S_OK);
    auto import = QueryHostInterface<IHostRouteImport>(dataObject, IID_IHostRouteImport);
    EXPECT_EQ(CallSlot(import.Get(), 8, path.Get(), &index), S_OK);
    CBStr title("ZelCli");
    EXPECT_EQ(CallSlot(documentObject.Get(), 9, title.Get()), S_OK);

    // S_OK alone would not prove much, since a neighbouring slot might return it too. The recorded
    // names show which method each slot really reached.
    const std::vector<std::string> calls = {"get_ActiveDocument", "get_ModuleId", "GetModuleData",
                                            "get_ActiveRoute",    "Export",       "Import",
                                            "put_Title"};
    EXPECT_EQ(script.calls, calls);
    EXPECT_EQ(script.newDocumentTitle, "ZelCli");
}

TEST(HostInterfaces, IdsAreTheHosts)
{
    // The fake host is registered and queried with these same constants, so a wrong digit would go
    // unnoticed in the other tests. Only the comparison with written-out text catches it.
    const struct
    {
        GUID guid;
        const char* text;
    } cases[] = {
        {CLSID_HostApplication, "{574A8DDA-EFB1-4380-B54F-F1F3C1AD4552}"},
        {IID_IHostApplication, "{10BF079C-7EB0-4DFA-8E68-45CD49B2C805}"},
        {CLSID_HostDocument, "{08899F12-5C59-42C1-B2AD-E51EBD4305AB}"},
        {IID_IHostDocument, "{C252F1DD-4C89-4533-8032-76326F43FB54}"},
        {IID_IHostDocumentModules, "{3DC00090-A615-4646-824A-2FF102FA6F4D}"},
        {CLSID_HostRoadModule, "{89F75202-718D-43F3-A816-5A5AFC666B15}"},
        {IID_IHostRoadModule, "{95EC38A1-0792-4F5F-AAF0-D183A8841360}"},
        {IID_IHostRouteSet, "{D32778B0-B074-45ED-A022-57EA41EC0622}"},
        {IID_IHostRoute, "{E1C6B7A3-696B-49D6-A0A3-1CB6FD78AEE6}"},
        {IID_IHostRouteImport, "{04F75536-4968-4555-8A46-7401A2656914}"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FormatGuid(row.guid), row.text);
}

} // namespace
} // namespace QorZel::Test
