#pragma once

#include <memory>
#include <string>
#include <vector>

namespace QorZel {
class OwnFile;
}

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

// Ids are never used twice: each is the next one, the documents and each document's routes are
// in the order of their ids, and when the ids run out nothing new is made.
struct SState
{
    unsigned nextId = 1;
    unsigned openDocument = 0;        // 0: none
    std::vector<SDocument> documents; // in the order they were made

    // The next id, taken; throws std::runtime_error when none is left.
    unsigned TakeId();

    // Throws std::runtime_error "The document has been closed." when it is gone.
    SDocument& Document(unsigned id);
    const SDocument& Document(unsigned id) const;
    // Throws std::runtime_error when the route is not one of the document's.
    const SRoute& Route(unsigned documentId, unsigned routeId) const;
};

struct SStateCache;

// The state's folder. Every read holds a shared lock on it and every change an exclusive one,
// and a change replaces the files whole, so that processes using it at once never see it
// half-written. Its files are its own: none is read or written through a link, only regular
// files are read, the state within a size limit, and routes/ must be a folder itself. A store
// and its copies read the state file again only when it has changed, so a walk through many
// routes reads it once. Failures throw std::runtime_error with a message for the user.
class CStateStore
{
public:
    explicit CStateStore(std::string folder);
    // Torvask/Quarvel in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share).
    static CStateStore ForUser();

    const std::string& Folder() const { return m_folder; }

    // The state as it is now; unchanged, the one read before.
    std::shared_ptr<const SState> Read() const;

    // How often this store and its copies have read and parsed the state file: tests count it.
    unsigned StateReads() const;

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
    std::string RoutesFolder() const { return m_folder + "/routes"; }
    std::string RouteFile(unsigned routeId) const;
    void CheckRoutesFolder() const;
    std::string OpenRoute(OwnFile& route, unsigned routeId, bool missingFails) const;
    std::shared_ptr<const SState> ReadUnlocked() const;
    void Write(const SState& state) const;
    template <class Work> void Change(Work&& work) const;

    std::string m_folder;
    std::shared_ptr<SStateCache> m_cache;
};

} // namespace QorZel::Standin
