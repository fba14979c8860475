/*
 * Writes the point, direction and height at chainages of one alignment as CSV rows. The alignment,
 * its range and the typed chainages are checked before the header goes out, so a refused command
 * writes no rows. From then on a value that cannot be computed stops nothing: Rows leaves its cell
 * empty, reports the place and remembers the failure for the exit code. The records are turned
 * into a plan and a profile once, and the rows read both.
 */
#include "zel/Locate.h"

#include "geometry/Angles.h"
#include "platform/CodePage.h"
#include "zel/Failure.h"
#include "zel/Load.h"
#include "zel/Road.h"
#include "zel/Text.h"
#include "zel/Zel.h"

#include <cmath>
#include <optional>
#include <set>

namespace QorZel::Zel {
namespace {

// A chainage typed this close to the alignment's ends counts as the end: files hold six
// decimals, and the end is a sum of lengths.
constexpr double kEndTolerance = 1e-6;

// The alignment's first gradient, or the one named.
const CZelGradient* FindGradient(const std::string& path, const CZelAlignment& alignment,
                                 const std::string& label, const std::optional<std::string>& typed)
{
    // Null comes back only when no name was typed and the alignment has no gradients; the height
    // column then stays empty without counting as a failure.
    if (!typed)
        return alignment.gradients.empty() ? nullptr : alignment.gradients.front().Get();
    if (const CZelGradient* gradient = FindNamed(alignment.gradients, *typed))
        return gradient;
    Fail(path + ": " + label + " has no gradient " + Quoted(*typed) + "; it has " +
         NameList(alignment.gradients));
}

std::vector<double> TypedChainages(const SOptions& options)
{
    std::vector<double> chainages;
    // Operands 0 and 1 are the file and the alignment. The list may end up empty, as rows can also
    // come from options.every.
    for (size_t i = 2; i < options.operands.size(); ++i) {
        std::optional<double> chainage = ParseNumberArgument(options.operands[i]);
        if (!chainage)
            Fail("not a chainage: " + Quoted(options.operands[i]));
        chainages.push_back(*chainage);
    }
    return chainages;
}

void CheckRange(const std::string& path, const std::string& label,
                const Geometry::PlanAlignment& plan)
{
    double begin = plan.BeginChainage();
    double end = plan.EndChainage();
    // NaN bounds must be caught here: comparisons with NaN are false, so CheckChainages would let
    // any chainage through.
    if (!std::isfinite(begin) || !std::isfinite(end) || end < begin)
        Fail(path + ": " + label + ": its chainages cannot be computed (zel check " + path +
             " tells why)");
}

// Every chainage inside the alignment, before a row is written; one a hair beyond an end is
// taken as that end.
void CheckChainages(const std::string& path, const std::string& label,
                    const Geometry::PlanAlignment& plan, std::vector<double>& chainages)
{
    double begin = plan.BeginChainage();
    double end = plan.EndChainage();
    for (double& chainage : chainages) {
        if (chainage < begin - kEndTolerance || chainage > end + kEndTolerance)
            Fail(path + ": chainage " + Number(chainage) + " is outside " + label + " (" +
                 Number(begin) + " to " + Number(end) + ")");
        // Changes the caller's list, so that the plan is asked only within its bounds. With an end
        // of 99.9999996 a typed 100 lies 4e-7 beyond it and becomes 99.9999996, while 100.00001 is
        // refused.
        chainage = std::min(std::max(chainage, begin), end);
    }
}

// Turns chainages into rows, one per Write. It keeps references to the path, label, alignment and
// plan, which must outlive it.
class Rows
{
public:
    Rows(const std::string& path, const std::string& label, const CZelAlignment& alignment,
         const Geometry::PlanAlignment& plan, const CZelGradient* gradient, Results& results,
         ByteSink& messages)
        : m_path(path), m_label(label), m_alignment(alignment), m_plan(plan), m_walker(plan),
          m_results(results), m_messages(messages)
    {
        if (gradient) {
            m_profile.emplace(ProfileOf(*gradient));
            m_gradientLabel = m_label + ", gradient " + Quoted(Utf8(gradient->name));
        }
        m_name = CsvField(Utf8(alignment.name));
    }

    void Write(double chainage)
    {
        // A row has the header's six fields whatever fails: with neither plan values nor a height,
        // chainage 12 of "A" gives "A,12.000000,,,,".
        std::string row = m_name + "," + Number(chainage) + ",";
        std::optional<size_t> element = m_walker.ElementAt(chainage);
        if (element && !m_plan.Element(*element).Computable()) {
            Missing(ElementLabel(*element), "cannot compute chainage " + Number(chainage));
            row += ",,";
        } else if (element) {
            Geometry::SPlanPose pose = m_plan.At(*element, chainage);
            std::string r = Number(pose.point.r);
            std::string h = Number(pose.point.h);
            std::string direction = Gon(Geometry::GonFromRadians(pose.bearing));
            // Number gives empty text for a value that is not finite, so a row can lack one
            // coordinate and still show the other.
            if (r.empty() || h.empty() || direction.empty())
                Missing(ElementLabel(*element), "cannot compute chainage " + Number(chainage));
            row += r + "," + h + "," + direction;
        } else {
            Missing(m_label, "chainage " + Number(chainage) + " lies in no element");
            row += ",,";
        }
        row.append(",").append(Height(chainage)).append("\n");
        m_results.Write(row);
    }

    bool Complete() const { return m_complete; }

private:
    std::string ElementLabel(size_t i) const
    {
        // The plan's index also serves for the records, because PlanAlignmentOf adds one element
        // per record in the same order. Messages count from 1.
        const CZelPolyElem& e = *m_alignment.alignmentPoly->elements[i];
        return m_label + ", element " + std::to_string(i + 1) + " (" + KindName(e) + ")";
    }

    // Told once for each place where something cannot be computed.
    void Missing(const std::string& where, const std::string& what)
    {
        m_complete = false;
        // The place alone is the key: if element 3 fails at chainages 10 and 20, only the first is
        // told, but both rows have empty cells.
        if (m_told.insert(where).second)
            m_messages.Write("zel: " + m_path + ": " + where + ": " + what + " (zel check " +
                             m_path + " tells why)\n");
    }

    std::string Height(double chainage)
    {
        if (!m_profile)
            return {};
        if (!m_profile->InOrder()) {
            Missing(m_gradientLabel, "its points are not in chainage order: no heights");
            return {};
        }
        // No height at this chainage is a plain empty cell; only a height that is not finite
        // counts as missing.
        std::optional<double> height = m_profile->HeightAt(chainage);
        if (height && !std::isfinite(*height))
            Missing(m_gradientLabel, "cannot compute the height at chainage " + Number(chainage));
        return height ? Number(*height) : std::string();
    }

    const std::string& m_path;
    const std::string& m_label;
    const CZelAlignment& m_alignment;
    const Geometry::PlanAlignment& m_plan;
    Geometry::PlanAlignment::Walker m_walker;
    std::optional<Geometry::Profile> m_profile;
    std::string m_gradientLabel;
    Results& m_results;
    ByteSink& m_messages;
    std::string m_name;
    std::set<std::string> m_told;
    bool m_complete = true;
};

} // namespace

int RunLocate(const SOptions& options, Results& results, ByteSink& messages, SpeedKit& kit,
              CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    // The alignment and gradient used below point into the document, so it must stay loaded until
    // the last row is written.
    document = LoadOrFail(path, false, kit).objects;
    const CZelAlignment& alignment = FindAlignment(path, *document, options.operands[1]);
    std::string label = "alignment " + Quoted(Utf8(alignment.name));
    if (!alignment.alignmentPoly)
        Fail(path + ": " + label + " has no horizontal alignment");
    const CZelGradient* gradient = FindGradient(path, alignment, label, options.gradient);
    Geometry::PlanAlignment plan = PlanAlignmentOf(*alignment.alignmentPoly);
    CheckRange(path, label, plan);
    std::vector<double> chainages = TypedChainages(options);
    CheckChainages(path, label, plan, chainages);
    results.Write("alignment,chainage,R,H,direction,height\n");
    Rows rows(path, label, alignment, plan, gradient, results, messages);
    for (double chainage : chainages)
        rows.Write(chainage);
    if (options.every) {
        // Each row from the begin, so no rounding adds up; the end closes the list.
        double begin = plan.BeginChainage();
        double end = plan.EndChainage();
        // From 0 to 25 by 10 this writes 0, 10 and 20, and the end adds 25. From 0 to 20 it stops
        // after 10, as 20 is within the tolerance of the end, which is then written once. The step
        // must be above 0, or the loop would stay at the begin.
        for (double k = 0;; ++k) {
            double chainage = begin + k * *options.every;
            if (!(chainage < end - kEndTolerance))
                break;
            rows.Write(chainage);
        }
        rows.Write(end);
    }
    return rows.Complete() ? kExitDone : kExitFailure;
}

} // namespace QorZel::Zel
