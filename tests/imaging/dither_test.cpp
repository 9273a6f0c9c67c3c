/*
 * Tests the ordered dithers, the three classic error diffusions and their held form, which keeps a
 * pixel's previous colour when its value is near the cut. The kernels are called directly on gray
 * images through ordered, classic and held, and the complete path from a colour source through run
 * or HeldRun. Small fields are checked against art worked out beforehand, larger ones by counting
 * light pixels or comparing two computed images. HeldRun carries state from frame to frame, so the
 * order of its calls and their counters matter. The closing Dither tests put each entry of
 * kDithers through the same checks of output, mark and source handling.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/classic_diffusion.h"
#include "imaging/frame_mark.h"
#include "imaging/ordered_dither.h"
#include "tests/imaging/imaging_fixtures.h"
#include "tests/support/art_frame.h"

namespace {

using fixtures::artOf;
using fixtures::grayOf;
using fixtures::randomImage;
using fixtures::sameImage;
using fixtures::uniformBgr;

struct NamedFn {
    const char* name;
    BinariseAlgorithm fn;
};
// The Dither tests at the end loop over this table, so an algorithm added here is put through all
// of them. They expect the output not to depend on the counter or g, which a four-direction scan
// would not meet.
const NamedFn kDithers[] = {
    {"Bayer 2x2", BinariseAlgorithm::Ordered2x2},
    {"Bayer 4x4", BinariseAlgorithm::Ordered4x4},
    {"Bayer 8x8", BinariseAlgorithm::Ordered8x8},
    {"Floyd-Steinberg", BinariseAlgorithm::FloydSteinberg},
    {"Atkinson", BinariseAlgorithm::Atkinson},
    {"Sierra Lite", BinariseAlgorithm::SierraLite},
};

// Starts from an empty output, so the algorithm has to allocate it. A failing result code is
// reported without stopping the test, and the image is returned either way.
cv::Mat run(BinariseAlgorithm fn, const cv::Mat& source, uint32_t counter, double g, double T) {
    cv::Mat out;
    EXPECT_EQ(binariseWith(algorithmOf(fn), source, out, counter, g, T), 0);
    return out;
}

// The expected output for a flat source, and with a value such as 77 also a way to find which
// pixels the mark covers.
cv::Mat markedUniform(int width, int height, int value) {
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(value));
    stampMark(m, 1, 1);
    return m;
}

// The output is made at the input's size beforehand and filled with 77, which is neither 0 nor
// 255, so a cell the kernel skipped does not hold a value it should have written.
cv::Mat ordered(const cv::Mat& gray, int size, double T) {
    cv::Mat out(gray.size(), CV_8UC1, cv::Scalar(77));
    orderedDitherGray(gray, out, size, T);
    return out;
}

// Prefilled with 77 for the same reason as in ordered. Only the cut is a parameter, as these
// kernels take neither a counter nor g.
cv::Mat classic(const cv::Mat& gray, ClassicKernel kernel, double T) {
    cv::Mat out(gray.size(), CV_8UC1, cv::Scalar(77));
    diffuseClassicGray(gray, out, kernel, T);
    return out;
}

// Puts a slash between rows and none before the first, so that a column fits in one string.
std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : "/") + r;
    return s;
}

// ---- Bayer matrices -------------------------------------------------------------

template <int N>
std::vector<std::vector<int>> rowsOf(const std::array<std::array<uint8_t, N>, N>& m) {
    // Widening the bytes to int lets the rows be compared with plain tables and makes a failure
    // print numbers rather than characters.
    std::vector<std::vector<int>> rows;
    for (const auto& r : m) rows.emplace_back(r.begin(), r.end());
    return rows;
}

// Each matrix follows from the one half its size: multiply it by 4 and add 0, 2, 3 or 1 for the
// top left, top right, bottom left and bottom right quarter. From {0, 2}, {3, 1} the top left
// quarter of the 4x4 is {0, 8}, {12, 4}, and the top right is {2, 10}, {14, 6}.
TEST(BayerMatrix, AreTheRecursiveIndexMatrices) {
    const std::vector<std::vector<int>> m2 = {{0, 2}, {3, 1}};
    const std::vector<std::vector<int>> m4 = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const std::vector<std::vector<int>> m8 = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    EXPECT_EQ(rowsOf<2>(bayerMatrix<2>()), m2);
    EXPECT_EQ(rowsOf<4>(bayerMatrix<4>()), m4);
    EXPECT_EQ(rowsOf<8>(bayerMatrix<8>()), m8);
}

// Catches an index that is missing or repeated, either of which would give a tile two equal cuts
// and a gap in its tones. The 16x16 matrix has no table above, so this is its check here.
TEST(BayerMatrix, EachIsAPermutationOfItsIndices) {
    auto indices = [](const auto& rows) {
        std::multiset<int> s;
        for (const auto& r : rows) s.insert(r.begin(), r.end());
        return s;
    };
    auto range = [](int n) {
        std::multiset<int> s;
        for (int i = 0; i < n; ++i) s.insert(i);
        return s;
    };
    EXPECT_EQ(indices(rowsOf<2>(bayerMatrix<2>())), range(4));
    EXPECT_EQ(indices(rowsOf<4>(bayerMatrix<4>())), range(16));
    EXPECT_EQ(indices(rowsOf<8>(bayerMatrix<8>())), range(64));
    EXPECT_EQ(indices(rowsOf<16>(bayerMatrix<16>())), range(256));
}

// ---- Ordered dither -------------------------------------------------------------

// Cuts at T = 128, floor((2i + 1) * 255 / (2 N^2)):
//   2x2: 31 95 159 223
//   4x4: 7 23 39 55 71 87 103 119 135 151 167 183 199 215 231 247
//   8x8: 1 5 9 13 ... 125 | 129 ... 249 253
TEST(OrderedDither, GoldenFields) {
    // The left half holds values one above the four 2x2 cuts and the right half the cuts
    // themselves, laid out as the matrix places them: 31 and 159 over 223 and 95. Raising or
    // lowering T by 1 moves the cuts by 1, which turns the whole field dark or light.
    const cv::Mat edges = grayOf({{32, 160, 31, 159}, {224, 96, 223, 95}});
    const cv::Mat g128x4(4, 4, CV_8UC1, cv::Scalar(128));
    const cv::Mat g64x4(4, 4, CV_8UC1, cv::Scalar(64));
    const cv::Mat g191x4(4, 4, CV_8UC1, cv::Scalar(191));
    const cv::Mat g128odd(3, 5, CV_8UC1, cv::Scalar(128));
    const cv::Mat g128x8(2, 8, CV_8UC1, cv::Scalar(128));
    const cv::Mat g2x8(8, 8, CV_8UC1, cv::Scalar(2));
    const cv::Mat g253x8(8, 8, CV_8UC1, cv::Scalar(253));
    struct Case {
        const char* name;
        const cv::Mat& gray;
        int size;
        double T;
        std::vector<std::string> expected;
    };
    // A pixel lights when its gray is above the cut of its cell. In the top row of the 4x4 the
    // indices 0, 8, 2, 10 have cuts 7, 135, 39, 167, so gray 128 gives ".#.#". In the 8x8 gray 2
    // passes only the lowest cut, 1, in the top left cell, and gray 253 fails only at the highest,
    // 253, in the bottom left.
    const Case cases[] = {
        // One above each cut lights, the cut itself does not.
        {"2x2 at the cuts", edges, 2, 128, {"..##", "..##"}},
        {"2x2 fraction of T dropped", edges, 2, 128.9, {"..##", "..##"}},
        {"2x2 cuts one up", edges, 2, 129, {"####", "####"}},
        {"2x2 cuts one down", edges, 2, 127, {"....", "...."}},
        {"2x2 tiles an odd frame", g128odd, 2, 128, {".#.#.", "#.#.#", ".#.#."}},
        {"4x4 half", g128x4, 4, 128, {".#.#", "#.#.", ".#.#", "#.#."}},
        {"4x4 quarter", g64x4, 4, 128, {".#.#", "####", ".#.#", "####"}},
        {"4x4 three quarters", g191x4, 4, 128, {"....", "#.#.", "....", "#.#."}},
        {"8x8 half", g128x8, 8, 128, {".#.#.#.#", "#.#.#.#."}},
        {"8x8 one in 64",
         g2x8,
         8,
         128,
         {".#######", "########", "########", "########", "########", "########", "########",
          "########"}},
        {"8x8 all but one",
         g253x8,
         8,
         128,
         {"........", "........", "........", "........", "........", "........", "........",
          "#......."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(artOf(ordered(c.gray, c.size, c.T)), c.expected) << c.name;
}

TEST(OrderedDither, UniformGrayLightsItsShareOfEveryTile) {
    // On a flat field the light cells of a tile are the cuts below the gray, so lightPerTile can
    // be counted from the list of cuts. For 4x4 and gray 64 these are 7, 23, 39 and 55, which
    // makes 4.
    struct Case {
        int size, gray;
        double T;
        int lightPerTile;
    };
    // T moves the cuts by trunc(T) - 128. At T 1 they drop by 127, so for the 4x4 the eight from 7
    // to 119 fall below 0 and black lights there; at 256 they rise by 128, and the same eight end
    // at 135 to 247, below white.
    const Case cases[] = {
        {2, 0, 128, 0},
        {2, 31, 128, 0},
        {2, 32, 128, 1},
        {2, 96, 128, 2},
        {2, 128, 128, 2},
        {2, 160, 128, 3},
        {2, 223, 128, 3},
        {2, 224, 128, 4},
        {2, 255, 128, 4},
        {4, 7, 128, 0},
        {4, 8, 128, 1},
        {4, 64, 128, 4},
        {4, 127, 128, 8},
        {4, 136, 128, 9},
        {4, 247, 128, 15},
        {4, 248, 128, 16},
        {8, 1, 128, 0},
        {8, 2, 128, 1},
        {8, 127, 128, 32},
        {8, 128, 128, 32},
        {8, 253, 128, 63},
        {8, 254, 128, 64},
        // T as a bias: at 1 black lights the cuts below 127, at 256 white the same.
        {4, 0, 1, 8},
        {4, 255, 256, 8},
        {2, 255, 1, 4},
        {2, 0, 256, 0},
        // Far outside the slider range everything is one colour.
        {8, 255, 1e9, 0},
        {8, 0, -1e9, 64},
    };
    for (const auto& c : cases) {
        // A side of 16 is a multiple of 2, 4 and 8, so the frame holds whole tiles: 64, 16 or 4 of
        // them. A partial tile would break the multiplication below.
        const cv::Mat gray(16, 16, CV_8UC1, cv::Scalar(c.gray));
        const int tiles = 256 / (c.size * c.size);
        EXPECT_EQ(cv::countNonZero(ordered(gray, c.size, c.T)), c.lightPerTile * tiles)
            << c.size << "x" << c.size << " gray " << c.gray << " T " << c.T;
    }
}

// The top left cell has index 0, whose cut at T 128 is floor(255 / (2 N^2)): 31, 7 and 1 for the
// three sizes. The two grays on either side of it pin down both the cell used and the strict
// comparison.
TEST(OrderedDither, OnePixelFramesUseTheFirstCell) {
    struct Case {
        BinariseAlgorithm fn;
        int dark, light;  // the highest gray left dark, the lowest lit
    };
    const Case cases[] = {{BinariseAlgorithm::Ordered2x2, 31, 32},
                          {BinariseAlgorithm::Ordered4x4, 7, 8},
                          {BinariseAlgorithm::Ordered8x8, 1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.fn, uniformBgr(1, 1, c.dark), 0, 0, 128).at<uint8_t>(0, 0), 0);
        EXPECT_EQ(run(c.fn, uniformBgr(1, 1, c.light), 0, 0, 128).at<uint8_t>(0, 0), 255);
    }
}

// ---- Classic diffusions ---------------------------------------------------------

// Worked by hand from the weights in imaging/classic_diffusion.h. The 2x2 fields
// need the share that takes the rest (trunc alone leaves the lit cell at 126 or
// 127); the 2x1 rows need negative shares truncated toward zero (floor leaves
// the second cell at 127).
TEST(ClassicDiffusion, GoldenFields) {
    // In fsRest the 100 passes 43 ahead and 31 down, and its diagonal share is the rest, 100 - 43
    // - 18 - 31 = 8, where truncating 1/16 would give 6. The 43 passes 13 down, so the last cell
    // reaches 107 + 8 + 13 = 128 and just lights. In sierraRest the 50 arriving at the second cell
    // splits into 25, 12 and a rest of 13, and 115 + 13 is 128 again.
    const cv::Mat g60(3, 4, CV_8UC1, cv::Scalar(60));
    const cv::Mat g100(3, 4, CV_8UC1, cv::Scalar(100));
    const cv::Mat fsRest = grayOf({{100, 0}, {0, 107}});
    const cv::Mat sierraRest = grayOf({{100, 0}, {0, 115}});
    // In these rows 200 lights and leaves -55. The shares ahead are -24, -6 and -27 after
    // truncation, and each second cell is chosen to land exactly on 128, so rounding one unit
    // further down would turn it dark.
    const cv::Mat fsNegative = grayOf({{200, 152}});
    const cv::Mat atkinsonNegative = grayOf({{200, 134}});
    const cv::Mat sierraNegative = grayOf({{200, 155}});
    struct Case {
        const char* name;
        const cv::Mat& gray;
        ClassicKernel kernel;
        std::vector<std::string> expected;
    };
    using K = ClassicKernel;
    const Case cases[] = {
        // Row 1 runs right to left; scanned left to right it would read "#.#.".
        {"Floyd-Steinberg 60", g60, K::FloydSteinberg, {"####", "##.#", "#.##"}},
        {"Atkinson 100", g100, K::Atkinson, {"###.", "..##", "##.#"}},
        {"Sierra Lite 100", g100, K::SierraLite, {"#.##", ".##.", "#.#."}},
        {"Floyd-Steinberg rest", fsRest, K::FloydSteinberg, {"##", "#."}},
        {"Sierra Lite rest", sierraRest, K::SierraLite, {"##", "#."}},
        {"Floyd-Steinberg negative", fsNegative, K::FloydSteinberg, {".."}},
        {"Atkinson negative", atkinsonNegative, K::Atkinson, {".."}},
        {"Sierra Lite negative", sierraNegative, K::SierraLite, {".."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(artOf(classic(c.gray, c.kernel, 128)), c.expected) << c.name;
}

// Rows and columns through the whole BinariseAlgorithm: the mark has nothing to draw
// on them.
TEST(ClassicDiffusion, GoldenRowsAndColumns) {
    struct Case {
        const char* name;
        BinariseAlgorithm fn;
        int width, height, gray;
        std::string expected;  // rows joined by '/'
    };
    // Atkinson passes an eighth to each of the next two cells in line, so the row goes 100, 112,
    // 126 and then 100 + 14 + 15 = 129, the first to light. The column follows the same numbers.
    // Sierra Lite's column goes 100, 125, 132, its second cell passing down 125 - 62 - 31 = 32.
    const Case cases[] = {
        {"Floyd-Steinberg 6x1", BinariseAlgorithm::FloydSteinberg, 6, 1, 100, "#.##.#"},
        {"Atkinson 6x1", BinariseAlgorithm::Atkinson, 6, 1, 100, "###.##"},
        {"Sierra Lite 6x1", BinariseAlgorithm::SierraLite, 6, 1, 100, "#.##.#"},
        // A column passes only the straight-down share: 5/16, 1/8 (twice), and
        // the rest after 1/2 and 1/4.
        {"Floyd-Steinberg 1x4", BinariseAlgorithm::FloydSteinberg, 1, 4, 100, "#/./#/#"},
        {"Atkinson 1x4", BinariseAlgorithm::Atkinson, 1, 4, 100, "#/#/#/."},
        {"Sierra Lite 1x4", BinariseAlgorithm::SierraLite, 1, 4, 100, "#/#/./#"},
    };
    for (const auto& c : cases) {
        const cv::Mat out = run(c.fn, uniformBgr(c.width, c.height, c.gray), 0, 16, 128);
        EXPECT_EQ(joined(artOf(out)), c.expected) << c.name;
    }
}

// A single pixel receives no error, so the result shows the cut alone: lit when the gray is at
// least trunc(T). The last two cases lie far outside the gray range, and 1e12 does not even fit in
// a 32-bit int, yet the pixel must still come out dark.
TEST(ClassicDiffusion, LightsAtTheIntegerPartOfT) {
    struct Case {
        int gray;
        double T;
        int expected;
    };
    const Case cases[] = {
        {128, 128, 255}, {127, 128, 0},   {128, 128.9, 255}, {128, 129, 0},   {1, 1, 255},
        {0, 1, 0},       {255, 255, 255}, {255, 256, 0},     {0, -2000, 255}, {255, 1e12, 0},
    };
    const BinariseAlgorithm fns[] = {BinariseAlgorithm::FloydSteinberg, BinariseAlgorithm::Atkinson,
                                     BinariseAlgorithm::SierraLite};
    for (BinariseAlgorithm fn : fns)
        for (const auto& c : cases)
            EXPECT_EQ(run(fn, uniformBgr(1, 1, c.gray), 0, 16, c.T).at<uint8_t>(0, 0), c.expected)
                << "gray " << c.gray << " T " << c.T;
}

// Floyd-Steinberg and Sierra Lite pass on every unit of error, so a uniform
// field keeps its tone; only the error leaving at the frame's edges is lost,
// less than one pixel's worth per row. Shares that merely truncated would lose
// up to 3 units a pixel: gray 2 would stay black and gray 253 white.
TEST(ClassicDiffusion, ConservingKernelsKeepTheToneOfUniformGray) {
    constexpr int kSide = 128;
    for (ClassicKernel kernel : {ClassicKernel::FloydSteinberg, ClassicKernel::SierraLite})
        for (int gray : {2, 8, 24, 64, 128, 192, 231, 247, 253}) {
            // The tolerance of 128 pixels, one per row, is just tight enough for the extremes.
            // Gray 2 should light 2 / 255 * 16384 = 128.5 pixels, so an all-black field misses by
            // 128.5 and fails; gray 253 fails in the same way if it comes out all white.
            const cv::Mat field(kSide, kSide, CV_8UC1, cv::Scalar(gray));
            const int light = cv::countNonZero(classic(field, kernel, 128));
            EXPECT_NEAR(light, gray / 255.0 * kSide * kSide, kSide)
                << "kernel " << static_cast<int>(kernel) << " gray " << gray;
        }
}

// Atkinson passes on 6/8 of each error: a dark cell settles at v = g + 6 v / 8,
// i.e. 4 g, so gray 24 never reaches 128 and stays black (white likewise),
// while mid gray still comes out about half lit.
TEST(ClassicDiffusion, AtkinsonClipsShadowsAndHighlightsButKeepsMidGray) {
    struct Case {
        int gray;
        double low, high;  // bounds of the light fraction
    };
    // For gray 231 the shortfall from white is 24 and settles at 4 * 24 = 96, so the value stays
    // near 255 - 96 = 159, above the cut. The bounds for 24 and 231 therefore allow no stray
    // pixel, while mid gray gets a margin of 5 % each way.
    const Case cases[] = {{24, 0, 0}, {231, 1, 1}, {128, 0.45, 0.55}};
    for (const auto& c : cases) {
        const cv::Mat field(128, 128, CV_8UC1, cv::Scalar(c.gray));
        const double light =
            cv::countNonZero(classic(field, ClassicKernel::Atkinson, 128)) / (128.0 * 128.0);
        EXPECT_GE(light, c.low) << "gray " << c.gray;
        EXPECT_LE(light, c.high) << "gray " << c.gray;
    }
}

// ---- Held diffusion -------------------------------------------------------------

const ClassicKernel kKernels[] = {ClassicKernel::FloydSteinberg, ClassicKernel::Atkinson,
                                  ClassicKernel::SierraLite};

// A run's binariser, holding with algorithm and band.
struct HeldRun {
    // The parameters keep a pointer to what algorithmOf returns, so that object has to outlive
    // this one. Both members are open to the tests, which change params in the middle of a run or
    // reset the binariser.
    HeldRun(BinariseAlgorithm algorithm, int band) {
        params.algorithm = &algorithmOf(algorithm);
        params.holdBand = band;
    }
    // T is set anew for each frame, while the algorithm and band stay as last set. The frame to
    // hold against lives in the binariser, so calls on one HeldRun depend on those before them.
    int operator()(const cv::Mat& source, cv::Mat& out, uint32_t counter, double T) {
        params.threshold = T;
        return binariser.frame(source, out, counter, params);
    }
    OutputParams params;
    Binariser binariser;
};

// Calls the held kernel with the previous frame given by hand and the cut fixed at 128, so a test
// controls what is held without running frames through a Binariser.
cv::Mat held(const cv::Mat& gray, const cv::Mat& previous, ClassicKernel kernel, int band) {
    cv::Mat out(gray.size(), CV_8UC1, cv::Scalar(77));
    diffuseClassicGrayHeld(gray, previous, out, kernel, 128, band);
    return out;
}

// With the cut at 128 and a band of 10, values 118..137 keep the previous colour.
TEST(HeldDiffusion, CellsInTheBandKeepThePreviousColour) {
    struct Case {
        int gray;
        const char* previous;
        const char* expected;
    };
    // The band is half open: 128 - 10 = 118 is the first value kept and 128 + 10 = 138 the first
    // beyond it. Outside it the previous colour has no say, so 117 turns dark even after light and
    // 138 light even after dark. One-pixel frames keep passed-on error out of the result.
    const Case cases[] = {
        {117, ".", "#"}, {118, ".", "."}, {137, ".", "."}, {138, ".", "."},
        {117, "#", "#"}, {118, "#", "#"}, {137, "#", "#"}, {138, "#", "."},
    };
    for (ClassicKernel kernel : kKernels)
        for (const auto& c : cases) {
            const cv::Mat out =
                held(grayOf({{c.gray}}), fixture::frameFromArt({c.previous}), kernel, 10);
            EXPECT_EQ(artOf(out)[0], c.expected) << "kernel " << static_cast<int>(kernel)
                                                 << " gray " << c.gray << " was " << c.previous;
        }
}

// Floyd-Steinberg on a row of 120, band 10: the first cell (120) keeps its
// colour and the error follows it. Kept light it passes -59 (7/16 of -135):
// 61 dark, 146 light, 73 dark. Kept dark it is the plain result.
TEST(HeldDiffusion, TheErrorFollowsTheColourKept) {
    const cv::Mat row = grayOf({{120, 120, 120, 120}});
    struct Case {
        const char* previous;
        const char* expected;
    };
    // Only the first cell falls inside the band of 118 to 137. The later values, 61, 146 and 73
    // after a light start or 172, 84 and 156 after a dark one, lie outside it, so the last two
    // cases give the same rows although their other previous colours are reversed.
    const Case cases[] = {{"....", ".#.#"}, {"####", "#.#."}, {".###", ".#.#"}, {"#...", "#.#."}};
    for (const auto& c : cases)
        EXPECT_EQ(artOf(held(row, fixture::frameFromArt({c.previous}),
                             ClassicKernel::FloydSteinberg, 10))[0],
                  c.expected)
            << "was " << c.previous;
    EXPECT_EQ(artOf(classic(row, ClassicKernel::FloydSteinberg, 128))[0], "#.#.");
}

TEST(HeldDiffusion, NoBandOrAnUnchangedFrameGivesThePlainDiffusion) {
    const cv::Mat gray = randomImage(45, 23, CV_8UC1, 40);
    const cv::Mat other = randomImage(45, 23, CV_8UC1, 41);
    for (ClassicKernel kernel : kKernels) {
        const cv::Mat plain = classic(gray, kernel, 128);
        const cv::Mat otherPlain = classic(other, kernel, 128);
        // A band of 0 or less holds nothing, so even an unrelated previous frame must leave no
        // trace.
        for (int band : {0, -5})
            EXPECT_TRUE(sameImage(held(gray, otherPlain, kernel, band), plain))
                << "kernel " << static_cast<int>(kernel) << " band " << band;
        // Every kept colour is the one the cut would give again.
        for (int band : {1, 16, 5000})
            EXPECT_TRUE(sameImage(held(gray, plain, kernel, band), plain))
                << "kernel " << static_cast<int>(kernel) << " band " << band;
        // The counterpart to the checks above: held against a different frame, a band of 16 has to
        // change something, or those equalities would prove nothing.
        EXPECT_FALSE(sameImage(held(gray, otherPlain, kernel, 16), plain));
    }
}

// A still scene whose values move by sensor noise: the plain diffusions flip
// about 40 % of the pixels from frame to frame, the held ones almost none.
TEST(HeldDiffusion, DampsTheFlickerOfANoisyStillScene) {
    cv::Mat scene(64, 128, CV_8UC3);
    for (int y = 0; y < scene.rows; ++y)
        for (int x = 0; x < scene.cols; ++x)
            scene.at<cv::Vec3b>(y, x) = cv::Vec3b::all(static_cast<uint8_t>(x * 2 + y / 4));
    cv::RNG rng(42);
    std::vector<cv::Mat> frames;
    // The noise is added in signed 16-bit so that negative values survive, and the conversion back
    // to 8 bits clamps to 0..255. Each pass declares its own frame, since the vector's copy shares
    // the pixels and a reused buffer would overwrite earlier frames.
    for (int f = 0; f < 8; ++f) {
        cv::Mat noise(scene.size(), CV_16SC3), frame;
        rng.fill(noise, cv::RNG::NORMAL, 0, 1.5);
        scene.convertTo(frame, CV_16SC3);
        frame += noise;
        frame.convertTo(frame, CV_8UC3);
        frames.push_back(frame);
    }
    const BinariseAlgorithm plainFns[] = {BinariseAlgorithm::FloydSteinberg,
                                          BinariseAlgorithm::Atkinson,
                                          BinariseAlgorithm::SierraLite};
    for (int k = 0; k < 3; ++k) {
        HeldRun steady(plainFns[k], 32);
        int plainFlips = 0, heldFlips = 0;
        cv::Mat lastPlain, lastHeld;
        for (size_t f = 0; f < frames.size(); ++f) {
            const auto counter = static_cast<uint32_t>(f);
            const cv::Mat plain = run(plainFns[k], frames[f], counter, 16, 128);
            // Declared inside the loop because lastHeld shares its pixels with out. With one
            // output for the whole run, the next frame would be written over the one it is
            // compared with.
            cv::Mat out;
            ASSERT_EQ(steady(frames[f], out, counter, 128), 0);
            if (f == 0) {
                EXPECT_TRUE(sameImage(out, plain)) << "the first frame is plain";
            } else {
                plainFlips += cv::countNonZero(plain != lastPlain);
                heldFlips += cv::countNonZero(out != lastHeld);
            }
            lastPlain = plain;
            lastHeld = out;
        }
        // Eight frames make 7 pairs of neighbours, so flips are counted over 7 * 64 * 128 = 57344
        // pixels. The plain form must flip more than a fifth of them and the held form less than a
        // hundredth.
        const int pixels = 7 * scene.rows * scene.cols;
        EXPECT_GT(plainFlips, pixels / 5) << "kernel " << k;
        EXPECT_LT(heldFlips, pixels / 100) << "kernel " << k;
    }
}

TEST(HeldDiffusion, StartsAfreshOnANewRunOrSizeAndIgnoresABadSource) {
    const cv::Mat a = randomImage(40, 20, CV_8UC3, 43), b = randomImage(40, 20, CV_8UC3, 44);
    const cv::Mat small = randomImage(30, 10, CV_8UC3, 45);
    HeldRun steady(BinariseAlgorithm::Atkinson, 64);
    cv::Mat out;
    ASSERT_EQ(steady(a, out, 0, 128), 0);
    // A deep copy is needed because the following calls write into out again.
    const cv::Mat fromA = out.clone();
    ASSERT_EQ(steady(b, out, 1, 128), 0);
    const cv::Mat bAfterA = out.clone();
    // Shows that the band of 64 really held something over from a; without that, the checks for a
    // fresh start below would pass trivially.
    EXPECT_FALSE(sameImage(bAfterA, run(BinariseAlgorithm::Atkinson, b, 0, 0, 128)));
    // Counter 0 starts a run: b is diffused plainly.
    ASSERT_EQ(steady(b, out, 0, 128), 0);
    EXPECT_TRUE(sameImage(out, run(BinariseAlgorithm::Atkinson, b, 0, 0, 128)));
    // Another size is plain too, whatever the counter.
    ASSERT_EQ(steady(small, out, 5, 128), 0);
    EXPECT_TRUE(sameImage(out, run(BinariseAlgorithm::Atkinson, small, 0, 0, 128)));
    // A bad source changes neither the output nor the kept frame.
    steady.binariser.reset();
    ASSERT_EQ(steady(a, out, 0, 128), 0);
    // The rejected source comes between a and b, and b must still come out as it did straight
    // after a. It arrives with counter 2 instead of 1, so the held result depends on the kept
    // frame and not on the counter's exact value.
    cv::Mat untouched(3, 3, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(steady(cv::Mat(), untouched, 1, 128), -1);
    EXPECT_EQ(cv::countNonZero(untouched != 7), 0);
    ASSERT_EQ(steady(b, out, 2, 128), 0);
    EXPECT_TRUE(sameImage(out, bAfterA));
    EXPECT_TRUE(sameImage(fromA, run(BinariseAlgorithm::Atkinson, a, 0, 0, 128)));
}

// What a run keeps belongs to the algorithm and band that made it: after a
// change mid-run the next frame is the new one's own first frame, not held
// against a frame another kernel or band made.
TEST(HeldDiffusion, AChangeOfAlgorithmOrBandStartsAfresh) {
    const cv::Mat a = randomImage(40, 20, CV_8UC3, 46), b = randomImage(40, 20, CV_8UC3, 47);
    struct Case {
        const char* name;
        BinariseAlgorithm next;
        int nextBand;
    };
    const Case cases[] = {
        {"to Atkinson", BinariseAlgorithm::Atkinson, 64},
        {"to Sierra Lite", BinariseAlgorithm::SierraLite, 64},
        {"to a narrower band", BinariseAlgorithm::FloydSteinberg, 8},
    };
    for (const auto& c : cases) {
        // This object hides the helper function of the same name, which is why the plain image
        // below is made with binariseWith.
        HeldRun run(BinariseAlgorithm::FloydSteinberg, 64);
        cv::Mat out;
        ASSERT_EQ(run(a, out, 0, 128), 0);
        // Changed without a reset and with the next counter at 1, so the binariser itself has to
        // notice that its kept frame no longer applies.
        run.params.algorithm = &algorithmOf(c.next);
        run.params.holdBand = c.nextBand;
        ASSERT_EQ(run(b, out, 1, 128), 0);
        cv::Mat plain;
        ASSERT_EQ(binariseWith(algorithmOf(c.next), b, plain, 0, 0, 128), 0);
        EXPECT_TRUE(sameImage(out, plain)) << c.name;
        // From then on it holds against its own frames.
        HeldRun same(c.next, c.nextBand);
        // A second run starts with b under the new settings and then takes a. If the changed run
        // kept b as its first frame, both hold a against the same image and must agree, although
        // their counters differ.
        cv::Mat expected;
        ASSERT_EQ(same(b, expected, 0, 128), 0);
        ASSERT_EQ(same(a, expected, 1, 128), 0);
        ASSERT_EQ(run(a, out, 2, 128), 0);
        EXPECT_TRUE(sameImage(out, expected)) << c.name;
    }
}

// ---- Every new dither through BinariseAlgorithm ----------------------------------------

TEST(Dither, UniformBlackAndWhiteGiveOnlyTheMark) {
    // At T 128 the ordered cuts lie between 1 and 253, so black is above none of them and white
    // above each. In the diffusions black and white leave an error of 0. Whatever differs from a
    // flat frame can then only be the mark, checked here at three sizes.
    for (const auto& d : kDithers)
        for (const auto& [width, height] : {std::pair{70, 14}, std::pair{55, 9}, std::pair{9, 3}}) {
            EXPECT_TRUE(sameImage(run(d.fn, uniformBgr(width, height, 0), 0, 16, 128),
                                  markedUniform(width, height, 0)))
                << d.name << " black " << width << "x" << height;
            EXPECT_TRUE(sameImage(run(d.fn, uniformBgr(width, height, 255), 0, 16, 128),
                                  markedUniform(width, height, 255)))
                << d.name << " white " << width << "x" << height;
        }
}

TEST(Dither, WritesOnly0And255AndTheMark) {
    // Stamping the mark on a field of 77 and looking for what changed gives a mask of its pixels.
    // The masked norm is the largest difference there, so 0 means the output carries the mark
    // exactly, whatever the random picture beneath it.
    const cv::Mat onlyMark = markedUniform(71, 13, 77);
    const cv::Mat written = (onlyMark != 77);
    for (const auto& d : kDithers)
        for (uint64_t seed : {31u, 32u}) {
            const cv::Mat out = run(d.fn, randomImage(71, 13, CV_8UC3, seed), 0, 16, 100);
            EXPECT_TRUE(fixtures::onlyZeroOr255(out)) << d.name;
            EXPECT_EQ(cv::norm(out, onlyMark, cv::NORM_INF, written), 0) << d.name;
        }
}

// None of them changes with the frame counter or g, so a still scene gives the
// same bytes in every frame.
TEST(Dither, CounterAndGrayLevelChangeNothing) {
    const cv::Mat source = randomImage(61, 17, CV_8UC3, 33);
    for (const auto& d : kDithers) {
        const cv::Mat first = run(d.fn, source, 0, 16, 128);
        EXPECT_TRUE(sameImage(run(d.fn, source, 1, 16, 128), first)) << d.name;
        // Takes the largest counter together with the smallest g used here, so either one reaching
        // the kernel would alter the image.
        EXPECT_TRUE(sameImage(run(d.fn, source, 0xFFFFFFFFu, 0.01, 128), first)) << d.name;
        EXPECT_TRUE(sameImage(run(d.fn, source, 7, 4, 128), first)) << d.name;
    }
}

TEST(Dither, SourceIsNotModified) {
    const cv::Mat source = randomImage(60, 10, CV_8UC3, 34);
    // A clone, because copying a cv::Mat shares its pixels and a change to the source would then
    // alter both.
    const cv::Mat copy = source.clone();
    for (const auto& d : kDithers) {
        run(d.fn, source, 0, 16, 128);
        EXPECT_TRUE(sameImage(source, copy)) << d.name;
    }
}

// The source has to be a non-empty image of three 8-bit channels. The four here break that in
// turn: empty, one channel, four channels, 16-bit samples. The call must return -1 before touching
// the output, so both its buffer address and its contents are checked.
TEST(Dither, ASourceOutsideTheContractLeavesTheOutputAlone) {
    const cv::Mat sources[] = {
        cv::Mat(),
        cv::Mat(10, 10, CV_8UC1, cv::Scalar(100)),
        cv::Mat(10, 10, CV_8UC4, cv::Scalar::all(100)),
        cv::Mat(10, 10, CV_16UC3, cv::Scalar::all(100)),
    };
    for (const auto& d : kDithers)
        for (const cv::Mat& source : sources) {
            cv::Mat out(10, 10, CV_8UC1, cv::Scalar(7));
            const uint8_t* data = out.data;
            EXPECT_EQ(binariseWith(algorithmOf(d.fn), source, out, 0, 16, 128), -1) << d.name;
            EXPECT_EQ(out.data, data) << d.name;
            EXPECT_EQ(cv::countNonZero(out != 7), 0) << d.name;
        }
}

TEST(Dither, AnOutputOfAnotherSizeOrTypeIsRemadeAtTheSourceSize) {
    const cv::Mat source = randomImage(40, 20, CV_8UC3, 35);
    for (const auto& d : kDithers) {
        const cv::Mat expected = run(d.fn, source, 0, 16, 100);
        cv::Mat canvas(30, 30, CV_8UC1, cv::Scalar(7));
        // Covers an empty output, one of the right size but three channels, one that is too small,
        // and a view into a larger image. The last must be given a buffer of its own, which the
        // untouched canvas confirms afterwards.
        cv::Mat outputs[] = {cv::Mat(), cv::Mat(20, 40, CV_8UC3), cv::Mat(5, 5, CV_8UC1),
                             canvas(cv::Rect(0, 0, 10, 10))};
        for (cv::Mat& out : outputs) {
            EXPECT_EQ(binariseWith(algorithmOf(d.fn), source, out, 0, 16, 100), 0) << d.name;
            EXPECT_TRUE(sameImage(out, expected)) << d.name;
        }
        EXPECT_EQ(cv::countNonZero(canvas != 7), 0) << d.name;
    }
}

// A view into a wider image has rows longer than its width: the kernels must
// step by the row, not by the width.
TEST(Dither, ReadsAGrayViewRowByRow) {
    const cv::Mat wide = randomImage(50, 12, CV_8UC1, 36);
    // The view's rows are 31 pixels wide but start 50 bytes apart, while those of its clone are
    // packed. Stepping by the width would read row 1 from byte 31 instead of 50. The view starts
    // at column 3, row 2, so a match also shows that the ordered tiles are counted from the view's
    // own corner.
    const cv::Mat view = wide(cv::Rect(3, 2, 31, 9));
    const cv::Mat copy = view.clone();
    for (int size : {2, 4, 8})
        EXPECT_TRUE(sameImage(ordered(view, size, 128), ordered(copy, size, 128))) << size;
    for (ClassicKernel k :
         {ClassicKernel::FloydSteinberg, ClassicKernel::Atkinson, ClassicKernel::SierraLite})
        EXPECT_TRUE(sameImage(classic(view, k, 128), classic(copy, k, 128))) << static_cast<int>(k);
}

}  // namespace
