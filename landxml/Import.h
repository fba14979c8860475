#pragma once

#include "model/ZelObjects.h"
#include "xml/XmlTree.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// LandXML 1.2 read into the records of a ZEL document: alignments with their CoordGeom (lines,
// curves, clothoid spirals), profiles (ProfAlign as gradients, ProfSurf as long sections) and
// cross sections. What ZEL has no place for is skipped and named, never guessed at.
namespace QorZel::LandXml {

// Something read or skipped at an element of the file: its ordinal in document order (see
// XmlNode::ElementOrdinal) and what, in English.
struct SNotice
{
    uint64_t ordinal = 0;
    std::string what;
};

// A value the import needs that is missing or not what LandXML allows.
class ImportError : public std::runtime_error
{
public:
    ImportError(uint64_t ordinal, const std::string& what)
        : std::runtime_error(what), m_ordinal(ordinal)
    {
    }
    uint64_t Ordinal() const { return m_ordinal; }

private:
    uint64_t m_ordinal;
};

struct SImport
{
    CZelPtr<CZelObjects> objects;
    std::vector<SNotice> skipped;
};

// The root element: "LandXML" in the LandXML 1.2 namespace or in none; an empty node for a
// document that is not LandXML 1.2.
XmlNode LandXmlRoot(const XmlTree& tree);

// Reads the document below its root. Throws ImportError.
SImport ReadLandXml(const XmlNode& root);

} // namespace QorZel::LandXml
