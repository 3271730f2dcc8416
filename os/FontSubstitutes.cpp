// Stand-ins for the faces of the original platform, chosen from free fonts Debian packages.
#include "os/FontSubstitutes.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace os {

namespace {

// Stand-in lists shared by several names.
const std::vector<std::string_view> kChineseSans = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK TC",
                                                    "Droid Sans Fallback", "WenQuanYi Zen Hei"};
// ChooseFontFile tries each list in order and takes the first installed face. Rows hold pointers
// to these lists, and several names share one list.
const std::vector<std::string_view> kChineseSansMono = {"WenQuanYi Micro Hei Mono", "Noto Sans Mono CJK SC",
                                                        "WenQuanYi Zen Hei Mono", "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kChineseSerif = {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC",
                                                     "Noto Serif CJK TC", "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kJapaneseGothicMono = {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP",
                                                           "WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kJapaneseGothic = {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP",
                                                       "WenQuanYi Micro Hei"};
const std::vector<std::string_view> kJapaneseMincho = {"IPAMincho", "IPAPMincho", "Noto Serif CJK JP",
                                                       "AR PL UMing CN", "WenQuanYi Micro Hei Mono"};
const std::vector<std::string_view> kMonoLatin = {"Liberation Mono", "DejaVu Sans Mono"};
const std::vector<std::string_view> kSansLatin = {"Liberation Sans", "DejaVu Sans"};
const std::vector<std::string_view> kSerifLatin = {"Liberation Serif", "DejaVu Serif"};
// These two hold the same faces as kSansLatin and kMonoLatin, in the reverse order of preference.
const std::vector<std::string_view> kWideSansLatin = {"DejaVu Sans", "Liberation Sans"};
const std::vector<std::string_view> kTerminalLatin = {"DejaVu Sans Mono", "Liberation Mono"};

struct Row {
    std::string_view name;
    // Points at one of the shared lists above; every row in kRows sets it.
    const std::vector<std::string_view>* families;
    // Both metrics are 0 together when unknown. FindFontStandIn copies them into FontStandIn
    // unchanged.
    double cellPerEm;
    double ascentPerEm;
};

// Cell sizes are (Windows ascent + Windows descent) / em and ascent / em of the named faces.
// The classic CJK faces have a cell of exactly one em.
const std::array kRows = {
    Row{"Microsoft YaHei", &kChineseSans, 1.3198, 1.0581},
    Row{"Microsoft YaHei UI", &kChineseSans, 1.3198, 1.0581},
    Row{"微软雅黑", &kChineseSans, 1.3198, 1.0581},
    Row{"微軟雅黑", &kChineseSans, 1.3198, 1.0581},
    Row{"SimHei", &kChineseSans, 1.0, 0.8594},
    Row{"黑体", &kChineseSans, 1.0, 0.8594},
    Row{"黑體", &kChineseSans, 1.0, 0.8594},
    Row{"Microsoft JhengHei", &kChineseSans, 0, 0},
    Row{"微軟正黑體", &kChineseSans, 0, 0},
    Row{"DengXian", &kChineseSans, 0, 0},
    Row{"等线", &kChineseSans, 0, 0},
    Row{"SimSun", &kChineseSerif, 1.0, 0.8594},
    Row{"宋体", &kChineseSerif, 1.0, 0.8594},
    Row{"宋體", &kChineseSerif, 1.0, 0.8594},
    Row{"NSimSun", &kChineseSansMono, 1.0, 0.8594},
    Row{"新宋体", &kChineseSansMono, 1.0, 0.8594},
    Row{"PMingLiU", &kChineseSerif, 1.0, 0.8799},
    Row{"新細明體", &kChineseSerif, 1.0, 0.8799},
    Row{"MingLiU", &kChineseSansMono, 1.0, 0.8799},
    Row{"細明體", &kChineseSansMono, 1.0, 0.8799},
    Row{"KaiTi", &kChineseSerif, 1.0, 0.8594},
    Row{"楷体", &kChineseSerif, 1.0, 0.8594},
    Row{"FangSong", &kChineseSerif, 1.0, 0.8594},
    Row{"仿宋", &kChineseSerif, 1.0, 0.8594},
    Row{"MS Gothic", &kJapaneseGothicMono, 1.0, 0.8594},
    Row{"ＭＳ ゴシック", &kJapaneseGothicMono, 1.0, 0.8594},
    Row{"MS PGothic", &kJapaneseGothic, 1.0, 0.8594},
    Row{"ＭＳ Ｐゴシック", &kJapaneseGothic, 1.0, 0.8594},
    Row{"MS UI Gothic", &kJapaneseGothic, 1.0, 0.8594},
    Row{"Meiryo", &kJapaneseGothic, 0, 0},
    Row{"メイリオ", &kJapaneseGothic, 0, 0},
    Row{"MS Mincho", &kJapaneseMincho, 1.0, 0.8594},
    Row{"ＭＳ 明朝", &kJapaneseMincho, 1.0, 0.8594},
    Row{"MS PMincho", &kJapaneseMincho, 1.0, 0.8594},
    Row{"ＭＳ Ｐ明朝", &kJapaneseMincho, 1.0, 0.8594},
    Row{"Courier New", &kMonoLatin, 1.1328, 0.8325},
    Row{"Courier", &kMonoLatin, 1.1328, 0.8325},
    Row{"Consolas", &kMonoLatin, 0, 0},
    Row{"Lucida Console", &kMonoLatin, 0, 0},
    Row{"Arial", &kSansLatin, 1.1172, 0.9053},
    Row{"Helvetica", &kSansLatin, 0, 0},
    Row{"Times New Roman", &kSerifLatin, 1.1069, 0.8911},
    Row{"Times", &kSerifLatin, 0, 0},
    Row{"Verdana", &kWideSansLatin, 1.2153, 1.0054},
    Row{"Tahoma", &kWideSansLatin, 1.2070, 1.0005},
    Row{"Segoe UI", &kWideSansLatin, 0, 0},
    Row{"Georgia", &kSerifLatin, 0, 0},
    Row{"FixedSys", &kTerminalLatin, 0, 0},
    Row{"Terminal", &kTerminalLatin, 0, 0},
    Row{"System", &kTerminalLatin, 0, 0},
};

// Appends the UTF-8 form of c.
void AppendUtf8(std::string& out, char32_t c)
{
    // Picks 1 to 4 bytes by the code point's range. Example: U+00E9 takes the two-byte branch,
    // giving 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. FontNameKey never passes a malformed marker
    // here.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i], advancing i; a malformed byte is returned as itself
// (above 0x10FFFF so it never equals a real character) and skipped alone.
char32_t NextChar(std::string_view text, std::size_t& i)
{
    // Needs i < text.size(); FontNameKey's loop keeps that.
    const auto b0 = static_cast<unsigned char>(text[i]);
    // Lead bytes from 0xC0 take one continuation byte, from 0xE0 two, from 0xF0 three.
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    // A continuation byte (0x80 to 0xBF) met where a lead is expected is malformed.
    if (b0 >= 0x80 && extra == 0) {
        ++i;
        return 0x110000 + b0;
    }
    // Example: for the two bytes E4 B8, extra is 2 and 0 + 2 >= 2. The lead comes back as 0x1100E4
    // and only it is skipped; the next call then finds B8 alone and marks it malformed.
    if (i + extra >= text.size() && extra > 0) {  // cut by the end
        ++i;
        return 0x110000 + b0;
    }
    // The mask keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three, 0x07 for
    // four.
    char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // A bad middle byte marks only the lead malformed. Decoding restarts at the next byte,
        // which may start a valid character.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Moves past the lead and all its continuation bytes together.
    i += extra + 1;
    return c;
}

// Built once on first use, mapping each row's folded name to its row. If two names fold to one
// key, emplace keeps the earlier row.
const std::unordered_map<std::string, const Row*>& Index()
{
    static const std::unordered_map<std::string, const Row*> index = [] {
        std::unordered_map<std::string, const Row*> map;
        for (const Row& row : kRows)
            map.emplace(FontNameKey(row.name), &row);
        return map;
    }();
    return index;
}

}  // namespace

std::string FontNameKey(std::string_view utf8)
{
    std::string key;
    key.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = NextChar(utf8, i);
        // The raw byte is put back, so a malformed name matches only names with the same bytes.
        if (c >= 0x110000) {  // a malformed byte: kept so that different bytes stay different
            key += static_cast<char>(c - 0x110000);
            continue;
        }
        // Folding comes before lower-casing, so full-width capitals end lower-case: U+FF2D becomes
        // 0x4D, then 'm'.
        if (c >= 0xFF01 && c <= 0xFF5E)  // full-width ASCII
            c -= 0xFEE0;
        if (c == u' ' || c == 0x3000 || c == u'\t')
            continue;
        // Only ASCII letters change case; other scripts pass through as they are.
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        AppendUtf8(key, c);
    }
    return key;
}

const FontStandIn* FindFontStandIn(std::string_view utf8Face)
{
    // One FontStandIn per row, built with the index.
    static const std::unordered_map<const Row*, FontStandIn> standIns = [] {
        // Keys are addresses of kRows elements, which never move. Each entry copies its row's list
        // of views.
        std::unordered_map<const Row*, FontStandIn> map;
        for (const Row& row : kRows)
            map.emplace(&row, FontStandIn{*row.families, row.cellPerEm, row.ascentPerEm});
        return map;
    }();
    // Index builds once however often it is called. standIns has an entry for every row the index
    // can return, so at finds it, and the pointer stays valid for the whole process.
    const auto it = Index().find(FontNameKey(utf8Face));
    if (it == Index().end())
        return nullptr;
    return &standIns.at(it->second);
}

}  // namespace os
