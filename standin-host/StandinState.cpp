#include "standin-host/StandinState.h"

#include "model/ZelDocument.h"
#include "platform/FileOutput.h"
#include "platform/FileSystem.h"
#include "platform/TempFiles.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace QorZel::Standin {
namespace {

const char* const kStateHeading = "Quarvel stand-in state 1";

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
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

// One line of the state file: a keyword, numbers, and a text at the end where the kind has one.
bool ParseLine(const std::string& line, SState& state)
{
    std::istringstream in(line);
    std::string keyword, word;
    unsigned first = 0, second = 0;
    in >> keyword;
    if (keyword == "next" || keyword == "open") {
        if (!(in >> first) || (in >> word))
            return false;
        (keyword == "next" ? state.nextId : state.openDocument) = first;
        return true;
    }
    if (keyword != "document" && keyword != "route")
        return false;
    std::string text;
    if (!(in >> first >> second >> word) || !UnescapeText(word, text) || (in >> word))
        return false;
    if (keyword == "document") {
        state.documents.push_back({first, text, {}, second});
        return true;
    }
    if (state.documents.empty() || state.documents.back().id != first)
        return false;
    state.documents.back().routes.push_back({second, text});
    return true;
}

SState Parse(const std::string& text, const std::string& file)
{
    std::istringstream in(text);
    std::string line;
    SState state;
    if (!std::getline(in, line) || line != kStateHeading)
        Fail("The stand-in host's state " + file + " is damaged.");
    while (std::getline(in, line)) {
        if (!ParseLine(line, state))
            Fail("The stand-in host's state " + file + " is damaged.");
    }
    return state;
}

template <class List> auto FindById(List& list, unsigned id)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.id == id; });
}

} // namespace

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

CStateStore CStateStore::ForUser()
{
    return CStateStore(UserDataFolder() + "/Torvask/Quarvel");
}

std::string CStateStore::RouteFile(unsigned routeId) const
{
    return m_folder + "/routes/" + std::to_string(routeId) + ".zel";
}

SState CStateStore::ReadUnlocked() const
{
    std::optional<std::string> text = ReadWholeFile(StateFile());
    if (!text)
        return SState{};
    return Parse(*text, StateFile());
}

SState CStateStore::Read() const
{
    if (!ReadWholeFile(StateFile()))
        return SState{}; // nothing was ever stored: nothing to lock either
    CFileLock lock(LockFile(), CFileLock::EMode::Shared);
    return ReadUnlocked();
}

void CStateStore::Write(const SState& state) const
{
    try {
        FileOutput file(StateFile());
        file.Write(Serialize(state));
        file.Commit();
    } catch (const FileWriteError&) {
        Fail("Cannot write the stand-in host's state " + StateFile() + ".");
    }
}

template <class Work> void CStateStore::Change(Work&& work) const
{
    if (!CreateFolders(m_folder + "/routes"))
        Fail("Cannot create the folder " + m_folder + "/routes.");
    CFileLock lock(LockFile(), CFileLock::EMode::Exclusive);
    SState state = ReadUnlocked();
    work(state);
    Write(state);
}

unsigned CStateStore::NewDocument(const std::string& title) const
{
    unsigned id = 0;
    Change([&](SState& state) {
        id = state.nextId++;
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
    CZelDocument content;
    content.Load(path);
    unsigned routeId = 0;
    long index = 0;
    try {
        Change([&](SState& state) {
            SDocument& document = state.Document(documentId);
            routeId = state.nextId++;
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
    ReadUnlocked().Route(documentId, routeId);
    std::optional<std::string> bytes = ReadWholeFile(RouteFile(routeId));
    if (!bytes)
        Fail("The file of the route is missing: " + RouteFile(routeId) + ".");
    try {
        FileOutput file(path);
        file.Write(*bytes);
        file.Commit();
    } catch (const FileWriteError&) {
        Fail("Cannot write the file " + path + ".");
    }
}

std::vector<std::string> CStateStore::AlignmentNames(unsigned documentId, unsigned routeId) const
{
    CZelDocument content;
    {
        CFileLock lock(LockFile(), CFileLock::EMode::Shared);
        ReadUnlocked().Route(documentId, routeId);
        content.Load(RouteFile(routeId));
    }
    std::vector<std::string> names;
    if (content.objects && content.objects->roadConstruction) {
        for (const auto& alignment : content.objects->roadConstruction->alignments)
            names.push_back(alignment->name);
    }
    return names;
}

} // namespace QorZel::Standin
