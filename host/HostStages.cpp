#include "host/HostStages.h"

#include "host/HostInterfaces.h"
#include "host/HostObject.h"
#include "host/TempFile.h"
#include "platform/Console.h"

#include <functional>
#include <stdexcept>

namespace QorZel {
namespace {

const char* const kNoDocument = "No Quarvel document found.";
const char* const kNoActiveRoute = "No active route found.";
const char* const kNoTempFilePath = "Failed to get the temporary file path.";
const char* const kNewDocumentFailed = "Failed to create a new Quarvel document.";
const char* const kNewDocumentTitle = "ZelCli";

// Host stages print a message on the failure line itself, unconverted. A failure leaves COM
// initialised: the run ends right after it.
void PrintFailureMessage(const char* text)
{
    PrintLine(std::string("Failure. Error message: ") + (text ? text : "Unknown exception"));
}

// The open document, or what ifNone gives when none is open. The application is given up
// before the document is used.
ComPtr<IHostDocument> ActiveDocument(const std::function<ComPtr<IHostDocument>()>& ifNone)
{
    auto application =
        CreateHostObject<IHostApplication>(CLSID_HostApplication, IID_IHostApplication);
    ComPtr<IHostDocument> document;
    CheckCall(application->get_ActiveDocument(document.Receive()), application,
              IID_IHostApplication);
    return document ? document : ifNone();
}

// The road module's data in the document.
ComPtr<IUnknown> RoadModuleData(const ComPtr<IHostDocument>& document)
{
    auto module = CreateHostObject<IHostRoadModule>(CLSID_HostRoadModule, IID_IHostRoadModule);
    GUID moduleId{};
    CheckCall(module->get_ModuleId(&moduleId), module, IID_IHostRoadModule);
    auto modules = QueryHostInterface<IHostDocumentModules>(document, IID_IHostDocumentModules);
    ComPtr<IUnknown> data;
    CheckCall(modules->GetModuleData(moduleId, data.Receive()), modules, IID_IHostDocumentModules);
    return data;
}

ComPtr<IHostRoute> FindActiveRoute()
{
    ComPtr<IHostDocument> document =
        ActiveDocument([]() -> ComPtr<IHostDocument> { throw std::runtime_error(kNoDocument); });
    auto routeSet = QueryHostInterface<IHostRouteSet>(RoadModuleData(document), IID_IHostRouteSet);
    ComPtr<IUnknown> activeRoute;
    CheckCall(routeSet->get_ActiveRoute(activeRoute.Receive()), routeSet, IID_IHostRouteSet);
    auto route = QueryHostInterface<IHostRoute>(activeRoute, IID_IHostRoute);
    if (!route)
        throw std::runtime_error(kNoActiveRoute);
    return route;
}

// A new document, named after the program. Any result of its creation but S_OK, a success code
// like S_FALSE too, counts as a failure.
ComPtr<IHostDocument> CreateNewDocument()
{
    ComPtr<IHostDocument> document;
    if (TryCreateHostObject(CLSID_HostDocument, IID_IHostDocument, document.ReceiveVoid()) != S_OK)
        throw std::runtime_error(kNewDocumentFailed);
    CBStr title(kNewDocumentTitle);
    CheckCall(document->put_Title(title.Get()), document, IID_IHostDocument);
    return document;
}

// The import interface of the open document, or of a new one when none is open; null when the
// document's road data does not offer it.
ComPtr<IHostRouteImport> FindRouteImport()
{
    ComPtr<IHostDocument> document = ActiveDocument(CreateNewDocument);
    return QueryHostInterface<IHostRouteImport>(RoadModuleData(document), IID_IHostRouteImport);
}

void MakeExchangeFile(CTempFileGuard& file)
{
    if (!file.Create(".zel"))
        throw std::runtime_error(kNoTempFilePath);
}

void ReadActiveRoute(CZelDocument& document)
{
    CoInitialize(nullptr);
    {
        ComPtr<IHostRoute> route = FindActiveRoute();
        CTempFileGuard file;
        MakeExchangeFile(file);
        CBStr path(file.Path());
        CheckCall(route->Export(path.Get()), route, IID_IHostRoute);
        document.Load(file.Path());
        file.Delete();
    }
    CoUninitialize();
}

void ImportDocument(const CZelDocument& document)
{
    CoInitialize(nullptr);
    {
        ComPtr<IHostRouteImport> import = FindRouteImport();
        CTempFileGuard file;
        MakeExchangeFile(file);
        document.Save(file.Path());
        CBStr path(file.Path());
        LONG routeIndex = 0;
        CheckCall(import->Import(path.Get(), &routeIndex), import, IID_IHostRouteImport);
        file.Delete();
    }
    CoUninitialize();
}

} // namespace

bool ReadFromHost(CZelDocument& document)
{
    return RunStage([&] { ReadActiveRoute(document); }, PrintFailureMessage);
}

bool WriteToHost(const CZelDocument& document)
{
    PrintLine("Write ZEL data to Quarvel...");
    return RunStage([&] { ImportDocument(document); }, PrintFailureMessage);
}

} // namespace QorZel
