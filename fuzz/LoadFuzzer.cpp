// Feeds arbitrary bytes to the XML tree and the document readers. Whatever loads is saved, and
// the saved text must load again and save to the same bytes: a save that cannot be read back
// is a fault as much as a crash is.
#include "format/Objects.h"
#include "model/ZelObjects.h"
#include "platform/FileOutput.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace QorZel;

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CZelPtr<CZelObjects> objects = Read({reinterpret_cast<const char*>(data), size});
    std::string saved;
    if (!objects || !Write(*objects, saved))
        return 0;
    objects.Reset();
    CZelPtr<CZelObjects> reloaded = Read(saved);
    if (!reloaded)
        Fail("A saved document does not load.", saved, "");
    std::string resaved;
    if (!Write(*reloaded, resaved))
        Fail("A reloaded document cannot be saved.", saved, "");
    if (resaved != saved)
        Fail("A reloaded document saves differently.", saved, resaved);
    return 0;
}
