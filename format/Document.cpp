// Loading and saving a whole ZEL document.
#include "format/Document.h"

#include "format/Objects.h"
#include "format/ReadingError.h"
#include "format/RecordList.h"
#include "messages/Messages.h"
#include "model/ZelDocument.h"
#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

namespace QorZel {

namespace {

// The content of the document load puts into the tree, with the read that follows it.
template <class Load>
CZelPtr<CZelObjects> ReadLoaded(SpeedKit& kit, const InspectTree& inspect, Load load)
{
    XmlTree tree(kit);
    CZelPtr<CZelObjects> objects;
    // The readers follow the parse as it goes; a document that does not parse fails the load
    // whatever they found on the way.
    bool loaded = load(tree, [&] {
        XmlNode root = tree.Root("objects");
        if (!root)
            throw ZelReadingError(Message::ObjectsNotFound, 0, {}, std::nullopt);
        CZelPtr<CZelObjects> read = MakeRecord<CZelObjects>(root);
        ReadObjects(root, *read);
        if (inspect)
            inspect(root);
        objects = read;
    });
    if (!loaded)
        RaiseMessage(Message::LoadDocumentFailed);
    return objects;
}

} // namespace

CZelPtr<CZelObjects> ReadDocument(std::string_view bytes, SpeedKit& kit, const InspectTree& inspect)
{
    return ReadLoaded(kit, inspect, [&](XmlTree& tree, const std::function<void()>& read) {
        return tree.LoadBytes(bytes, read);
    });
}

void WriteDocument(const CZelObjects& objects, ByteSink& sink, SpeedKit& kit)
{
    XmlWriter out(sink, kit);
    out.Declaration();
    out.Element("objects", [&] { WriteObjects(objects, out); });
    out.Finish();
}

CZelPtr<CZelObjects> LoadZelFile(const std::string& path, SpeedKit& kit, const InspectTree& inspect)
{
    return ReadLoaded(kit, inspect, [&](XmlTree& tree, const std::function<void()>& read) {
        return tree.LoadFile(path, read);
    });
}

namespace {

// Runs the writers' checks alone, keeping none of the text.
void CheckDocument(const CZelObjects& objects)
{
    NullSink nothing;
    SpeedKit plain;
    WriteDocument(objects, nothing, plain);
}

void WriteFile(const CZelObjects& objects, const std::string& path, SpeedKit& kit)
{
    FileOutput file(path, kit);
    // A device or a stream keeps what it got: nothing goes there that a writer would refuse.
    WriteCheckedFirst(file, [&](ByteSink& sink) { WriteDocument(objects, sink, kit); });
    file.Commit();
}

} // namespace

CZelDocument::CZelDocument() = default;

CZelDocument::CZelDocument(SpeedKit& kit) : m_kit(kit) {}

CZelDocument::~CZelDocument() = default;

void CZelDocument::Load(const std::string& path)
{
    // The tree is gone before the new content is installed, so it never outlives the load.
    CZelPtr<CZelObjects> loaded = LoadZelFile(path, m_kit.Get());
    objects = loaded;
}

void CZelDocument::Save(const std::string& path) const
{
    if (!objects)
        RaiseMessage(Message::DocumentEmpty);
    try {
        WriteFile(*objects, path, m_kit.Get());
    } catch (const FileWriteError&) {
        // A writer's message comes first, whatever the target's fault.
        CheckDocument(*objects);
        RaiseMessage(Message::SaveDocumentFailed);
    }
}

} // namespace QorZel
