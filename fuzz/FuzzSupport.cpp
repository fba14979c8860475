#include "fuzz/FuzzSupport.h"

#include "format/Objects.h"
#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace QorZel {
namespace {

// The content of a document, or null when it does not load.
CZelPtr<CZelObjects> Read(std::string_view bytes)
{
    XmlTree tree;
    if (!tree.LoadBytes(bytes))
        return {};
    XmlNode root = tree.Root("objects");
    if (!root)
        return {};
    CZelPtr<CZelObjects> objects = MakeZel<CZelObjects>();
    try {
        ReadObjects(root, *objects);
    } catch (const std::runtime_error&) {
        return {};
    }
    return objects;
}

// False when a writer refuses the content, as it may for values that load but cannot be saved.
bool Write(const CZelObjects& objects, std::string& text)
{
    StringSink sink;
    try {
        XmlWriter out(sink);
        out.Declaration();
        out.Element("objects", [&] { WriteObjects(objects, out); });
        out.Finish();
    } catch (const std::runtime_error&) {
        return false;
    }
    text = std::move(sink.text);
    return true;
}

[[noreturn]] void Fail(const char* what, const std::string& saved, const std::string& resaved)
{
    std::fprintf(stderr, "%s\n--- saved:\n%s\n--- saved again:\n%s\n", what, saved.c_str(),
                 resaved.c_str());
    std::abort();
}

} // namespace

void CheckLoadAndRoundTrip(std::string_view bytes)
{
    CZelPtr<CZelObjects> objects = Read(bytes);
    std::string saved;
    if (!objects || !Write(*objects, saved))
        return;
    objects.Reset();
    CZelPtr<CZelObjects> reloaded = Read(saved);
    if (!reloaded)
        Fail("A saved document does not load.", saved, "");
    std::string resaved;
    if (!Write(*reloaded, resaved))
        Fail("A reloaded document cannot be saved.", saved, "");
    if (resaved != saved)
        Fail("A reloaded document saves differently.", saved, resaved);
}

} // namespace QorZel
