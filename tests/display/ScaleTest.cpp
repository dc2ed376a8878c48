// The scale of a HiDPI screen: which one the desktop asks for, how the
// layer's rectangles become SDL's and back, and how a staging buffer's
// pixels grow into screen pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display/sdl/NativeWindow.h"
#include "display/sdl/Scale.h"
#include "display/sdl/StagingBuffer.h"

using namespace display::sdl;

namespace {

// The expected values fit the dots per inch divided by 96, rounded to the nearest whole number and
// kept between 1 and 3: 144 is 1.5 times 96 and gives 2, 240 is 2.5 times and gives 3, and 480
// would be 5 but stays 3. The pairs 143.9/144 and 239.5/240 pin both steps; zero and negative
// values fall back to 1.
TEST(Scale, TheDesktopsDotsPerInchChooseIt) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {{0, 1},   {-5, 1},  {72, 1},    {96, 1},  {120, 1}, {143.9, 1},
                 {144, 2}, {192, 2}, {239.5, 2}, {240, 3}, {288, 3}, {480, 3}};
    for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

// The whole text has to be the number: "2x" and "1.5" are refused rather than read as 2 or 1.
TEST(Scale, MoxtiiScaleOverridesItWhenItIsAWholeNumberFromOneToEight) {
    const struct {
        const char* text;
        int scale;  // 0: not usable, the desktop decides
    } cases[] = {{nullptr, 0}, {"", 0},   {"1", 1},  {"2", 2},   {"3", 3},   {"8", 8}, {"0", 0},
                 {"9", 0},     {"-2", 0}, {"2x", 0}, {"1.5", 0}, {"two", 0}, {" ", 0}};
    for (const auto& c : cases) EXPECT_EQ(ScaleFromText(c.text), c.scale) << (c.text ? c.text : "(unset)");

    // The environment belongs to the whole process, so ChooseScale has to read it anew at each
    // call for these steps to differ, and the variable is removed again before the last check.
    setenv("MOXTII_SCALE", "1", 1);
    EXPECT_EQ(ChooseScale(192), 1) << "the variable wins over the desktop";
    setenv("MOXTII_SCALE", "3", 1);
    EXPECT_EQ(ChooseScale(96), 3);
    setenv("MOXTII_SCALE", "big", 1);
    EXPECT_EQ(ChooseScale(192), 2) << "an unusable value leaves it to the desktop";
    unsetenv("MOXTII_SCALE");
    EXPECT_EQ(ChooseScale(96), 1);
}

TEST(Scale, RectanglesGrowTowardsSdlAndShrinkBack) {
    // The layer's screen is 512 high: at scale 2 its (100, 200)-(300, 350)
    // is SDL's 400 by 300 at (200, 324).
    const RECTL layer{100, 200, 300, 350};
    // SDL counts y downwards from the top, so y comes from the layer's top edge: (512 - 350) * 2 =
    // 324.
    const SDL_Rect sdl = SdlRectOf(layer, 512, 2);
    EXPECT_EQ((std::vector<int>{sdl.x, sdl.y, sdl.w, sdl.h}), (std::vector<int>{200, 324, 400, 300}));
    const RECTL back = ApiRectOf(sdl, 512, 2);
    EXPECT_EQ((std::vector<LONG>{back.xLeft, back.yBottom, back.xRight, back.yTop}),
              (std::vector<LONG>{100, 200, 300, 350}));
    // The desktop may put it anywhere: an odd place is the layer pixel it
    // falls in, left of the screen too.
    const RECTL odd = ApiRectOf(SDL_Rect{-3, 7, 401, 301}, 512, 2);
    // Place and size are divided separately: x is -3 / 2 rounded down to -2, the width 401 / 2 =
    // 200, so the right edge is 198, whereas dividing the edge itself, 398 / 2, would give 199.
    // Likewise the top is 512 - 3 = 509 and the bottom 509 - 150 = 359.
    EXPECT_EQ((std::vector<LONG>{odd.xLeft, odd.yBottom, odd.xRight, odd.yTop}),
              (std::vector<LONG>{-2, 359, 198, 509}));
    // Without a third argument the scale is 1, and only y is turned over: 1024 - 350 = 674.
    const SDL_Rect one = SdlRectOf(layer, 1024);
    EXPECT_EQ((std::vector<int>{one.x, one.y, one.w, one.h}), (std::vector<int>{100, 674, 200, 150}));
    // C++ division rounds towards zero and would make -1 / 2 come out as 0; the negative rows
    // demand rounding down.
    for (auto [value, scale, floor] :
         {std::tuple{7, 2, 3}, {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {0, 3, 0}, {-7, 3, -3}})
        EXPECT_EQ(FloorDiv(value, scale), floor) << value << " / " << scale;
}

// A 3 by 2 image; each pixel says where it is.
std::vector<uint32_t> Small() { return {0x000001, 0x000002, 0x000003, 0x000101, 0x000102, 0x000103}; }

uint32_t SurfaceAt(SDL_Surface* s, int x, int y) {
    // The pitch is in bytes and may exceed the row's width, hence the division by 4; the mask
    // drops the byte that holds no colour.
    return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + x] & 0xFFFFFF;
}

TEST(Scale, EachLayerPixelBecomesABlockOfTheSameColour) {
    for (int scale : {1, 2, 3}) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3 * scale, 2 * scale, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface, nullptr);
        StagingBuffer staging;
        const std::vector<uint32_t> image = Small();
        staging.Write(image.data(), 3, 2, RECTL{0, 0, 3, 2});
        SDL_Rect copied{};
        ASSERT_TRUE(staging.CopyTo(surface, copied, scale));
        EXPECT_EQ((std::vector<int>{copied.x, copied.y, copied.w, copied.h}),
                  (std::vector<int>{0, 0, 3 * scale, 2 * scale}));
        // At scale 3 the screen pixel (7, 4) belongs to column 2 of row 1, which is image[5].
        for (int y = 0; y < 2 * scale; ++y)
            for (int x = 0; x < 3 * scale; ++x)
                EXPECT_EQ(SurfaceAt(surface, x, y), image[(y / scale) * 3 + x / scale])
                    << "scale " << scale << " at " << x << "," << y;
        SDL_FreeSurface(surface);
    }
}

TEST(Scale, OnlyTheDamagedLayerPixelsAreCopiedScaled) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0);
    StagingBuffer staging;
    std::vector<uint32_t> image = Small();
    staging.Write(image.data(), 3, 2, RECTL{0, 0, 3, 2});
    SDL_Rect copied{};
    // This first copy uses up the damage of the whole image, so the next one has only the new
    // rectangle left.
    ASSERT_TRUE(staging.CopyTo(surface, copied, 2));
    // The middle pixel of the top row changes (window coordinates: y 1).
    image[1] = 0xABCDEF;
    staging.Write(image.data(), 3, 2, RECTL{1, 1, 2, 2});
    // No pixel of the image is 0, so after this clearing anything copied outside the damage would
    // show.
    SDL_FillRect(surface, nullptr, 0);
    ASSERT_TRUE(staging.CopyTo(surface, copied, 2));
    EXPECT_EQ((std::vector<int>{copied.x, copied.y, copied.w, copied.h}), (std::vector<int>{2, 0, 2, 2}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(SurfaceAt(surface, x, y), (x / 2 == 1 && y / 2 == 0) ? 0xABCDEFu : 0u) << x << "," << y;
    SDL_FreeSurface(surface);
}

}  // namespace
