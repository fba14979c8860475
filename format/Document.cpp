// Loading and saving a whole ZEL document.
#include "format/Document.h"

#include "format/Objects.h"
#include "format/ReadingError.h"
#include "messages/Messages.h"
#include "model/ZelDocument.h"
#include "platform/FileOutput.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

namespace QorZel {

void WriteDocument(const CZelObjects& objects, ByteSink& sink)
{
    XmlWriter out(sink);
    out.Declaration();
    out.Element("objects", [&] { WriteObjects(objects, out); });
    out.Finish();
}

namespace {

CZelPtr<CZelObjects> ReadFile(const std::string& path, const InspectTree& inspect)
{
    XmlTree tree;
    CZelPtr<CZelObjects> objects;
    // The readers follow the parse as it goes; a file that does not parse fails the load
    // whatever they found on the way.
    bool loaded = tree.LoadFile(path, [&] {
        XmlNode root = tree.Root("objects");
        if (!root)
            throw ZelReadingError(Message::ObjectsNotFound, 0, {}, std::nullopt);
        CZelPtr<CZelObjects> read = MakeZel<CZelObjects>();
        ReadObjects(root, *read);
        if (inspect)
            inspect(root);
        objects = read;
    });
    if (!loaded)
        RaiseMessage(Message::LoadDocumentFailed);
    return objects;
}

// Runs the writers' checks alone, keeping none of the text.
void CheckDocument(const CZelObjects& objects)
{
    NullSink nothing;
    WriteDocument(objects, nothing);
}

void WriteFile(const CZelObjects& objects, const std::string& path)
{
    FileOutput file(path);
    // A device or a stream keeps what it got: nothing goes there that a writer would refuse.
    if (file.WritesInPlace())
        CheckDocument(objects);
    WriteDocument(objects, file);
    file.Commit();
}

} // namespace

CZelPtr<CZelObjects> LoadZelFile(const std::string& path, const InspectTree& inspect)
{
    return ReadFile(path, inspect);
}

void CZelDocument::Load(const std::string& path)
{
    // The tree is gone before the new content is installed, so it never outlives the load.
    CZelPtr<CZelObjects> loaded = ReadFile(path, nullptr);
    objects = loaded;
}

void CZelDocument::Save(const std::string& path) const
{
    if (!objects)
        RaiseMessage(Message::DocumentEmpty);
    try {
        WriteFile(*objects, path);
    } catch (const FileWriteError&) {
        // A writer's message comes first, whatever the target's fault.
        CheckDocument(*objects);
        RaiseMessage(Message::SaveDocumentFailed);
    }
}

} // namespace QorZel
