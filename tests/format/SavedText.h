#pragma once

#include "TestSupport.h"

#include <string>

// Expected saved files, built from the part a case is about. The lines given are indented as
// if their first element stood at the left margin; the helpers move them to their depth.
namespace QorZel::Test {

// Indents every line of the text by the given number of blanks.
inline std::string Indented(const std::string& lines, size_t blanks)
{
    std::string result;
    bool lineStart = true;
    for (char c : lines) {
        if (lineStart && c != '\n')
            result.append(blanks, ' ');
        result += c;
        lineStart = c == '\n';
    }
    return result;
}

// A saved file whose "objects" content is the given lines.
inline std::string SavedObjects(const std::string& contentLines)
{
    if (contentLines.empty())
        return std::string(kSavedHead) + "<objects/>\n";
    return std::string(kSavedHead) + "<objects>\n" + Indented(contentLines, 2) + "</objects>\n";
}

// A saved file whose "Alignments" element holds the given lines.
inline std::string SavedAlignments(const std::string& alignmentLines)
{
    return SavedObjects("<RoadConstruction>\n  <Alignments>\n" + Indented(alignmentLines, 4) +
                        "  </Alignments>\n</RoadConstruction>\n");
}

// A saved file with one alignment without attributes whose content is the given lines.
inline std::string SavedInAlignment(const std::string& contentLines)
{
    return SavedAlignments("<Alignment>\n" + Indented(contentLines, 2) + "</Alignment>\n");
}

// The whole saved document for one alignment whose content lines (without a final line break)
// stand at the left margin.
inline std::string SavedAlignment(const std::string& content, const std::string& attributes = "")
{
    std::string start = attributes.empty() ? "<Alignment" : "<Alignment " + attributes;
    if (content.empty())
        return SavedAlignments(start + "/>\n");
    return SavedAlignments(start + ">\n" + Indented(content + "\n", 2) + "</Alignment>\n");
}

// Loads the text and then saves it. The load's message is kept apart from the save's, so a case
// can tell which of the two refused.
struct SLoadSave
{
    std::string loadError;
    std::string saveResult; // the saved text or the save's message
};

inline SLoadSave LoadThenSave(const std::string& xml)
{
    CZelDocument document;
    SLoadSave result;
    result.loadError = LoadText(document, xml);
    if (!result.loadError.empty())
        return result;
    result.saveResult = SaveOrMessage(document);
    return result;
}

} // namespace QorZel::Test
