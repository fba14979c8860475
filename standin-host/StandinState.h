#pragma once

#include <string>
#include <vector>

// The stand-in host's state: its documents, which one is open, each document's routes (ZEL files)
// and active route. It lives in a folder and outlasts every process that uses it.
namespace QorZel::Standin {

struct SRoute
{
    unsigned id = 0;
    std::string name;
};

struct SDocument
{
    unsigned id = 0;
    std::string title;
    std::vector<SRoute> routes; // in the order they were made
    unsigned activeRoute = 0;   // 0: none
};

struct SState
{
    unsigned nextId = 1;
    unsigned openDocument = 0;        // 0: none
    std::vector<SDocument> documents; // in the order they were made

    // Throws std::runtime_error "The document has been closed." when it is gone.
    SDocument& Document(unsigned id);
    const SDocument& Document(unsigned id) const;
    // Throws std::runtime_error when the route is not one of the document's.
    const SRoute& Route(unsigned documentId, unsigned routeId) const;
};

// The state's folder. Every read holds a shared lock on it and every change an exclusive one,
// and a change replaces the files whole, so that processes using it at once never see it
// half-written. Failures throw std::runtime_error with a message for the user.
class CStateStore
{
public:
    explicit CStateStore(std::string folder) : m_folder(std::move(folder)) {}
    // Torvask/Quarvel in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share).
    static CStateStore ForUser();

    const std::string& Folder() const { return m_folder; }

    SState Read() const;

    // A new empty document, which becomes the open one; its id.
    unsigned NewDocument(const std::string& title) const;
    void SetTitle(unsigned documentId, const std::string& title) const;
    void Activate(unsigned documentId) const;
    // Closes the document with its routes; when it was the open one, the latest other document
    // becomes the open one.
    void Close(unsigned documentId) const;

    // Loads the file with the ZEL loader and stores its saved form as a new route of the
    // document, which becomes the active one; the route's index. A file that does not load
    // leaves the documents as they were.
    long Import(unsigned documentId, const std::string& path) const;
    void ActivateRoute(unsigned documentId, unsigned routeId) const;
    // Writes the route's ZEL file at path; returns when it is complete.
    void Export(unsigned documentId, unsigned routeId, const std::string& path) const;
    // The names of the route's alignments, in file order.
    std::vector<std::string> AlignmentNames(unsigned documentId, unsigned routeId) const;

private:
    std::string StateFile() const { return m_folder + "/state"; }
    std::string LockFile() const { return m_folder + "/lock"; }
    std::string RouteFile(unsigned routeId) const;
    SState ReadUnlocked() const;
    void Write(const SState& state) const;
    template <class Work> void Change(Work&& work) const;

    std::string m_folder;
};

} // namespace QorZel::Standin
