/*
 * Exercises the COM layer through its C-style calls and its wrappers: strings, per-thread
 * initialisation, class registration and creation, error information and reference counting. Small
 * objects defined here stand in for real servers: a factory makes runnable objects, and a reporter
 * decides whose error information counts. Tests that register the factory look it up again through
 * CoCreateInstance, while the registry tests write a server path and judge by the error code how
 * far the loading got. COM and its error information are state of the thread that outlasts a test,
 * so the fixture checks and resets initialisation, and tests that may leave an error pending clear
 * it themselves.
 */
#include "platform/Com.h"

#include "TestSupport.h"
#include "platform/ComObject.h"
#include "platform/ComScope.h"
#include "platform/ComSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// Run hands back the result given at construction, so a test can tell whether a caller passes it
// on unchanged. The other methods are fixed stubs.
class CRunnable : public ComObject<IRunnableObject>
{
public:
    explicit CRunnable(HRESULT result) : m_result(result) {}
    HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(IBindCtx*) override { return m_result; }
    BOOL STDMETHODCALLTYPE IsRunning() override { return FALSE; }
    HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

private:
    void* FindInterface(REFIID iid) override
    {
        // The cast comes before the conversion to void*, which forgets the type: the caller will
        // use the address as that interface, so it must point at exactly that part of the object.
        return iid == IID_IRunnableObject ? static_cast<IRunnableObject*>(this) : nullptr;
    }
    HRESULT m_result;
};

// A class of the test's own: its objects can be run with a result of the factory's choosing.
constexpr CLSID kTestClass = {
    0x5EE0C0DE, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

class CRunnableFactory : public ComObject<IClassFactory>
{
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        // Adopt takes over the reference the new object starts with. QueryInterface adds one for
        // the caller if it succeeds; when it fails, leaving this function drops the last reference
        // and the object goes away.
        auto created = ComPtr<IRunnableObject>::Adopt(new CRunnable(S_OK));
        return created->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    void* FindInterface(REFIID iid) override
    {
        return iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }
};

// An object that vouches for the error information of one interface.
class CErrorReporter : public ComObject<ISupportErrorInfo>
{
public:
    explicit CErrorReporter(const IID& vouchedFor) : m_vouchedFor(vouchedFor) {}
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // S_FALSE is a success code too, so a caller has to compare with S_OK; SUCCEEDED would
        // accept both answers.
        return iid == m_vouchedFor ? S_OK : S_FALSE;
    }

private:
    void* FindInterface(REFIID iid) override
    {
        return iid == IID_ISupportErrorInfo ? static_cast<ISupportErrorInfo*>(this) : nullptr;
    }
    IID m_vouchedFor;
};

// COM starts uninitialised in every test and is left that way.
class Com : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body but still runs TearDown, so initialisation left
    // over from elsewhere fails one test and is then cleared for the next.
    void SetUp() override { ASSERT_FALSE(ComIsInitialised()); }
    // Uninitialises until nothing is left, so a test may call CoInitialize without a matching
    // CoUninitialize.
    void TearDown() override { UninitialiseCom(); }
};

TEST_F(Com, BStrKeepsItsLengthAndEndsInZero)
{
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR withZero = SysAllocStringLen(text, 3);
    ASSERT_NE(withZero, nullptr);
    EXPECT_EQ(SysStringLen(withZero), 3u);
    EXPECT_EQ(withZero[1], 0);
    // The terminator sits behind the three counted characters, at index 3, and is not part of the
    // length.
    EXPECT_EQ(withZero[3], 0);
    BSTR plain = SysAllocString(withZero);
    EXPECT_EQ(SysStringLen(plain), 1u); // up to its first zero
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(SysStringLen(blank), 2u);
    EXPECT_EQ(blank[0], 0);
    SysFreeString(withZero);
    SysFreeString(plain);
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST_F(Com, EveryNarrowByteSurvivesABStr)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    // Zero goes last, so byte b sits at index b - 1. It also has to be counted: a conversion that
    // stopped at a zero would give 255 characters instead of 256.
    all += '\0';
    CBStr text(all);
    EXPECT_EQ(SysStringLen(text.Get()), 256u);
    EXPECT_EQ(text.Get()[0x80 - 1], u'\u20AC'); // the euro sign of Windows-1252
    EXPECT_EQ(text.Narrow(), all);
}

TEST_F(Com, CharactersTheCodePageLacksBecomeOneQuestionMarkEach)
{
    // U+0394, a surrogate pair, a lone low and a lone high surrogate, then "x".
    const OLECHAR text[] = {0x0394, 0xD83D, 0xDE00, 0xDC00, 0xD800, u'x'};
    BSTR wide = SysAllocStringLen(text, 6);
    EXPECT_EQ(NarrowFromBStr(wide), "????x");
    SysFreeString(wide);
    EXPECT_EQ(NarrowFromBStr(nullptr), "");
}

TEST_F(Com, InitialisationIsCountedPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    EXPECT_TRUE(ComIsInitialised());
    CoUninitialize();
    EXPECT_FALSE(ComIsInitialised());
    CoUninitialize(); // one too many changes nothing
    // S_OK means this was a first initialisation again, so the surplus call did not push the count
    // below zero.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
}

TEST_F(Com, CreatingNeedsInitialisation)
{
    // Starts out non-null, pointing at itself, so the null check below proves that the failing
    // call cleared it.
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    auto factory = ComPtr<IClassFactory>::Adopt(new CRunnableFactory);
    DWORD cookie = 1;
    EXPECT_EQ(CoRegisterClassObject(kTestClass, factory.Get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              CO_E_NOTINITIALIZED);
    // The project's runtime clears the cookie; the system's leaves it as it was.
    if (!OnWindows()) {
        EXPECT_EQ(cookie, 0u);
    }
}

TEST_F(Com, RegisteredClassesServeUntilRevoked)
{
    CoInitialize(nullptr);
    auto factory = ComPtr<IClassFactory>::Adopt(new CRunnableFactory);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kTestClass, factory.Get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ComPtr<IRunnableObject> object;
    // CLSCTX_ALL includes the in-process context the factory was registered for. The next call
    // asks for a local server alone, which does not match, so the same class counts as
    // unregistered.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IRunnableObject,
                               object.ReceiveVoid()),
              S_OK);
    EXPECT_TRUE(object);
    ComPtr<IUnknown> none;
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               none.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
    // Here the class is found and an object is made, but CRunnable does not know IErrorInfo; hence
    // the error is about the interface and not the class.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IErrorInfo, none.ReceiveVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(none);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // The system's runtime calls a cookie it no longer knows an invalid argument.
    EXPECT_EQ(CoRevokeClassObject(cookie), OnWindows() ? E_INVALIDARG : CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IUnknown, none.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
}

// Registrations in the registry: this user's before the machine's.
class ComRegistry : public Com
{
protected:
    void SetUp() override
    {
        ZEL_SKIP_ON_WINDOWS("the system's COM runtime finds classes below HKEY_CLASSES_ROOT, "
                            "outside the test's own registry");
        // This override replaces the base's SetUp, so its check for uninitialised COM has to be
        // called by name.
        Com::SetUp();
    }

    // Names the library that serves the test class in one hive. ServersThatCannotServe relies on a
    // repeated call replacing the earlier value.
    void Register(RegistryHive hive, const std::string& server)
    {
        m_registry.SetValue(hive, "Classes\\CLSID\\" + FormatGuid(kTestClass) + "\\InprocServer32",
                            "@", server);
    }

    // The stand-in host's library serves only the host's classes: when the class of the test
    // is not available, the library was found, loaded and asked.
    HRESULT Create()
    {
        CoInitialize(nullptr);
        ComPtr<IUnknown> object;
        HRESULT result =
            CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IUnknown, object.ReceiveVoid());
        EXPECT_FALSE(object);
        // Each attempt ends with COM uninitialised, so a test can call Create several times and
        // start afresh each time.
        UninitialiseCom();
        return result;
    }

    TempDir m_dir;
    ScopedTestRegistry m_registry;
};

// HRESULT is signed and failures have the top bit set, so the literal lies outside its positive
// range and needs the cast.
constexpr HRESULT kModuleNotFound = static_cast<HRESULT>(0x8007007E);

TEST_F(ComRegistry, NoRegistrationNoClass)
{
    EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG);
}

TEST_F(ComRegistry, MachineRegistrationServes)
{
    Register(RegistryHive::LocalMachine, StandinLibraryPath());
    EXPECT_EQ(Create(), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ComRegistry, UserRegistrationComesFirst)
{
    Register(RegistryHive::LocalMachine, StandinLibraryPath());
    Register(RegistryHive::CurrentUser, m_dir.File("missing.so"));
    // The machine's entry alone would give CLASS_E_CLASSNOTAVAILABLE. This result shows that the
    // user's entry was tried first and that its failure does not fall back to the machine's.
    EXPECT_EQ(Create(), kModuleNotFound);
}

TEST_F(ComRegistry, ValueEndsAtItsFirstZeroByte)
{
    Register(RegistryHive::CurrentUser, StandinLibraryPath() + '\0' + "rest");
    EXPECT_EQ(Create(), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ComRegistry, ServersThatCannotServe)
{
    // The first three fail while loading; an empty value counts as a library that cannot be found,
    // not as a missing registration. The last one loads but lacks the entry point, which has its
    // own error.
    const struct
    {
        const char* situation;
        std::string server;
        HRESULT result;
    } cases[] = {
        {"a missing file", m_dir.File("missing.so"), kModuleNotFound},
        {"an empty value", "", kModuleNotFound},
        {"a file that is no library", m_dir.Write("text.so", "not a library"), kModuleNotFound},
        {"a library without DllGetClassObject", "libc.so.6", CO_E_ERRORINDLL},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.situation);
        Register(RegistryHive::CurrentUser, row.server);
        EXPECT_EQ(Create(), row.result);
    }
}

TEST_F(Com, RunGivesTheObjectsOwnResult)
{
    // S_FALSE is among them because a caller that reduced every success to S_OK would pass with
    // the other two.
    for (HRESULT result : {S_OK, S_FALSE, E_FAIL}) {
        auto runnable = ComPtr<IRunnableObject>::Adopt(new CRunnable(result));
        EXPECT_EQ(OleRun(runnable.Get()), result);
    }
    // An object that cannot be run is running already.
    auto plain = ComPtr<ICreateErrorInfo>();
    ASSERT_EQ(CreateErrorInfo(plain.Receive()), S_OK);
    EXPECT_EQ(OleRun(plain.Get()), S_OK);
    // Wine's OleRun reads through a null object; nothing in the program passes one.
    if (!OnWindows()) {
        EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
    }
}

TEST_F(Com, ErrorInformationIsTakenOnce)
{
    ComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.Receive()), S_FALSE);
    EXPECT_FALSE(info);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" would become part of it.
    ReportError(E_FAIL, "Stra\xDF"
                        "e");
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    CBStr description;
    ASSERT_EQ(info->GetDescription(description.Receive()), S_OK);
    EXPECT_EQ(description.Narrow(), "Stra\xDF"
                                    "e");
    EXPECT_EQ(GetErrorInfo(0, info.Receive()), S_FALSE);
    ReportError(E_FAIL, "old");
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(GetErrorInfo(0, info.Receive()), S_FALSE);
}

TEST_F(Com, FailedCallRaisesWithTheObjectsErrorInformation)
{
    auto object = ComPtr<ISupportErrorInfo>::Adopt(new CErrorReporter(IID_IRunnableObject));
    EXPECT_NO_THROW(CheckCall(S_OK, object.Get(), IID_IRunnableObject));
    EXPECT_NO_THROW(CheckCall(S_FALSE, object.Get(), IID_IRunnableObject));

    ReportError(E_FAIL, "It failed.");
    try {
        // The call's result differs on purpose from the E_FAIL reported above: the exception must
        // take its code from the call and its description from the error information.
        CheckCall(E_UNEXPECTED, object.Get(), IID_IRunnableObject);
        ADD_FAILURE() << "no COM error";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Result(), E_UNEXPECTED);
        EXPECT_EQ(error.Description(), "It failed.");
    }

    // Error information of an interface the object does not vouch for is not its own, and a
    // call without an object has none.
    for (IUnknown* caller :
         {static_cast<IUnknown*>(object.Get()), static_cast<IUnknown*>(nullptr)}) {
        ReportError(E_FAIL, "stale");
        try {
            CheckCall(E_FAIL, caller, IID_IErrorInfo);
            ADD_FAILURE() << "no COM error";
        } catch (const CComError& error) {
            EXPECT_EQ(error.Result(), E_FAIL);
            EXPECT_FALSE(error.Info());
            EXPECT_EQ(error.Description(), "");
        }
    }
    // Error information belongs to the thread, so anything still pending would reach a later test
    // such as ErrorInformationIsTakenOnce, which expects none at its start.
    SetErrorInfo(0, nullptr);
}

TEST_F(Com, NullInterfaceRaisesOnUse)
{
    ComPtr<IRunnableObject> object;
    try {
        // The arrow operator itself raises on a null pointer, so Run is not entered.
        object->Run(nullptr);
        ADD_FAILURE() << "no COM error";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Result(), E_POINTER);
    }
}

TEST_F(Com, InterfacePointerCountsItsReferences)
{
    auto object = ComPtr<IRunnableObject>::Adopt(new CRunnable(S_OK));
    {
        ComPtr<IRunnableObject> copy = object;
        // One reference adopted, one for the copy and this one make three. An Adopt that added its
        // own would give four.
        EXPECT_EQ(object->AddRef(), 3u);
        object->Release();
    }
    // The copy is gone and its reference with it: one is left, and this call makes two. The
    // Release after it gives back the manual reference, leaving the last to the pointer.
    EXPECT_EQ(object->AddRef(), 2u);
    object->Release();
}

TEST(ComGuid, RegistryTextForm)
{
    // The test class shows the zero padding and the grouping: 0x0001 prints as 0001, the first two
    // bytes of the final array form the fourth group, 8000, and the other six the last.
    const struct
    {
        GUID guid;
        const char* text;
    } cases[] = {
        {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
        {IID_ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}"},
        {kTestClass, "{5EE0C0DE-0001-4000-8000-000000000001}"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FormatGuid(row.guid), row.text);
}

} // namespace
} // namespace QorZel::Test
