// Loading and saving a whole ZEL document.
#include "format/Objects.h"
#include "messages/Messages.h"
#include "model/ZelDocument.h"
#include "platform/FileOutput.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

namespace QorZel {
namespace {

CZelPtr<CZelObjects> ReadFile(const std::string& path)
{
    XmlTree tree;
    if (!tree.LoadFile(path))
        RaiseMessage(Message::LoadDocumentFailed);
    XmlNode root = tree.Root("objects");
    if (!root)
        RaiseMessage(Message::ObjectsNotFound);
    CZelPtr<CZelObjects> objects = MakeZel<CZelObjects>();
    ReadObjects(root, *objects);
    return objects;
}

void WriteDocument(const CZelObjects& objects, ByteSink& sink)
{
    XmlWriter out(sink);
    out.Declaration();
    out.Element("objects", [&] { WriteObjects(objects, out); });
    out.Finish();
}

} // namespace

void CZelDocument::Load(const std::string& path)
{
    // The tree is gone before the new content is installed, so it never outlives the load.
    CZelPtr<CZelObjects> loaded = ReadFile(path);
    objects = loaded;
}

void CZelDocument::Save(const std::string& path) const
{
    if (!objects)
        RaiseMessage(Message::DocumentEmpty);
    try {
        FileOutput file(path);
        WriteDocument(*objects, file);
        file.Commit();
    } catch (const FileWriteError&) {
        RaiseMessage(Message::SaveDocumentFailed);
    }
}

} // namespace QorZel
