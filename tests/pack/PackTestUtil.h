// Helpers shared by the pack tests: deterministic data, temporary files, small stream builders.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace packtest {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Words drawn from a small vocabulary: compressible like text, with matches near and far.
inline Bytes TextLike(size_t n, uint32_t seed)
{
    static const char* kWords[] = {"the ",    "archive ", "entry ",  "block ",   "stream ", "decoder ",
                                   "name\n",  "of ",      "and ",    "window ",  "match ",  "length ",
                                   "rotate ", "symbol ",  "model\n", "picture ", "a ",      "sound "};
    std::mt19937 rng(seed);
    Bytes v;
    v.reserve(n);
    while (v.size() < n) {
        const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        for (const char* p = w; *p && v.size() < n; ++p)
            v.push_back(static_cast<uint8_t>(*p));
    }
    return v;
}

// A mix of text, runs, random bytes and a slowly changing gradient, about n bytes.
inline Bytes Mixed(size_t n, uint32_t seed)
{
    Bytes v;
    std::mt19937 rng(seed);
    while (v.size() < n) {
        const size_t piece = 1000 + rng() % 70000;
        Bytes part;
        switch (rng() % 4) {
        case 0:
            part = TextLike(piece, rng());
            break;
        case 1:
            part.assign(piece, static_cast<uint8_t>(rng()));
            break;
        case 2:
            part = RandomBytes(piece, rng());
            break;
        default:
            for (size_t i = 0; i < piece; ++i)
                part.push_back(static_cast<uint8_t>((i / 7) + (rng() & 3)));
        }
        v.insert(v.end(), part.begin(), part.end());
    }
    v.resize(n);
    return v;
}

class TempDir {
public:
    TempDir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "lupackXXXXXX").string();
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Builds Mariel streams token by token, independently of the encoder.
class MarielStream {
public:
    MarielStream& Literal(uint8_t b)
    {
        Flag(false);
        bytes_.push_back(b);
        return *this;
    }
    // Raw token bytes after a set flag bit: c and its extension bytes.
    MarielStream& Match(std::initializer_list<uint8_t> token)
    {
        Flag(true);
        bytes_.insert(bytes_.end(), token);
        return *this;
    }
    Bytes Take()
    {
        Close();
        return bytes_;
    }

private:
    void Flag(bool set)
    {
        if (used_ == 32)
            Close();
        if (used_ == 0) {
            at_ = bytes_.size();
            bytes_.insert(bytes_.end(), 4, 0);
        }
        if (set)
            flags_ |= 0x80000000u >> used_;
        ++used_;
    }
    void Close()
    {
        if (used_ == 0)
            return;
        for (int i = 0; i < 4; ++i)
            bytes_[at_ + i] = static_cast<uint8_t>(flags_ >> (8 * i));
        used_ = 0;
        flags_ = 0;
    }
    Bytes bytes_;
    size_t at_ = 0;
    int used_ = 0;
    uint32_t flags_ = 0;
};

// The inverse block-sorting transform exactly as the format describes it: a counting sort of the
// last column, then one walk from the primary row. The reference the decoders are checked against.
inline Bytes PlainInverse(uint32_t primary, const uint8_t* last, size_t n)
{
    std::array<uint32_t, 256> end{};
    for (size_t k = 0; k < n; ++k)
        ++end[last[k]];
    for (size_t v = 1; v < 256; ++v)
        end[v] += end[v - 1];
    std::vector<uint32_t> t(n);
    for (size_t k = n; k-- > 0;)
        t[--end[last[k]]] = static_cast<uint32_t>(k);
    Bytes out(n);
    uint32_t j = n ? t[primary] : 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = last[j];
        j = t[j];
    }
    return out;
}

inline Bytes PlainInverse(uint32_t primary, const Bytes& last)
{
    return PlainInverse(primary, last.data(), last.size());
}
} // namespace packtest
