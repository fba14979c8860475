#pragma once

#include "platform/FileOutput.h"
#include "zel/Text.h"
#include "zel/Zel.h"

#include "TestSupport.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Small ZEL files for zel's tests, built from their parts, and zel run in this process.
namespace QorZel::Test {

// Numbers as the fixtures write them: enough digits to carry a double; one too big for a double
// for an infinity, as every system's loader reads it.
inline std::string Num(double value)
{
    if (std::isinf(value))
        return value > 0 ? "1e999" : "-1e999";
    if (std::isnan(value))
        return "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string Element(const std::string& type, double r, double h, double directionGon,
                           double length, const std::string& more = "")
{
    return "<PolyElem type=\"" + type + "\"><Direction>" + Num(directionGon) +
           "</Direction><Length>" + Num(length) + "</Length><Coord2D R=\"" + Num(r) + "\" H=\"" +
           Num(h) + "\"/>" + more + "</PolyElem>";
}

inline std::string StraightElement(double r, double h, double directionGon, double length)
{
    return Element("Straight", r, h, directionGon, length);
}

inline std::string ArcElement(double r, double h, double directionGon, double length, double radius)
{
    return Element("Arc", r, h, directionGon, length, "<Radius>" + Num(radius) + "</Radius>");
}

inline std::string TransitionElement(double r, double h, double directionGon, double length,
                                     double radius, double endRadius, double parameter)
{
    return Element("TransitionCurve", r, h, directionGon, length,
                   "<Radius>" + Num(radius) + "</Radius><EndRadius>" + Num(endRadius) +
                       "</EndRadius><Parameter>" + Num(parameter) + "</Parameter>");
}

inline std::string Poly(const std::vector<std::string>& elements, double begin = 0.0)
{
    std::string poly = "<AlignmentPoly beginChainage=\"" + Num(begin) + "\">";
    for (const std::string& element : elements)
        poly += element;
    return poly + "</AlignmentPoly>";
}

// Chainage, height and a radius (0: none) per point.
struct SPointSpec
{
    double chainage;
    double height;
    double radius = 0.0;
};

inline std::string Gradients(const std::string& name, const std::vector<SPointSpec>& points)
{
    std::string text = "<Gradients><Gradient name=\"" + name + "\">";
    for (const SPointSpec& p : points) {
        text += "<GradElem Chainage=\"" + Num(p.chainage) + "\" Height=\"" + Num(p.height) + "\"";
        text += p.radius == 0.0 ? "/>" : "><Radius>" + Num(p.radius) + "</Radius></GradElem>";
    }
    return text + "</Gradient></Gradients>";
}

inline std::string LongSects(const std::string& name, const std::vector<SPointSpec>& points)
{
    std::string text = "<LongSects><LongSect name=\"" + name + "\">";
    for (const SPointSpec& p : points)
        text +=
            "<LongSectElem Chainage=\"" + Num(p.chainage) + "\" Height=\"" + Num(p.height) + "\"/>";
    return text + "</LongSect></LongSects>";
}

// A straight to the east from (1000, 2000), chainage 0 to 100: the plan most fixtures need.
inline std::string EastPlan()
{
    return Poly({StraightElement(1000, 2000, 100, 100)});
}

struct SZelRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// zel in this process, on a file made from the text.
class ZelFixture : public ::testing::Test
{
public:
    std::string File(const std::string& text, const std::string& name = "road.zel")
    {
        return m_dir.Write(name, text);
    }

    SZelRun Zel(const std::vector<std::string>& arguments)
    {
        StringSink out;
        StringSink err;
        SZelRun run;
        run.code = Zel::RunZel(arguments, out, err);
        run.out = out.text;
        run.err = err.text;
        return run;
    }

    // zel check on a file made from the text: its findings without the file's name before
    // them.
    SZelRun Check(const std::string& text, std::vector<std::string> options = {})
    {
        std::string path = File(text);
        options.insert(options.begin(), "check");
        options.push_back(path);
        SZelRun run = Zel(options);
        std::string prefix = path + ": ";
        for (size_t at = run.out.find(prefix); at != std::string::npos; at = run.out.find(prefix))
            run.out.erase(at, prefix.size());
        return run;
    }

    TempDir m_dir;
};

} // namespace QorZel::Test
