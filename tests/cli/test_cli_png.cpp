// The pictures of polycone-cli --png, read back with QImage: size, the
// polytope in the middle of a black square, the translucent box over the
// background with --cube, and no file at all when the cone is not drawn.
// The facet colours are random, so only facts that hold for every colour are
// checked, except under --seed, which makes the bytes repeat.

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(POLYCONE_SOURCE_DIR) / "examples";
const fs::path kWork = TEST_WORK_DIR;

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Runs polycone-cli with the arguments and returns its exit status; its
// standard output and error are dropped.
int RunCli(const std::string& args) {
    const std::string command = std::string(POLYCONE_CLI) + " " + args + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool IsBlack(QRgb p) {
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

class CliPng : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(kWork); }

    // Draws an example and reads the picture back.
    QImage Draw(const std::string& example, const std::string& options, const std::string& name) {
        const fs::path png = kWork / name;
        fs::remove(png);
        const int status =
            RunCli("--png " + Quoted(png) + " " + options + " " + Quoted(kExamples / example));
        EXPECT_EQ(status, 0) << example << " " << options;
        QImage image(QString::fromStdString(png.string()), "PNG");
        EXPECT_FALSE(image.isNull()) << "no PNG picture in " << png;
        return image;
    }
};

TEST_F(CliPng, CubeFillsTheMiddleOfABlackSquareOfTheGivenSize) {
    for (const int size : {496, 97}) {
        SCOPED_TRACE(size);
        const QImage image =
            Draw("cube.t!k", size == 496 ? "" : "--size " + std::to_string(size), "cube.png");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), size);
        EXPECT_EQ(image.height(), size);
        EXPECT_FALSE(IsBlack(image.pixel(size / 2, size / 2)));
        for (const int x : {0, size - 1})
            for (const int y : {0, size - 1})
                EXPECT_TRUE(IsBlack(image.pixel(x, y))) << x << ", " << y;
    }
}

TEST_F(CliPng, CubeOptionLaysTheBoxOverTheBackground) {
    // The box of a tetrahedron reaches beyond it: some background pixels of
    // the plain picture are lit by the box, and none stays lit without it.
    const QImage plain = Draw("orthant.t!k", "--size 160", "tetrahedron.png");
    const QImage boxed = Draw("orthant.t!k", "--size 160 --cube", "tetrahedron-box.png");
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(boxed.isNull());
    ASSERT_EQ(plain.size(), boxed.size());
    int litByTheBox = 0, lostByTheBox = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool before = !IsBlack(plain.pixel(x, y)), after = !IsBlack(boxed.pixel(x, y));
            litByTheBox += !before && after;
            lostByTheBox += before && !after;
        }
    EXPECT_GT(litByTheBox, 100);
    EXPECT_EQ(lostByTheBox, 0);
}

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CliPng, SeedRepeatsTheColoursByteForByte) {
    // Drawn from the clock, two runs a moment apart differ in their colours;
    // drawn from a seed they are the same file, and another seed paints the
    // same pixels in other colours.
    auto bytes = [&](const std::string& seed, const std::string& name) {
        Draw("cube.t!k", "--size 64 --seed " + seed, name);
        return FileBytes(kWork / name);
    };
    const std::string first = bytes("7", "seed-a.png"), again = bytes("7", "seed-b.png");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    const std::string largest = bytes("4294967295", "seed-c.png");
    EXPECT_NE(largest, first);
    const QImage a(QString::fromStdString((kWork / "seed-a.png").string()), "PNG");
    const QImage c(QString::fromStdString((kWork / "seed-c.png").string()), "PNG");
    ASSERT_EQ(a.size(), c.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(IsBlack(a.pixel(x, y)), IsBlack(c.pixel(x, y))) << x << ", " << y;
}

TEST_F(CliPng, ConeThatIsNotDrawnLeavesNoPictureAndKeepsAnOldOne) {
    const fs::path png = kWork / "kept.png";
    std::ofstream(png, std::ios::binary) << "an older file";
    EXPECT_EQ(RunCli("--png " + Quoted(png) + " " + Quoted(kExamples / "wedge-with-lines.t!k")), 1);
    EXPECT_EQ(FileBytes(png), "an older file");

    const fs::path none = kWork / "none.png";
    fs::remove(none);
    EXPECT_EQ(RunCli("--png " + Quoted(none) + " " + Quoted(kExamples / "square-cone-r3.t!k")), 1);
    EXPECT_FALSE(fs::exists(none));
}

} // namespace
