// quarvel-standin: registers the stand-in host for this user and opens, closes and shows its
// documents, through the host's own automation interfaces.
#include "host/HostInterfaces.h"
#include "platform/CodePage.h"
#include "platform/ComSupport.h"
#include "platform/FileSystem.h"
#include "standin-host/StandinObjects.h"
#include "standin-host/StandinRegistration.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace QorZel;

namespace {

const char* const kUsage =
    "Usage: quarvel-standin register | unregister | open [TITLE] | close | status";

enum : int
{
    ExitSuccess = 0,
    ExitUsage = 1,
    ExitFailure = 2,
};

// A failure to report: the command prints it and exits with 2.
struct SCommandFailure
{
    std::string message;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw SCommandFailure{message};
}

// The library beside the command, as the build and the Windows package lay them out, else in the
// library folder of the prefix the command was installed into.
std::string StandinLibrary()
{
    std::string folder = ExecutableFolder();
    std::string beside = SharedLibraryFile(folder, "quarvel-standin");
    if (ReadWholeFile(beside))
        return beside;
    std::filesystem::path installed = folder + "/" + ZEL_LIBRARY_FOLDER_FROM_PROGRAM;
    std::string library =
        SharedLibraryFile(installed.lexically_normal().string(), "quarvel-standin");
    return ReadWholeFile(library) ? library : beside;
}

void Register()
{
    std::string library = StandinLibrary();
    if (!ReadWholeFile(library))
        Fail("The stand-in host library " + library + " cannot be read.");
    Standin::RegisterClasses(RegistryHive::CurrentUser, library);
    std::cout << "Registered " << library << " for this user." << std::endl;
}

void Unregister()
{
    Standin::UnregisterClasses(RegistryHive::CurrentUser);
    std::cout << "Unregistered for this user." << std::endl;
}

template <class T> ComPtr<T> CreateObject(const CLSID& clsid, const IID& iid)
{
    ComPtr<T> object;
    HRESULT result = Standin::CreateStandinObject(clsid, iid, object.ReceiveVoid());
    if (FAILED(result))
        throw CComError(result, [] {
            ComPtr<IErrorInfo> info;
            GetErrorInfo(0, info.Receive());
            return info;
        }());
    return object;
}

ComPtr<IHostDocument> ActiveDocument()
{
    auto application = CreateObject<IHostApplication>(CLSID_HostApplication, IID_IHostApplication);
    ComPtr<IHostDocument> document;
    CheckCall(application->get_ActiveDocument(document.Receive()), application,
              IID_IHostApplication);
    return document;
}

ComPtr<IUnknown> RoadData(const ComPtr<IHostDocument>& document)
{
    ComPtr<IHostDocumentModules> modules;
    CheckCall(document->QueryInterface(IID_IHostDocumentModules, modules.ReceiveVoid()), document,
              IID_IHostDocument);
    auto module = CreateObject<IHostRoadModule>(CLSID_HostRoadModule, IID_IHostRoadModule);
    GUID moduleId{};
    CheckCall(module->get_ModuleId(&moduleId), module, IID_IHostRoadModule);
    ComPtr<IUnknown> data;
    CheckCall(modules->GetModuleData(moduleId, data.Receive()), modules, IID_IHostDocumentModules);
    return data;
}

template <class T> ComPtr<T> Query(const ComPtr<IUnknown>& object, const IID& iid)
{
    ComPtr<T> result;
    CheckCall(object->QueryInterface(iid, result.ReceiveVoid()), object, IID_IUnknown);
    return result;
}

std::string NameOf(IHostObject* object)
{
    CBStr name;
    CheckCall(object->get_Name(name.Receive()), object, IID_IHostObject);
    return name.Narrow();
}

std::string NameOf(const ComPtr<IUnknown>& object)
{
    return NameOf(Query<IHostObject>(object, IID_IHostObject).Get());
}

// Names are narrow text inside; the terminal shows UTF-8.
std::string Quoted(const std::string& narrow)
{
    std::string quoted = "\"";
    AppendUtf8FromNarrow(quoted, narrow);
    return quoted + "\"";
}

// "a", "b" or none.
std::string QuotedList(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + Quoted(item);
    return list.empty() ? "none" : list;
}

void Open(const std::string& title)
{
    auto document = CreateObject<IHostDocument>(CLSID_HostDocument, IID_IHostDocument);
    CBStr text(NarrowFromUtf8(title));
    CheckCall(document->put_Title(text.Get()), document, IID_IHostDocument);
    std::cout << "Opened the document \"" << title << "\"." << std::endl;
}

void CloseAll()
{
    int closed = 0;
    for (ComPtr<IHostDocument> document = ActiveDocument(); document; document = ActiveDocument()) {
        CheckCall(document->Close(), document, IID_IHostDocument);
        ++closed;
    }
    std::cout << "Closed " << closed << (closed == 1 ? " document." : " documents.") << std::endl;
}

void PrintRoutes(const ComPtr<IHostDocument>& document)
{
    ComPtr<IUnknown> data = RoadData(document);
    auto routes = Query<IHostRouteSet>(data, IID_IHostRouteSet);
    LONG count = 0;
    CheckCall(routes->get_Count(&count), routes, IID_IHostRouteSet);
    std::vector<std::string> names;
    for (LONG index = 0; index < count; ++index) {
        ComPtr<IUnknown> route;
        CheckCall(routes->get_Item(index, route.Receive()), routes, IID_IHostRouteSet);
        names.push_back(NameOf(route));
    }
    std::cout << "Routes: " << QuotedList(names) << std::endl;

    ComPtr<IUnknown> active;
    CheckCall(routes->get_ActiveRoute(active.Receive()), routes, IID_IHostRouteSet);
    if (!active) {
        std::cout << "Active route: none" << std::endl;
        return;
    }
    std::cout << "Active route: " << Quoted(NameOf(active)) << std::endl;
    auto route = Query<IHostRoute>(active, IID_IHostRoute);
    LONG alignmentCount = 0;
    CheckCall(route->get_AlignmentCount(&alignmentCount), route, IID_IHostRoute);
    std::vector<std::string> alignments;
    for (LONG index = 0; index < alignmentCount; ++index) {
        CBStr name;
        CheckCall(route->get_AlignmentName(index, name.Receive()), route, IID_IHostRoute);
        alignments.push_back(name.Narrow());
    }
    std::cout << "Alignments: " << QuotedList(alignments) << std::endl;
}

void Status()
{
    std::string server = Standin::RegisteredServer(CLSID_HostApplication);
    std::cout << "Registration: " << (server.empty() ? "none" : server) << std::endl;
    ComPtr<IHostDocument> document = ActiveDocument();
    if (!document) {
        std::cout << "Open document: none" << std::endl;
        return;
    }
    std::cout << "Open document: " << Quoted(NameOf(document.Get())) << std::endl;
    PrintRoutes(document);
}

std::string Hex(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

int RunCommand(const std::vector<std::string>& arguments)
{
    const std::string command = arguments.empty() ? std::string() : arguments[0];
    size_t count = arguments.size();
    if (command == "register" && count == 1)
        Register();
    else if (command == "unregister" && count == 1)
        Unregister();
    else if (command == "open" && count <= 2)
        Open(count == 2 ? arguments[1] : "Untitled");
    else if (command == "close" && count == 1)
        CloseAll();
    else if (command == "status" && count == 1)
        Status();
    else {
        std::cerr << kUsage << std::endl;
        return ExitUsage;
    }
    return ExitSuccess;
}

} // namespace

int main(int argc, char** argv)
{
    CoInitialize(nullptr);
    int exitCode = ExitFailure;
    try {
        exitCode = RunCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const SCommandFailure& failure) {
        std::cerr << "quarvel-standin: " << failure.message << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "quarvel-standin: " << error.what() << std::endl;
    } catch (const CComError& error) {
        std::string description = error.Description();
        std::cerr << "quarvel-standin: "
                  << (description.empty() ? "the host failed with " + Hex(error.Result()) + "."
                                          : description)
                  << std::endl;
    }
    CoUninitialize();
    return exitCode;
}
