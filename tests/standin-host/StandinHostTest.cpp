// The stand-in host's library, loaded through its registration as ZelCli loads it.
#include "TestSupport.h"
#include "format/EnglishMessages.h"
#include "host/HostInterfaces.h"
#include "platform/ComScope.h"
#include "platform/ComSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace QorZel::Test {
namespace {

// Two alignments, North at index 0 and South at index 1. The text is not in the layout that saving
// produces, so an export is compared with RoundTrip(kRoad) and not with these bytes.
const std::string kRoad = "<objects><RoadConstruction><Alignments><Alignment name=\"North\"/>"
                          "<Alignment name=\"South\"/></Alignments></RoadConstruction></objects>";

// Result and message of one call as plain values, so that a test can compare both; the description
// stays empty when CheckCall did not throw.
struct SFailure
{
    HRESULT result = S_OK;
    std::string description;
};

// The result of a call, with the description of its error information.
SFailure Outcome(HRESULT result, IUnknown* object, const IID& iid)
{
    // CheckCall turns a failure and its error information into an exception; catching it here lets
    // a test expect a failure without ending.
    try {
        CheckCall(result, object, iid);
    } catch (const CComError& error) {
        return {error.Result(), error.Description()};
    }
    return {result, ""};
}

// Gives each test its own settings, state folder and registration. Interface pointers belong in
// the test bodies, not in members: locals are released when the body ends, before TearDown
// uninitialises COM, while members would outlive it.
class StandinHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library reads its settings and state from the environment, as in any process.
        WriteLanguageSetting(m_dir.File("config"), "English");
        // Has to come before the first Create, as CoCreateInstance fails on a thread where COM is
        // not initialised.
        CoInitialize(nullptr);
    }
    void TearDown() override { UninitialiseCom(); }

    // Uses EXPECT because the ASSERT macros return without a value, which a function returning a
    // pointer does not allow.
    template <class T> ComPtr<T> Create(const CLSID& clsid, const IID& iid)
    {
        ComPtr<T> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, object.ReceiveVoid()), S_OK);
        return object;
    }

    // The object is dereferenced without a check, so callers pass one that they already hold.
    template <class T> ComPtr<T> Query(IUnknown* object, const IID& iid)
    {
        ComPtr<T> result;
        EXPECT_EQ(object->QueryInterface(iid, result.ReceiveVoid()), S_OK);
        return result;
    }

    // The road data of a document.
    ComPtr<IUnknown> RoadData(const ComPtr<IHostDocument>& document)
    {
        // The module object is made independently of the document; only its id connects the two,
        // as the key under which the document's modules hand out the data.
        auto module = Create<IHostRoadModule>(CLSID_HostRoadModule, IID_IHostRoadModule);
        GUID moduleId{};
        EXPECT_EQ(module->get_ModuleId(&moduleId), S_OK);
        auto modules = Query<IHostDocumentModules>(document.Get(), IID_IHostDocumentModules);
        ComPtr<IUnknown> data;
        EXPECT_EQ(modules->GetModuleData(moduleId, data.Receive()), S_OK);
        return data;
    }

    // Asks a new application object at each call, so the answer comes from the host's state and
    // not from what an earlier object remembered. With no document open the call still succeeds
    // and the pointer is empty.
    ComPtr<IHostDocument> ActiveDocument()
    {
        auto application = Create<IHostApplication>(CLSID_HostApplication, IID_IHostApplication);
        ComPtr<IHostDocument> document;
        EXPECT_EQ(application->get_ActiveDocument(document.Receive()), S_OK);
        return document;
    }

    // Hands back the bare result, so that callers can stop with ASSERT where the rest of the test
    // depends on the import. The new route's index is dropped.
    HRESULT Import(const ComPtr<IUnknown>& data, const std::string& path)
    {
        auto import = Query<IHostRouteImport>(data.Get(), IID_IHostRouteImport);
        CBStr file(path);
        LONG index = -1;
        return import->Import(file.Get(), &index);
    }

    // The raw bytes of the state file, for comparing before and after a call.
    std::string State() const { return ReadFileBytes(m_dir.File("data/Torvask/Quarvel/state")); }

    // Takes the getter as a function, since the getters belong to different interfaces; it reads
    // the string into a BSTR and returns it as narrow text.
    static std::string Text(const std::function<HRESULT(BSTR*)>& get)
    {
        CBStr text;
        EXPECT_EQ(get(text.Receive()), S_OK);
        return text.Narrow();
    }

    // Stays the first member: the ones below build their paths from it, and members are
    // initialised in the order of declaration and destroyed in reverse.
    TempDir m_dir;
    EnvironmentScope m_config{"XDG_CONFIG_HOME", m_dir.File("config")};
    EnvironmentScope m_data{kDataFolderVariable, m_dir.File("data")};
    ScopedServerRegistration m_registration{
        {CLSID_HostApplication, CLSID_HostDocument, CLSID_HostRoadModule}, StandinLibraryPath()};
};

TEST_F(StandinHost, NewDocumentBecomesTheOpenOne)
{
    // The data folder is new for each test, so no document is open yet.
    EXPECT_FALSE(ActiveDocument());
    auto first = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" would become part of \xDF.
    CBStr title("Erste Stra\xDF"
                "e");
    EXPECT_EQ(first->put_Title(title.Get()), S_OK);
    auto second = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    // Compares ids rather than pointers, which need not be equal for two objects that stand for
    // the same document.
    EXPECT_EQ(Text([&](BSTR* id) { return ActiveDocument()->get_Id(id); }),
              Text([&](BSTR* id) { return second->get_Id(id); }));

    // Closing the open document opens the latest other one.
    EXPECT_EQ(second->Close(), S_OK);
    EXPECT_EQ(Text([&](BSTR* name) { return ActiveDocument()->get_Name(name); }), "Erste Stra\xDF"
                                                                                  "e");
    // With the second document already closed, this closes the last one, and no document is open
    // afterwards.
    EXPECT_EQ(first->Close(), S_OK);
    EXPECT_FALSE(ActiveDocument());

    // A closed document's objects fail and say why.
    SFailure closed = Outcome(first->put_Title(title.Get()), first.Get(), IID_IHostDocument);
    // The pointer in first is still held and valid after Close; it is the document behind it that
    // is gone, so the call arrives and fails with a message.
    EXPECT_EQ(closed.result, E_FAIL);
    EXPECT_EQ(closed.description, "The document has been closed.");
}

TEST_F(StandinHost, ImportMakesTheActiveRouteAndExportGivesItBack)
{
    auto document = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    ComPtr<IUnknown> data = RoadData(document);
    std::string input = m_dir.Write("in.zel", kRoad);
    ASSERT_EQ(Import(data, input), S_OK);
    // This route has no alignments, so the two alignments counted further down can only come from
    // the first route, after Activate.
    ASSERT_EQ(Import(data, m_dir.Write("second.zel", "<objects/>")), S_OK);

    auto routes = Query<IHostRouteSet>(data.Get(), IID_IHostRouteSet);
    LONG count = 0;
    EXPECT_EQ(routes->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<IUnknown> first;
    // Items count from 0 while the default names count from 1: item 0 is "Route 1".
    ASSERT_EQ(routes->get_Item(0, first.Receive()), S_OK);
    auto route = Query<IHostRoute>(first.Get(), IID_IHostRoute);
    EXPECT_EQ(Text([&](BSTR* name) { return route->get_Name(name); }), "Route 1");
    EXPECT_EQ(route->Activate(), S_OK);

    ComPtr<IUnknown> active;
    ASSERT_EQ(routes->get_ActiveRoute(active.Receive()), S_OK);
    auto activeRoute = Query<IHostRoute>(active.Get(), IID_IHostRoute);
    LONG alignments = 0;
    EXPECT_EQ(activeRoute->get_AlignmentCount(&alignments), S_OK);
    EXPECT_EQ(alignments, 2);
    // Alignment names are indexed from 0 too, so index 1 is the second one, "South".
    EXPECT_EQ(Text([&](BSTR* name) { return activeRoute->get_AlignmentName(1, name); }), "South");

    // The export fills the empty private file that ZelCli made, and keeps it private.
    std::string output = m_dir.Write("out.zel", "");
    namespace fs = std::filesystem;
    // Set before the export, so that the check at the end can tell whether the export kept the
    // permissions.
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write);
    CBStr path(output);
    EXPECT_EQ(activeRoute->Export(path.Get()), S_OK);
    // The expected bytes are kRoad loaded and saved once, the same form that the export writes.
    EXPECT_EQ(ReadFileBytes(output), RoundTrip(kRoad));
    if (!OnWindows()) { // no permission bits there
        EXPECT_EQ(fs::status(output).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The exchange file is filled where it is: a link put in its place (where others may rename
// files) is not followed, and no FIFO or device in its place is written or waited for.
TEST_F(StandinHost, TheExchangeFileIsNeverReachedThroughALink)
{
    ZEL_SKIP_ON_WINDOWS("symbolic links and FIFOs");
    namespace fs = std::filesystem;
    auto document = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    ComPtr<IUnknown> data = RoadData(document);
    ASSERT_EQ(Import(data, m_dir.Write("in.zel", kRoad)), S_OK);
    ComPtr<IUnknown> active;
    auto routes = Query<IHostRouteSet>(data.Get(), IID_IHostRouteSet);
    ASSERT_EQ(routes->get_ActiveRoute(active.Receive()), S_OK);
    auto route = Query<IHostRoute>(active.Get(), IID_IHostRoute);

    // The link's target is a document that would load, so a refused import is due to the link and
    // not to the content.
    std::string secret = m_dir.Write("secret", "<objects/>");
    std::string link = m_dir.File("link.zel");
    fs::create_symlink(secret, link);
    std::string fifo = m_dir.File("fifo.zel");
    // Nothing ever opens the other end of this FIFO, so an open that waits for a peer would hang
    // the test instead of failing it.
    ASSERT_TRUE(MakeFifo(fifo));
    const struct
    {
        std::string path;
        std::string why;
    } cases[] = {
        {link, "it is a symbolic link"},
        {fifo, "it is not a regular file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        CBStr path(row.path);
        // Both directions are tried on each path: the reason is the same, but export and import
        // word the sentence around it differently.
        SFailure exported = Outcome(route->Export(path.Get()), route.Get(), IID_IHostRoute);
        EXPECT_EQ(exported.result, E_FAIL);
        EXPECT_EQ(exported.description, "Cannot write the file " + row.path + ": " + row.why + ".");
        auto import = Query<IHostRouteImport>(data.Get(), IID_IHostRouteImport);
        LONG index = -1;
        SFailure imported =
            Outcome(import->Import(path.Get(), &index), import.Get(), IID_IHostRouteImport);
        EXPECT_EQ(imported.result, E_FAIL);
        EXPECT_EQ(imported.description,
                  "The stand-in host does not read " + row.path + ": " + row.why + ".");
    }
    EXPECT_EQ(ReadFileBytes(secret), "<objects/>");
    // symlink_status looks at the link itself, where status would follow it to the regular file;
    // so this shows that the link was not replaced.
    EXPECT_EQ(fs::symlink_status(link).type(), fs::file_type::symlink);
    LONG count = 0;
    EXPECT_EQ(routes->get_Count(&count), S_OK);
    // Just the import made before the loop counts; the refused ones added no route.
    EXPECT_EQ(count, 1);
}

TEST_F(StandinHost, ImportOfAFileThatDoesNotLoadChangesNothing)
{
    auto document = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    ComPtr<IUnknown> data = RoadData(document);
    ASSERT_EQ(Import(data, m_dir.Write("in.zel", kRoad)), S_OK);
    // Taken after a successful import, so the state holds a route that a failed import could
    // damage.
    std::string before = State();
    // Three different ways to fail: a bad attribute value, a wrong root element, and a path that
    // is never written.
    const struct
    {
        std::string file;
        std::string message;
    } cases[] = {
        {m_dir.Write("bad.zel", "<objects Version=\"x\"/>"), kVersionFormat},
        {m_dir.Write("root.zel", "<object/>"), kObjectsNotFound},
        {m_dir.File("missing.zel"), kLoadDocumentFailed},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        auto import = Query<IHostRouteImport>(data.Get(), IID_IHostRouteImport);
        CBStr file(row.file);
        LONG index = -1;
        SFailure failure =
            Outcome(import->Import(file.Get(), &index), import.Get(), IID_IHostRouteImport);
        EXPECT_EQ(failure.result, E_FAIL);
        EXPECT_EQ(failure.description, row.message);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(StandinHost, ObjectsKnowWhereTheyBelong)
{
    auto document = Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    auto modules = Query<IHostDocumentModules>(document.Get(), IID_IHostDocumentModules);
    LONG count = 0;
    GUID moduleId{};
    EXPECT_EQ(modules->get_ModuleCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(modules->get_ModuleId(0, &moduleId), S_OK);
    // With one module, index 1 is the first one out of range.
    EXPECT_EQ(modules->get_ModuleId(1, &moduleId), E_INVALIDARG);
    ComPtr<IUnknown> none;
    // The id of an interface serves as a GUID that belongs to no module.
    SFailure unknown = Outcome(modules->GetModuleData(IID_IHostRoute, none.Receive()),
                               modules.Get(), IID_IHostDocumentModules);
    EXPECT_EQ(unknown.result, E_FAIL);

    ComPtr<IUnknown> data = RoadData(document);
    auto import = Query<IHostRouteImport>(data.Get(), IID_IHostRouteImport);
    EXPECT_EQ(Text([&](BSTR* extension) { return import->get_FileExtension(extension); }), ".zel");
    ComPtr<IUnknown> parent;
    ASSERT_EQ(import->get_Parent(parent.Receive()), S_OK);
    // The parent arrives as IUnknown, so it is queried for IHostObject to read the id that must
    // equal the document's.
    EXPECT_EQ(Text([&](BSTR* id) {
                  return Query<IHostObject>(parent.Get(), IID_IHostObject)->get_Id(id);
              }),
              Text([&](BSTR* id) { return document->get_Id(id); }));
    ComPtr<IHostApplication> application;
    ASSERT_EQ(document->get_Application(application.Receive()), S_OK);
    EXPECT_EQ(Text([&](BSTR* name) { return application->get_Name(name); }), "Quarvel");
    // The application is the top of the tree: asking for its parent succeeds and gives an empty
    // pointer.
    ASSERT_EQ(application->get_Parent(parent.Receive()), S_OK);
    EXPECT_FALSE(parent);
}

TEST_F(StandinHost, DamagedStateFailsEveryCallWithAMessage)
{
    // Makes the host write its state file, which the next line overwrites.
    Create<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    WriteFileBytes(m_dir.File("data/Torvask/Quarvel/state"), "something else");
    // Creating the application succeeds even with damaged state; the failure comes with the call
    // that needs the state.
    auto application = Create<IHostApplication>(CLSID_HostApplication, IID_IHostApplication);
    ComPtr<IHostDocument> document;
    SFailure failure = Outcome(application->get_ActiveDocument(document.Receive()),
                               application.Get(), IID_IHostApplication);
    EXPECT_EQ(failure.result, E_FAIL);
    EXPECT_EQ(failure.description, "The stand-in host's state " +
                                       m_dir.File("data/Torvask/Quarvel/state") + " is damaged.");
}

} // namespace
} // namespace QorZel::Test
