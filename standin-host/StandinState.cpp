#include "standin-host/StandinState.h"

#include "model/ZelDocument.h"
#include "platform/FileOutput.h"
#include "platform/FileSystem.h"
#include "platform/TempFiles.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace QorZel::Standin {

// The state last read, with the file it came from: an unchanged identity means the state is
// unchanged (see OwnFile::LetOthersReplace).
struct SStateCache
{
    std::mutex mutex;
    std::unique_ptr<OwnFile> file;
    std::shared_ptr<const SState> state;
    unsigned reads = 0;
};

namespace {

const char* const kStateHeading = "Quarvel stand-in state 1";

// Some 2 million routes; a file beyond it is not the stand-in host's.
constexpr uint64_t kStateLimit = uint64_t{64} << 20;
// Route files and the files given to import or export are read as the files they are.
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

std::string WhyNot(EOwnFile result)
{
    switch (result) {
    case EOwnFile::Link:
        return "it is a symbolic link";
    case EOwnFile::NotRegular:
        return "it is not a regular file";
    case EOwnFile::TooLarge:
        return "it is larger than " + std::to_string(kStateLimit) + " bytes";
    default:
        return "it cannot be opened";
    }
}

[[noreturn]] void FailToRead(EOwnFile result, const std::string& path)
{
    if (result == EOwnFile::Failed || result == EOwnFile::Missing)
        Fail("Cannot read " + path + ".");
    Fail("The stand-in host does not read " + path + ": " + WhyNot(result) + ".");
}

// Opens path as a file of its own; a result other than Opened that letThrough does not take
// fails as FailToRead. The path to read the file by: the open file's, else path itself, where
// the loader says what it finds.
template <class LetThrough>
std::string OpenToRead(OwnFile& file, const std::string& path, LetThrough letThrough)
{
    EOwnFile opened = file.Open(path, kNoLimit);
    if (opened == EOwnFile::Opened)
        return file.Path();
    if (!letThrough(opened))
        FailToRead(opened, path);
    return path;
}

[[noreturn]] void FailToWrite(EOwnFile result, const std::string& path)
{
    if (result == EOwnFile::Failed || result == EOwnFile::Missing)
        Fail("Cannot write the file " + path + ".");
    Fail("Cannot write the file " + path + ": " + WhyNot(result) + ".");
}

// Texts are stored as one word: '%', blanks, control characters and DEL as %XX.
std::string EscapeText(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped.empty() ? "%" : escaped; // a lone '%' is the empty text
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool UnescapeText(const std::string& word, std::string& text)
{
    text.clear();
    if (word == "%")
        return true;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            text += word[i];
            continue;
        }
        int high = i + 2 < word.size() ? HexDigit(word[i + 1]) : -1;
        int low = i + 2 < word.size() ? HexDigit(word[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string Serialize(const SState& state)
{
    std::ostringstream out;
    out << kStateHeading << '\n';
    out << "next " << state.nextId << '\n';
    out << "open " << state.openDocument << '\n';
    for (const SDocument& document : state.documents) {
        out << "document " << document.id << ' ' << document.activeRoute << ' '
            << EscapeText(document.title) << '\n';
        for (const SRoute& route : document.routes)
            out << "route " << document.id << ' ' << route.id << ' ' << EscapeText(route.name)
                << '\n';
    }
    return out.str();
}

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    while (!line.empty()) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        size_t end = std::min(line.find(' '), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// A number of decimal digits only, without sign, that fits: from_chars takes no sign for an
// unsigned number, and nothing from an empty word.
bool ParseNumber(std::string_view word, unsigned& number)
{
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return error == std::errc() && end == word.data() + word.size();
}

// One line of the state file: a keyword, numbers, and a text at the end where the kind has one.
bool ParseLine(std::string_view line, SState& state)
{
    std::vector<std::string_view> words = Words(line);
    if (words.size() == 2 && (words[0] == "next" || words[0] == "open"))
        return ParseNumber(words[1], words[0] == "next" ? state.nextId : state.openDocument);
    unsigned first = 0, second = 0;
    std::string text;
    if (words.size() != 4 || !ParseNumber(words[1], first) || !ParseNumber(words[2], second) ||
        !UnescapeText(std::string(words[3]), text))
        return false;
    if (words[0] == "document") {
        state.documents.push_back({first, text, {}, second});
        return true;
    }
    if (words[0] != "route" || state.documents.empty() || state.documents.back().id != first)
        return false;
    state.documents.back().routes.push_back({second, text});
    return true;
}

// Ids in order, from 1 and below the next one, so that a new one is never one in use.
template <class List> bool IdsInOrder(const List& list, unsigned nextId)
{
    unsigned last = 0;
    for (const auto& item : list) {
        if (item.id <= last || item.id >= nextId)
            return false;
        last = item.id;
    }
    return true;
}

bool IdsInOrder(const SState& state)
{
    if (state.nextId == 0 || !IdsInOrder(state.documents, state.nextId))
        return false;
    return std::all_of(
        state.documents.begin(), state.documents.end(),
        [&](const SDocument& document) { return IdsInOrder(document.routes, state.nextId); });
}

SState Parse(const std::string& text, const std::string& file)
{
    std::string_view rest = text;
    SState state;
    bool first = true;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        bool valid = first ? line == kStateHeading : ParseLine(line, state);
        if (!valid)
            Fail("The stand-in host's state " + file + " is damaged.");
        first = false;
    }
    if (first || !IdsInOrder(state))
        Fail("The stand-in host's state " + file + " is damaged.");
    return state;
}

// The item of the id in a list ordered by id, or the list's end.
template <class List> auto FindById(List& list, unsigned id)
{
    auto found = std::lower_bound(list.begin(), list.end(), id,
                                  [](const auto& item, unsigned value) { return item.id < value; });
    return found != list.end() && found->id == id ? found : list.end();
}

} // namespace

unsigned SState::TakeId()
{
    if (nextId == std::numeric_limits<unsigned>::max())
        Fail("The stand-in host has no ids left for new documents and routes.");
    return nextId++;
}

SDocument& SState::Document(unsigned id)
{
    auto found = FindById(documents, id);
    if (found == documents.end())
        Fail("The document has been closed.");
    return *found;
}

const SDocument& SState::Document(unsigned id) const
{
    return const_cast<SState&>(*this).Document(id);
}

const SRoute& SState::Route(unsigned documentId, unsigned routeId) const
{
    const SDocument& document = Document(documentId);
    auto found = FindById(document.routes, routeId);
    if (found == document.routes.end())
        Fail("The route is not in the document.");
    return *found;
}

CStateStore::CStateStore(std::string folder)
    : m_folder(std::move(folder)), m_cache(std::make_shared<SStateCache>())
{
}

CStateStore CStateStore::ForUser()
{
    return CStateStore(UserDataFolder() + "/Torvask/Quarvel");
}

std::string CStateStore::RouteFile(unsigned routeId) const
{
    return RoutesFolder() + "/" + std::to_string(routeId) + ".zel";
}

// A linked routes/ would have routes written and removed elsewhere.
void CStateStore::CheckRoutesFolder() const
{
    if (!IsFolderItself(RoutesFolder()))
        Fail("The stand-in host's folder " + RoutesFolder() + " is not a folder of its own.");
}

// The route's file, in a routes folder of its own (see OpenToRead); a missing one is left to the
// loader unless missingFails.
std::string CStateStore::OpenRoute(OwnFile& route, unsigned routeId, bool missingFails) const
{
    CheckRoutesFolder();
    std::string path = RouteFile(routeId);
    return OpenToRead(route, path, [&](EOwnFile opened) {
        if (opened == EOwnFile::Missing && missingFails)
            Fail("The file of the route is missing: " + path + ".");
        return opened == EOwnFile::Missing;
    });
}

// Reading an unchanged state again costs opening it, not reading and parsing it.
std::shared_ptr<const SState> CStateStore::ReadUnlocked() const
{
    auto file = std::make_unique<OwnFile>();
    EOwnFile opened = file->Open(StateFile(), kStateLimit);
    if (opened == EOwnFile::Missing)
        return std::make_shared<const SState>();
    if (opened != EOwnFile::Opened)
        FailToRead(opened, StateFile());
    std::lock_guard lock(m_cache->mutex);
    if (m_cache->file && m_cache->file->SameAs(*file))
        return m_cache->state;
    std::optional<std::string> text = file->ReadAll();
    if (!text)
        Fail("Cannot read " + StateFile() + ".");
    ++m_cache->reads;
    m_cache->state = std::make_shared<const SState>(Parse(*text, StateFile()));
    file->LetOthersReplace(); // the next save of the state replaces it
    m_cache->file = std::move(file);
    return m_cache->state;
}

std::shared_ptr<const SState> CStateStore::Read() const
{
    OwnFile state;
    if (state.Open(StateFile(), kStateLimit) == EOwnFile::Missing)
        return std::make_shared<const SState>(); // nothing was ever stored: nothing to lock either
    CFileLock lock(LockFile(), CFileLock::EMode::Shared);
    return ReadUnlocked();
}

unsigned CStateStore::StateReads() const
{
    std::lock_guard lock(m_cache->mutex);
    return m_cache->reads;
}

void CStateStore::Write(const SState& state) const
{
    try {
        FileOutput file(StateFile(), {.ownFile = true, .calls = {}});
        file.Write(Serialize(state));
        file.Commit();
    } catch (const FileWriteError&) {
        Fail("Cannot write the stand-in host's state " + StateFile() + ".");
    }
}

template <class Work> void CStateStore::Change(Work&& work) const
{
    if (!CreateFolders(RoutesFolder()))
        Fail("Cannot create the folder " + RoutesFolder() + ".");
    CheckRoutesFolder();
    CFileLock lock(LockFile(), CFileLock::EMode::Exclusive);
    SState state = *ReadUnlocked();
    work(state);
    Write(state);
}

unsigned CStateStore::NewDocument(const std::string& title) const
{
    unsigned id = 0;
    Change([&](SState& state) {
        id = state.TakeId();
        state.documents.push_back({id, title, {}, 0});
        state.openDocument = id;
    });
    return id;
}

void CStateStore::SetTitle(unsigned documentId, const std::string& title) const
{
    Change([&](SState& state) { state.Document(documentId).title = title; });
}

void CStateStore::Activate(unsigned documentId) const
{
    Change([&](SState& state) {
        state.Document(documentId);
        state.openDocument = documentId;
    });
}

void CStateStore::Close(unsigned documentId) const
{
    std::vector<SRoute> routes;
    Change([&](SState& state) {
        routes = state.Document(documentId).routes;
        state.documents.erase(FindById(state.documents, documentId));
        if (state.openDocument == documentId)
            state.openDocument = state.documents.empty() ? 0 : state.documents.back().id;
    });
    // No state names these files any more.
    for (const SRoute& route : routes)
        RemoveFile(RouteFile(route.id));
}

long CStateStore::Import(unsigned documentId, const std::string& path) const
{
    // The file given is read as it is: not through a link, and not when it is no regular file.
    CZelDocument content;
    OwnFile file;
    content.Load(OpenToRead(file, path, [](EOwnFile opened) {
        return opened != EOwnFile::Link && opened != EOwnFile::NotRegular;
    }));
    unsigned routeId = 0;
    long index = 0;
    try {
        Change([&](SState& state) {
            SDocument& document = state.Document(documentId);
            routeId = state.TakeId();
            // A new id names no route, so whatever has its name is a leftover.
            RemoveFile(RouteFile(routeId));
            content.Save(RouteFile(routeId));
            index = static_cast<long>(document.routes.size());
            document.routes.push_back({routeId, "Route " + std::to_string(index + 1)});
            document.activeRoute = routeId;
        });
    } catch (...) {
        if (routeId != 0)
            RemoveFile(RouteFile(routeId));
        throw;
    }
    return index;
}

void CStateStore::ActivateRoute(unsigned documentId, unsigned routeId) const
{
    Change([&](SState& state) {
        state.Route(documentId, routeId);
        state.Document(documentId).activeRoute = routeId;
    });
}

void CStateStore::Export(unsigned documentId, unsigned routeId, const std::string& path) const
{
    CFileLock lock(LockFile(), CFileLock::EMode::Shared);
    ReadUnlocked()->Route(documentId, routeId);
    OwnFile route;
    OpenRoute(route, routeId, true);
    // The file asked for is filled where it is, never through a link (ZelCli made it empty).
    EOwnFile copied = route.CopyTo(path);
    if (copied != EOwnFile::Opened)
        FailToWrite(copied, path);
}

std::vector<std::string> CStateStore::AlignmentNames(unsigned documentId, unsigned routeId) const
{
    CZelDocument content;
    {
        CFileLock lock(LockFile(), CFileLock::EMode::Shared);
        ReadUnlocked()->Route(documentId, routeId);
        OwnFile route;
        content.Load(OpenRoute(route, routeId, false));
    }
    std::vector<std::string> names;
    if (content.objects && content.objects->roadConstruction) {
        for (const auto& alignment : content.objects->roadConstruction->alignments)
            names.push_back(alignment->name);
    }
    return names;
}

} // namespace QorZel::Standin
