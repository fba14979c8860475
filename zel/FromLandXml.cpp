/*
 * Converts a LandXML file into a ZEL document and writes it. RunFromLandXml reads the file with
 * Import, names the skipped parts with Tell, and passes the new document to Write. Errors from the
 * importer and the writer end as SFailure, with a place in front of the message.
 */
#include "zel/FromLandXml.h"

#include "format/Document.h"
#include "landxml/Import.h"
#include "landxml/Units.h"
#include "messages/Messages.h"
#include "xml/XmlDiagnosis.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"
#include "zel/Failure.h"
#include "zel/Load.h"
#include "zel/Text.h"
#include "zel/Uncarried.h"
#include "zel/Zel.h"

#include <new>

namespace QorZel::Zel {
namespace {

// Notices beyond this many are counted, not placed: each place is a parse of the file.
constexpr size_t kPlacedNotices = 20;

LandXml::SImport Import(const std::string& path)
{
    XmlTree tree;
    if (!tree.LoadFile(path)) {
        SLoadFailure failure = Diagnosed(path);
        Fail(failure.place + ": " + failure.what);
    }
    XmlNode root = LandXml::LandXmlRoot(tree);
    if (!root) {
        // Ordinal 0 asks for the root element, so path[0] is its name; the question mark stands in
        // when the diagnosis has no path.
        SXmlDiagnosis diagnosis = DiagnoseXmlFile(path, 0);
        std::string name = diagnosis.path.empty() ? "?" : DisplayName(diagnosis.path[0].name);
        Fail(path + ": not LandXML 1.2: the root element is " + name +
             ", not LandXML in the namespace " + std::string(LandXml::kNamespace) + " or in none");
    }
    try {
        return LandXml::ReadLandXml(root);
    } catch (const LandXml::ImportError& error) {
        // The importer knows only the element's ordinal; ElementPlace parses the file again to
        // turn it into a line and column.
        Fail(ElementPlace(path, error.Ordinal()) + ": " + Utf8(error.what()));
    }
}

void Tell(ByteSink& messages, const std::string& path, const std::vector<LandXml::SNotice>& notices)
{
    // With 25 notices, 20 are written with their places and the last line counts 5 more; with
    // exactly 20 there is no such line.
    for (size_t i = 0; i < notices.size() && i < kPlacedNotices; ++i)
        messages.Write("zel: " + ElementPlace(path, notices[i].ordinal) + ": " +
                       Utf8(notices[i].what) + "\n");
    if (notices.size() > kPlacedNotices)
        messages.Write("zel: " + path + ": " + std::to_string(notices.size() - kPlacedNotices) +
                       " more like these\n");
}

// Through ZelCli's own writer, so that the file is in canonical form and every value passes its
// checks, which run first: nothing is written that the writer refuses.
void Write(const CZelObjects& objects, Results& results, SpeedKit& kit)
{
    try {
        ResultsSink sink(results);
        WriteCheckedFirst(sink, [&](ByteSink& to) { WriteDocument(objects, to, kit); });
    } catch (const MessageError& error) {
        // What is refused here is the output, so the message names the target and not the LandXML
        // file.
        Fail(results.TargetName() + ": " + EnglishMessage(error.Id()));
    }
}

} // namespace

int RunFromLandXml(const SOptions& options, Results& results, ByteSink& messages, SpeedKit& kit,
                   CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    LandXml::SImport imported = Import(path);
    // Told before writing, so that the notices still come out when the writer refuses the
    // document.
    Tell(messages, path, imported.skipped);
    document = imported.objects;
    Write(*imported.objects, results, kit);
    return kExitDone;
}

} // namespace QorZel::Zel
