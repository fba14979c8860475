#include "draw/Drawing.h"
#include "draw/Plan.h"
#include "format/Document.h"
#include "platform/FileOutput.h"
#include "zel/Draw.h"
#include "zel/Zel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The drawings of the bypass sample as a browser shows them: Debian's chromium renders the SVG
// and the report to PNG, and the pixels where the alignment's computed points belong must be
// drawn in the colour of their element's kind.
namespace QorZel::Test {
namespace {

struct SImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const
    {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                    3];
    }
};

std::optional<SImage> ReadPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    SImage read;
    read.width = static_cast<int>(image.width);
    read.height = static_cast<int>(image.height);
    read.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr))
        return std::nullopt;
    return read;
}

// The colours of the element kinds in the drawings' style.
struct SColour
{
    int r, g, b;
};
const SColour kKindColours[] = {{0x21, 0x66, 0xac}, {0xd6, 0x60, 0x4d}, {0x1a, 0x98, 0x50}};

bool Near(const unsigned char* pixel, const SColour& c)
{
    return std::abs(pixel[0] - c.r) + std::abs(pixel[1] - c.g) + std::abs(pixel[2] - c.b) < 60;
}

// Whether the colour is drawn within two pixels of (x, y).
bool DrawnNear(const SImage& image, double x, double y, const SColour& colour, int reach = 2)
{
    int cx = static_cast<int>(std::lround(x));
    int cy = static_cast<int>(std::lround(y));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            int px = cx + dx;
            int py = cy + dy;
            if (px >= 0 && py >= 0 && px < image.width && py < image.height &&
                Near(image.At(px, py), colour))
                return true;
        }
    }
    return false;
}

class Browser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* named = std::getenv("CHROMIUM");
        m_chromium = named && *named ? named : "chromium";
        // Only where chromium cannot run at all; make test installs it.
        std::string probe =
            "HOME=" + m_dir.Path() + " " + m_chromium + " --version >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0)
            GTEST_SKIP() << "chromium cannot run here (" << m_chromium
                         << " --version failed); make test installs Debian's chromium";
        m_path = SourcePath("examples/nordheim-bypass.zel");
        SpeedKit plain;
        m_objects = LoadZelFile(m_path, plain);
        m_road = Zel::DrawnRoadOf(m_path, *m_objects, std::nullopt, false);
    }

    // A page rendered in a window of that size, with a profile of its own; the run waits for
    // the page to load, so nothing here depends on time.
    SImage Render(const std::string& file, int width, int height)
    {
        std::string png = m_dir.File("shot.png");
        std::string command = "HOME=" + m_dir.Path() + " timeout 300 " + m_chromium +
                              " --headless --no-sandbox --disable-gpu --disable-quic "
                              "--no-first-run --disable-background-networking "
                              "--disable-component-update --disable-sync --user-data-dir=" +
                              m_dir.File("profile-" + std::to_string(m_renders++)) +
                              " --force-device-scale-factor=1 --hide-scrollbars --window-size=" +
                              std::to_string(width) + "," + std::to_string(height) +
                              " --screenshot=" + png + " file://" + file + " >" +
                              m_dir.File("chromium.log") + " 2>&1";
        int status = std::system(command.c_str());
        std::optional<SImage> image = ReadPng(png);
        EXPECT_TRUE(image) << "chromium gave no picture (status " << status << "):\n"
                           << ReadFileBytes(m_dir.File("chromium.log"));
        return image.value_or(SImage());
    }

    struct SPlacedPoint
    {
        Draw::SPixel at;
        size_t kind;
        double chainage;
    };

    // Every 5 m of the alignment where the plan view puts it.
    std::vector<SPlacedPoint> PlanPoints(const Draw::SPlanView& view, double step = 5.0)
    {
        const Geometry::PlanAlignment& plan = *m_road.alignments.at(0).plan;
        std::vector<SPlacedPoint> points;
        for (double c = plan.BeginChainage(); c <= plan.EndChainage(); c += step) {
            size_t i = *plan.ElementAt(c);
            points.push_back(
                {view.At(plan.At(i, c).point), static_cast<size_t>(plan.Element(i).Kind()), c});
        }
        return points;
    }

    size_t Drawn(const SImage& image, const std::vector<SPlacedPoint>& points, double dx, double dy)
    {
        size_t drawn = 0;
        for (const SPlacedPoint& p : points)
            drawn += DrawnNear(image, p.at.x + dx, p.at.y + dy, kKindColours[p.kind]);
        return drawn;
    }

    TempDir m_dir;
    std::string m_chromium;
    std::string m_path;
    CZelPtr<CZelObjects> m_objects;
    Draw::SDrawnRoad m_road;
    int m_renders = 0;
};

TEST_F(Browser, TheSvgShowsEveryPointOfTheAlignmentInItsElementsColour)
{
    std::string svg = m_dir.Write("bypass.svg", Draw::DrawingSvg(m_road));
    SImage image = Render(svg, 960, 1400);
    ASSERT_EQ(image.width, 960);
    Draw::SPlanView view = Draw::PlanViewOf(m_road, Draw::kDrawingWidth, Draw::kPlanHeight);
    std::vector<SPlacedPoint> points = PlanPoints(view);
    ASSERT_GT(points.size(), 600u);
    for (const SPlacedPoint& p : points)
        EXPECT_TRUE(DrawnNear(image, p.at.x, p.at.y + Draw::kDrawingTitle, kKindColours[p.kind]))
            << "chainage " << p.chainage << " at " << p.at.x << ", " << p.at.y;
    // And not everywhere: 30 pixels beside the alignment no element is drawn.
    const Geometry::PlanAlignment& plan = *m_road.alignments[0].plan;
    size_t beside = 0;
    for (const SPlacedPoint& p : points) {
        size_t i = *plan.ElementAt(p.chainage);
        double bearing = plan.At(i, p.chainage).bearing;
        double x = p.at.x + 30.0 * std::cos(bearing);
        double y = p.at.y + Draw::kDrawingTitle + 30.0 * std::sin(bearing);
        bool any = false;
        for (const SColour& c : kKindColours)
            any = any || DrawnNear(image, x, y, c, 0);
        beside += any;
    }
    EXPECT_LT(beside, points.size() / 50);
}

// The report places its plan where the page's flow puts it: found by the points of every
// 100 m, then every 5 m must be drawn there.
TEST_F(Browser, TheReportShowsThePlanWithEveryPointOfTheAlignment)
{
    std::string html = m_dir.File("bypass.html");
    StringSink out;
    StringSink err;
    ASSERT_EQ(Zel::RunZel({"report", m_path, "-o", html}, out, err), 0) << err.text;
    SImage image = Render(html, 1000, 2600);
    ASSERT_EQ(image.width, 1000);
    Draw::SPlanView view = Draw::PlanViewOf(m_road, Draw::kDrawingWidth, Draw::kPlanHeight);
    std::vector<SPlacedPoint> coarse = PlanPoints(view, 100.0);
    size_t best = 0;
    int bestX = 0;
    int bestY = 0;
    for (int dy = 0; dy < 1600; ++dy) {
        for (int dx = 0; dx < 40; ++dx) {
            size_t drawn = Drawn(image, coarse, dx, dy);
            if (drawn > best) {
                best = drawn;
                bestX = dx;
                bestY = dy;
            }
        }
    }
    ASSERT_EQ(best, coarse.size()) << "no place on the page shows the plan";
    for (const SPlacedPoint& p : PlanPoints(view))
        EXPECT_TRUE(DrawnNear(image, p.at.x + bestX, p.at.y + bestY, kKindColours[p.kind]))
            << "chainage " << p.chainage;
}

} // namespace
} // namespace QorZel::Test
