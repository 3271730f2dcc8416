// Face names from forms and scripts resolve to installed fonts; missing faces fall back; equal
// descriptions share one font.
#include "FontTestSupport.h"

#include "engine/base/LuTextConv.h"
#include "engine/image/LuFontCache.h"
#include "engine/image/LuFontName.h"
#include "os/Font.h"
#include "os/FontSubstitutes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Debug output on for the whole binary, so that the fallback notice can be checked; it is read once.
const bool kDebugOn = [] { return setenv("LUCENT_DEBUG", "1", 1) == 0; }();

struct FaceCase {
    const char* face;       // UTF-8
    int32_t codePage;       // how the name reaches the font: 65001 as UTF-8 bytes, else that code page
    const char* expected;   // the family installed by the project's dependencies
};

// The faces the game and its scripts name, each spelled the way it arrives.
const FaceCase kFaces[] = {
    {"Courier New", 65001, "Liberation Mono"},
    {"ＭＳ ゴシック", 932, "WenQuanYi Micro Hei Mono"},
    {"ＭＳ ゴシック", 65001, "WenQuanYi Micro Hei Mono"},
    {"MS Gothic", 65001, "WenQuanYi Micro Hei Mono"},
    {"Default", 65001, "WenQuanYi Micro Hei"},
    {"dEfAuLt", 65001, "WenQuanYi Micro Hei"},
    {"黑体", 936, "WenQuanYi Micro Hei"},
    {"宋体", 936, "WenQuanYi Micro Hei"},
    {"微软雅黑", 936, "WenQuanYi Micro Hei"},
    {"微软雅黑", 65001, "WenQuanYi Micro Hei"},
    {"Microsoft YaHei", 65001, "WenQuanYi Micro Hei"},
    {"PMingLiU", 65001, "WenQuanYi Micro Hei"},
    {"Verdana", 65001, "DejaVu Sans"},
    {"DejaVu Sans", 65001, "DejaVu Sans"},
};

TEST(FontResolve, GameAndScriptFaceNamesReachInstalledFonts) {
    for (const FaceCase& c : kFaces) {
        // UTF-8 names are passed through unchanged. Other names are converted to their code page's
        // bytes, as a form or a script would deliver them.
        const std::string name = c.codePage == 65001 ? std::string(c.face) : Narrow(c.face, c.codePage);
        auto font = MakeFont(name.c_str(), 32);
        // A null handle means the face did not resolve at all, and nothing below could then be
        // checked.
        ASSERT_NE(font->Handle(), nullptr) << c.face;
        EXPECT_EQ(font->Handle()->Family(), c.expected) << c.face << " via code page " << c.codePage;
        // Every face draws Chinese, through itself or the fallback chain.
        EXPECT_GT(font->Handle()->Advance(U'黑'), 0) << c.face;
    }
}

TEST(FontResolve, NamesFoldCaseWidthAndBlanks) {
    // The test expects full-width letters and the ideographic space to give the same key as their
    // plain forms, with case and blanks ignored.
    EXPECT_EQ(os::FontNameKey("ＭＳ　ゴシック"), os::FontNameKey("ms ゴシック"));
    EXPECT_EQ(os::FontNameKey("Courier New"), os::FontNameKey("COURIERNEW"));
    EXPECT_NE(os::FontNameKey("宋体"), os::FontNameKey("黑体"));
    EXPECT_NE(os::FindFontStandIn("ＭＳ ゴシック"), nullptr);
    EXPECT_EQ(os::FindFontStandIn("Nothing Like It"), nullptr);
}

TEST(FontResolve, NarrowNamesAreTriedInEveryCodePageThatDecodesThem) {
    // "MS Gothic" in Japanese as code page 932 bytes, the way form texts hand it over.
    const auto sjis = LuFontFaceCandidates("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    ASSERT_FALSE(sjis.empty());
    EXPECT_NE(std::find(sjis.begin(), sjis.end(), std::string("ＭＳ ゴシック")), sjis.end());
    const auto gbk = LuFontFaceCandidates(Narrow("黑体", 936));
    EXPECT_NE(std::find(gbk.begin(), gbk.end(), std::string("黑体")), gbk.end());
    // DEFAULT yields the single candidate MS UI Gothic; an ordinary Latin name is its own only
    // candidate.
    EXPECT_EQ(LuFontFaceCandidates("DEFAULT"), std::vector<std::string>{"MS UI Gothic"});
    EXPECT_EQ(LuFontFaceCandidates("Arial"), std::vector<std::string>{"Arial"});
}

TEST(FontResolve, MissingFaceFallsBackAndSaysSoOnce) {
    ASSERT_TRUE(kDebugOn);
    // Stderr is captured across two fonts made from the same missing face at different heights.
    testing::internal::CaptureStderr();
    auto first = MakeFont("Nowhere Sans 1234", 20, 3, 0);
    auto second = MakeFont("Nowhere Sans 1234", 22, 3, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(first->Handle(), nullptr);
    ASSERT_NE(second->Handle(), nullptr);
    EXPECT_TRUE(first->Handle()->Substituted());
    const std::string needle = "\"Nowhere Sans 1234\" is not installed";
    const auto at = said.find(needle);
    ASSERT_NE(at, std::string::npos) << said;
    // A second search past the first hit shows the notice is printed once for the face, not once
    // per size.
    EXPECT_EQ(said.find(needle, at + 1), std::string::npos) << said;
    // The fallback really draws.
    LuTextExtent size;
    ASSERT_TRUE(first->Begin(LuDrawTarget{}, 0));
    ASSERT_TRUE(first->MeasureW(LuStrW(u"abc"), &size));
    EXPECT_GT(size.width, 0);
}

TEST(FontCache, EqualDescriptionsShareOneFontUntilTheLastIsGone) {
    // Counts are taken relative to whatever entries other tests left behind, so the order in which
    // tests run does not matter.
    const int32_t before = LuFontCache::EntryCount();
    auto a = MakeFont("Courier New", 17);
    auto b = MakeFont("Courier New", 17);
    auto other = MakeFont("Courier New", 18);
    ASSERT_NE(a->Handle(), nullptr);
    EXPECT_EQ(a->Handle(), b->Handle());
    EXPECT_NE(a->Handle(), other->Handle());
    // Two fonts with equal descriptions put a count of 2 on one entry, and the 18-pixel font adds
    // a second entry.
    EXPECT_EQ(LuFontCache::RefCount(a->Handle()), 2);
    EXPECT_EQ(LuFontCache::EntryCount(), before + 2);
    const os::Font* shared = a->Handle();
    a.reset();
    EXPECT_EQ(LuFontCache::RefCount(shared), 1);
    EXPECT_EQ(b->Handle()->Family(), "Liberation Mono");  // still alive for b
    b.reset();
    // The count drops to 0 with the last user. Once the 18-pixel font is gone too, the number of
    // entries is back where it started.
    EXPECT_EQ(LuFontCache::RefCount(shared), 0);
    other.reset();
    EXPECT_EQ(LuFontCache::EntryCount(), before);
}

TEST(FontCache, ChangingTheDescriptionRenewsTheFont) {
    auto font = MakeFont("Courier New", 17);
    const os::Font* at17 = font->Handle();
    // Changing the height resolves a new entry and releases the old one, so the 17-pixel entry
    // falls to a count of 0.
    font->SetHeight(19);
    ASSERT_NE(font->Handle(), nullptr);
    EXPECT_NE(font->Handle(), at17);
    EXPECT_EQ(font->Handle()->Metrics().height, 19);
    EXPECT_EQ(LuFontCache::RefCount(at17), 0);
}

TEST(FontCache, FaceNamesAreCutTo31BytesForTheKey) {
    // Both names share their first 31 bytes and differ only after them, so the cache treats them
    // as one font.
    const std::string base(31, 'Q');
    auto a = MakeFont((base + "first").c_str(), 15, 3, 0);
    auto b = MakeFont((base + "second").c_str(), 15, 3, 0);
    EXPECT_EQ(a->Handle(), b->Handle());
    LuFontKey key;
    key.SetFaceName(base + "first");
    EXPECT_EQ(key.FaceName(), base);
}

TEST(FontCache, NameHashFollowsTheRule) {
    EXPECT_EQ(LuFontNameHash(""), 0);
    EXPECT_EQ(LuFontNameHash("A"), 65);
    // Each step multiplies the running value by 137 and adds the next byte. A then B gives 66 +
    // 137 * 65 = 8971, which is below 65521, so the modulo leaves it unchanged.
    EXPECT_EQ(LuFontNameHash("AB"), (66 + 137 * 65) % 65521);
    // Wraps in 32 bits before the final modulo.
    uint32_t h = 0;
    // Unsigned arithmetic keeps the wrap defined, and the modulo is applied only once at the end.
    for (char c : std::string("Microsoft YaHei")) h = static_cast<unsigned char>(c) + 137u * h;
    EXPECT_EQ(LuFontNameHash("Microsoft YaHei"), h % 65521u);
}

TEST(FontCache, ImpossibleFontsFailCleanly) {
    LuFont font;
    // A height of 100000 cannot be made, so Ensure fails, and so does every later use.
    font.SetHeight(100000);
    EXPECT_FALSE(font.Ensure());
    EXPECT_FALSE(font.Begin(LuDrawTarget{}, 0));
    EXPECT_FALSE(font.DrawA(0, 0, "x"));
    LuTextExtent size;
    EXPECT_FALSE(font.MeasureA("x", &size));
    font.SetHeight(0);  // the default size
    EXPECT_TRUE(font.Ensure());
    EXPECT_GT(font.Handle()->Metrics().height, 0);
}

TEST(FontCache, SharedAcrossThreads) {
    const int32_t before = LuFontCache::EntryCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each make 20 fonts, cycling through heights 24 to 26 by (i + t) % 3. The
        // threads overlap, so they share cache entries.
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                LuFont font;
                LuFontDescription desc;
                desc.faceName = "Microsoft YaHei";
                desc.height = 24 + (i + t) % 3;
                font.SetDescription(desc);
                LuTextExtent size;
                if (font.Begin(LuDrawTarget{}, 0)) font.MeasureW(LuStrW(u"中文 text"), &size);
            }
        });
    }
    for (auto& t : threads) t.join();
    // Each font is destroyed at the end of its iteration, so the entry count returns to where it
    // started.
    EXPECT_EQ(LuFontCache::EntryCount(), before);
}

}  // namespace
