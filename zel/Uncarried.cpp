/*
 * Compares an XML tree with a table of what the readers look at and collects what the table leaves
 * out. WalkRoot starts the path, Walk notes an element's unread attributes and hands each child to
 * Enter, and Enter either notes the child or walks into it. An element that is noted is not
 * entered, so its own contents give no entries. Two stacks, m_names and m_indexes, hold the path
 * to the current element and must grow and shrink together; Note turns them into text at the first
 * find of a kind.
 */
#include "zel/Uncarried.h"

#include "zel/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace QorZel::Zel {
namespace {

// The names of a ZEL file, elements and attributes alike.
enum Name : int
{
    // Each value from 0 up is both an index into kNames and a bit number in Names, so the enum and
    // that array must keep the same order. NOther stands for a name that is not in the list and
    // has no bit.
    NOther = -1,
    NObjects,
    NVersion,
    NLastModified,
    NTime,
    NDate,
    NSource,
    NFilename,
    NUid,
    NProjectname,
    NSystem,
    NRoadConstruction,
    NInfrastructure,
    NAlignments,
    NAlignment,
    NFullname,
    NName,
    NRevNo,
    NAlignmentPoly,
    NBeginChainage,
    NStyleid,
    NPolyElem,
    NType,
    NDirection,
    NLength,
    NCoord2D,
    NR,
    NH,
    NRadius,
    NEndRadius,
    NParameter,
    NCrossSects,
    NCrossSect,
    NCSStation,
    NCSHorizon,
    NCSPoint,
    NOffSet,
    NHeight,
    NCSComments,
    NCSComment,
    NComment,
    NLongSects,
    NLongSect,
    NLongSectElem,
    NChainage,
    NGradients,
    NGradient,
    NGradElem,
    // Must not exceed 64, the bits of Names; the 47 names now take bits 0 to 46.
    NCount,
};

const std::array<const char*, NCount> kNames = {
    "objects",
    "Version",
    "LastModified",
    "time",
    "date",
    "Source",
    "filename",
    "UID",
    "projectname",
    "system",
    "RoadConstruction",
    "Infrastructure",
    "Alignments",
    "Alignment",
    "fullname",
    "name",
    "RevNo",
    "AlignmentPoly",
    "beginChainage",
    "styleid",
    "PolyElem",
    "type",
    "Direction",
    "Length",
    "Coord2D",
    "R",
    "H",
    "Radius",
    "EndRadius",
    "Parameter",
    "CrossSects",
    "CrossSect",
    "CSStation",
    "CSHorizon",
    "CSPoint",
    "OffSet",
    "Height",
    "CSComments",
    "CSComment",
    "Comment",
    "LongSects",
    "LongSect",
    "LongSectElem",
    "Chainage",
    "Gradients",
    "Gradient",
    "GradElem",
};

using Names = uint64_t;

// Bit n stands for name n: Set({NObjects, NLastModified}) is 1 + 4 = 5. NOther must not be passed,
// since a shift by -1 is undefined.
constexpr Names Set(std::initializer_list<Name> names)
{
    Names set = 0;
    for (Name n : names)
        set |= Names(1) << n;
    return set;
}

// The sign is tested before the shift, so NOther is in no set.
constexpr bool In(Names set, int name)
{
    return name >= 0 && ((set >> name) & 1u);
}

// What a reader looks at in an element: its attributes, the children it reads all of, and the
// children of which it reads only the first.
struct SRule
{
    Names attributes = 0;
    Names every = 0;
    Names first = 0;
};

// A child in neither set gets noted. PolyElem has no case because its rule depends on its type;
// Walk sends it to PolyElemRule, and here it would get the empty rule.
SRule RuleOf(int element)
{
    switch (element) {
    case NObjects:
        return {Set({NVersion}), 0,
                Set({NLastModified, NSource, NRoadConstruction, NInfrastructure})};
    case NLastModified:
        return {Set({NTime, NDate})};
    case NSource:
        return {Set({NFilename, NUid, NProjectname, NSystem})};
    case NRoadConstruction:
        return {0, 0, Set({NAlignments})};
    case NAlignments:
        return {0, Set({NAlignment})};
    case NAlignment:
        return {Set({NFullname, NUid, NName, NRevNo}), 0,
                Set({NAlignmentPoly, NCrossSects, NLongSects, NGradients})};
    case NAlignmentPoly:
        return {Set({NBeginChainage, NStyleid}), Set({NPolyElem})};
    case NCoord2D:
        return {Set({NR, NH})};
    case NCrossSects:
        return {0, Set({NCrossSect}), Set({NCSComments})};
    case NCrossSect:
        return {Set({NName, NUid}), Set({NCSStation})};
    case NCSStation:
        return {Set({NName}), 0, Set({NCSHorizon})};
    case NCSHorizon:
        return {Set({NName, NStyleid, NUid, NRevNo}), Set({NCSPoint})};
    case NCSPoint:
        return {Set({NOffSet, NHeight})};
    case NCSComments:
        return {0, Set({NCSComment})};
    case NCSComment:
        return {Set({NName, NComment})};
    case NLongSects:
        return {0, Set({NLongSect})};
    case NLongSect:
        return {Set({NUid, NName, NStyleid, NRevNo}), Set({NLongSectElem})};
    case NLongSectElem:
        return {Set({NChainage, NHeight})};
    case NGradients:
        return {0, Set({NGradient})};
    case NGradient:
        return {Set({NUid, NName, NStyleid, NRevNo}), Set({NGradElem})};
    case NGradElem:
        return {Set({NChainage, NHeight}), 0, Set({NRadius})};
    default:
        // "Infrastructure" and the elements whose text is a number: nothing inside is read.
        return {};
    }
}

// A PolyElem reads what its kind has.
SRule PolyElemRule(const char* type)
{
    // An absent or different type keeps this base rule, so a Radius in such a PolyElem is noted,
    // as is an EndRadius in an Arc.
    SRule rule{Set({NType}), 0, Set({NDirection, NLength, NCoord2D})};
    if (!type)
        return rule;
    if (std::strcmp(type, "Arc") == 0 || std::strcmp(type, "TransitionCurve") == 0)
        rule.first |= Set({NRadius});
    if (std::strcmp(type, "TransitionCurve") == 0)
        rule.first |= Set({NEndRadius, NParameter});
    return rule;
}

// The elements a ZEL file repeats, whose place in a path always shows.
constexpr Names kRepeated = Set({NAlignment, NPolyElem, NCrossSect, NCSStation, NCSPoint,
                                 NCSComment, NLongSect, NLongSectElem, NGradient, NGradElem});

class Walker
{
public:
    std::vector<SUncarried> Take() { return std::move(m_items); }

    void WalkRoot(const XmlNode& root)
    {
        m_names.push_back(root.Name());
        m_indexes.push_back(1);
        Walk(root, NObjects);
    }

private:
    // The name's number. The tree keeps each name once, so a name is known by where its text
    // lies, and most look-ups end at the first compare.
    int Classify(std::string_view name)
    {
        // The slot comes from the address: texts at 0x1000 and 0x1200 give 512 and 576, both slot
        // 0 of 64. They push each other out, which costs another search but gives no wrong answer,
        // because pointer and size are both compared. This holds only while the tree keeps its
        // texts in place.
        SCached& cached = m_cache[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % m_cache.size()];
        if (cached.text == name.data() && cached.size == name.size())
            return cached.name;
        auto found = std::find(kNames.begin(), kNames.end(), name);
        cached = {name.data(), name.size(),
                  found == kNames.end() ? NOther : static_cast<int>(found - kNames.begin())};
        return cached.name;
    }

    void Note(std::string what)
    {
        // The key takes a copy of what, so the text can still be moved into the item below. The
        // mapped value is the index the new item will get; unlike a pointer, it stays right when
        // m_items grows.
        auto [it, added] = m_index.try_emplace({m_alignment, what}, m_items.size());
        if (added)
            m_items.push_back({m_alignment, std::move(what), ElementPath(m_names, m_indexes), 0});
        ++m_items[it->second].count;
    }

    // Expects a real index in name, never NOther, because kNames is read with it; Enter sees to
    // that. The rules lead from element to element without a cycle, so the recursion ends after
    // nine levels (objects down to CSPoint) however deep the file nests.
    void Walk(const XmlNode& element, int name)
    {
        SRule rule = name == NPolyElem ? PolyElemRule(element.Attribute("type")) : RuleOf(name);
        std::string_view label = kNames[static_cast<size_t>(name)];
        XmlAttributeCursor attributes = element.Attributes();
        std::string_view attribute;
        const char* value = nullptr;
        while (attributes.Next(attribute, value)) {
            if (!In(rule.attributes, Classify(attribute)))
                Note("attribute " + Quoted(DisplayName(attribute)) + " of " + std::string(label));
        }
        XmlNode child = element.FirstElement();
        if (!child)
            return;
        std::array<uint64_t, NCount> seen{};
        std::map<std::string_view, uint64_t> others;
        for (; child; child = child.NextElement()) {
            std::string_view childName = child.Name();
            int known = Classify(childName);
            // Unread children are counted as well, each under its own name: in the order X, Y, X
            // the second X gets 2.
            uint64_t index = known >= 0 ? ++seen[static_cast<size_t>(known)] : ++others[childName];
            // Pushed before Enter, so the path of a noted element ends with that element, while
            // the path of a noted attribute ends with the element that carries it.
            m_names.push_back(childName);
            m_indexes.push_back(index);
            Enter(child, known, index, label, rule);
            m_names.pop_back();
            m_indexes.pop_back();
        }
    }

    void Enter(const XmlNode& child, int known, uint64_t index, std::string_view parent,
               const SRule& rule)
    {
        auto name = [&] { return Quoted(DisplayName(m_names.back())); };
        if (!In(rule.every, known) && !In(rule.first, known))
            return Note("element " + name() + " in " + std::string(parent));
        // Only read elements get this far. A second AlignmentPoly in an Alignment is noted here
        // and its PolyElems are not visited.
        if (In(rule.first, known) && index > 1)
            return Note("element " + name() + " in " + std::string(parent) +
                        " after the first one, which alone is read");
        if (known != NAlignment)
            return Walk(child, known);
        // Alignments are numbered from 0 in the order they are entered, and one with nothing to
        // note uses up a number too. Restoring the outer value puts later finds outside the
        // alignment back under kNoAlignment.
        size_t outer = m_alignment;
        m_alignment = m_nextAlignment++;
        Walk(child, known);
        m_alignment = outer;
    }

    struct SCached
    {
        const char* text = nullptr;
        size_t size = 0;
        int name = NOther;
    };

    std::array<SCached, 64> m_cache{};
    size_t m_alignment = SUncarried::kNoAlignment;
    size_t m_nextAlignment = 0;
    std::vector<std::string_view> m_names; // the tree's own, while it lives
    std::vector<uint64_t> m_indexes;
    std::map<std::pair<size_t, std::string>, size_t> m_index;
    std::vector<SUncarried> m_items;
};

} // namespace

// Both vectors must have the same length.
std::string ElementPath(const std::vector<std::string_view>& names,
                        const std::vector<uint64_t>& indexes)
{
    std::string path;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            path += "/";
        path += DisplayName(names[i]);
        auto known = std::find(kNames.begin(), kNames.end(), names[i]);
        bool repeated =
            known != kNames.end() && In(kRepeated, static_cast<int>(known - kNames.begin()));
        // The root never shows a place. A lone Alignment reads
        // objects/RoadConstruction/Alignments/Alignment[1], while Alignments itself shows a number
        // only from its second occurrence on.
        if (i > 0 && (repeated || indexes[i] > 1))
            path.append("[").append(std::to_string(indexes[i])).append("]");
    }
    return path;
}

// The entries own their strings, so they may outlive the tree; the views into the tree end with
// the walker.
std::vector<SUncarried> FindUncarried(const XmlNode& root)
{
    Walker walker;
    walker.WalkRoot(root);
    return walker.Take();
}

} // namespace QorZel::Zel
